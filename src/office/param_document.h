#pragma once
// The parameter document: a word-processor file made from a template in the
// project folder that lists the parameters in one table (number, name and
// help, range, factory value, access levels, edit possibility) or, for a
// language, as one card per parameter.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/project_model.h"
#include "lang/lang_tables.h"

namespace movra {

class WordDocument;

// The 119 fixed document texts of one language (index as in DopInf).
using DocTexts = std::array<QString, DopInfCount>;

// The texts of one parameter the document shows.
struct ParamValueRow {
    QString group, number, name, help, low, high, unit, def, format;
    std::array<QString, 6> flags;  // view/edit master, view/edit technician, view/edit user
    QString editType, groupName;
};

// The parameter window's progress controls and the Escape poll, set by the
// window that starts an export; unset members do nothing (Escape: never).
struct DocumentExportHooks {
    std::function<void(int maximum)> progressBegin;  // position 0, counter empty, both shown
    std::function<void(int position)> progressStep;  // position, counter position + 1
    std::function<void()> progressEnd;               // both hidden
    std::function<void(const QString&)> status;      // status panel 0
    std::function<bool()> escapePressed;             // Escape pressed since the last poll of this export
    // An export starts and ends (Escape counts only in between).
    std::function<void()> exportBegin;
    std::function<void()> exportEnd;
};
DocumentExportHooks& documentExportHooks();

// Values of the parameter table with the source language's texts.
bool BuildParamRows(const std::vector<TParam>& tbl, const QStringList& unitNames, const DocTexts& texts,
                    std::vector<ParamValueRow>& rows);
// Values of one language's parameter records; stops (rows left empty) on Escape.
bool BuildParamRowsLang(int lang, std::vector<ParamValueRow>& rows);

QString GroupNameByNumber(int group);
QString GroupNameByNumberLang(int lang, int group);
// The lines "k: value" of a list parameter for k = low..high.
bool ValueListRows(const std::vector<TParam>& tbl, int index, int low, int high, QStringList& lines);
bool ValueListRowsLang(int lang, int index, int low, int high, QStringList& lines);

// Cell texts of the single table.
QString paramDocNumber(const std::vector<ParamValueRow>& rows, std::size_t i);
QString paramDocRange(const QString& low, const QString& high, const QString& unit, const DocTexts& texts);
QString paramDocAccessLabel(const std::array<QString, 6>& flags, const DocTexts& texts);
// The short edit word of cell 6 (" " for any other edit type).
QString paramDocEditWord(const QString& editType, const DocTexts& texts);

// Cell 6 of a card: the short edit word, the edit type compared with trailing blanks ignored.
QString paramCardEditWord(const QString& editType, const DocTexts& texts);
// The 36 cell texts of one card in the order the fill visits them; no value
// for a cell left as in the template. `prevGroup` is the group of the
// previous card (-1 before the first) and is updated.
using ParamCardCells = std::array<std::optional<QString>, 36>;
ParamCardCells paramCardCells(const ParamValueRow& row, const DocTexts& texts, const QStringList& valueLines,
                              bool listFailed, int& prevGroup);

// Opens a document template: a .docx package as it is, a .dot (or any other
// file the word processor reads) converted to .docx by LibreOffice headless in
// a private folder. False with the reason shown to the user.
bool openWordTemplate(WordDocument& doc, const QString& path, QString* why);

void WordInsertText(WordDocument& doc, const QString& text, bool moveOn);
// Fills the data row of the single table (the cursor in its first cell), one
// row per parameter with a name; no empty row is left. True also on Escape.
bool FillWordParamRows(WordDocument& doc, int n, const DocTexts& texts, int lang,
                       const std::vector<ParamValueRow>& rows);

// The card document: the base document with N copies of the card template
// appended, saved as `out`. False after its own message.
bool MergeWordTemplatesLang(int n, const QString& basePath, const QString& cardPath, const QString& out);
// Fills the cards of the merged document (first card found by "%1%") and saves
// it as `out`. Cards that the merge did not make (Escape) are left out.
bool FillWordParamTable(WordDocument& doc, int n, const std::vector<ParamValueRow>& rows, int lang, const QString& out);

// The source-language document <dir><name>_Param.docx from <dir>/Param.docx.
// False after its own message (one for every way it fails).
bool ExportParamToWord(QString* written = nullptr);
// One language of ListLang: the single table or the cards (WordGridOption).
bool ExportParamToWordLang(int lang, QString* written = nullptr);

}  // namespace movra
