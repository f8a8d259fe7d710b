#pragma once
// A small word-processor document editor over the .docx package: the document
// is read from a template, edited through a cursor (find a marker, insert text,
// move from cell to cell, add and remove table rows, append the body of another
// document) and written out as a new .docx. Only word/document.xml and
// word/settings.xml are edited, and appendBody() adds what the appended body
// needs; every other part of the package is copied as it is.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace movra {

class WordDocument {
public:
    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    // Reads the package; false with the reason when it is no readable .docx.
    bool open(const QString& path, QString* why = nullptr);
    // Writes the package through a temporary file in the same folder, so a
    // failed save leaves an existing file whole.
    bool save(const QString& path, QString* why = nullptr);

    // Finds the text in the body, also when the word processor split it over
    // several runs of one paragraph; the text is removed and the cursor put
    // in its place (taking the formatting of its first run). False when absent.
    bool find(const QString& text);
    // Puts the cursor at the start of the body.
    void startOfDocument();
    // Inserts at the cursor; a CR (or LF) starts a new paragraph. After
    // nextCell() the first insert replaces what the cell held.
    void insert(const QString& text);
    // Moves to the next table cell in reading order (across rows and tables),
    // passing over the cells a merge joined to another; false at the last
    // cell of the body.
    bool nextCell();
    // Adds a copy of the cursor's table row below it, its cells emptied, and
    // moves to its first cell. False outside a table.
    bool insertRowBelow();
    // Removes the cursor's table row; the cursor goes to the start of the body.
    bool deleteRow();
    // The zoom the document opens with, in percent.
    void setZoom(int percent);
    // Appends the body of another document (without its section settings)
    // `times` times; stops early when cancelled() says so. The count appended.
    // What the body refers to comes along: pictures, hyperlinks and other
    // related parts (under relationship ids and, where taken, names new in
    // this package, with their content types), and the styles and lists this
    // document lacks. -1 with the reason, and nothing changed, for a body
    // with footnotes, endnotes or comments, which cannot come along.
    int appendBody(const WordDocument& other, int times, const std::function<bool(int)>& cancelled = {},
                   QString* why = nullptr);
    // The text of every table cell nextCell() visits, in reading order
    // (paragraphs joined by "\n").
    QStringList cellTexts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace movra
