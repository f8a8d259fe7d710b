#pragma once
// The language file Language<Abbrev>.lng: one TListLang as a little-endian
// byte stream of texts (UTF-16 units without U+0000, then 00 00), 32-bit
// numbers and bytes, with the source text of every translation beside it so
// that a load can find each translation again after the project changed.
#include <QByteArray>
#include <QString>

#include "core/key_decl.h"
#include "lang/lang_tables.h"

namespace movra {

// The bytes SaveLangFile writes for a record. Throws std::range_error for a
// negative count.
QByteArray langFileBytes(const TListLang& r);
// Writes ListLang[row] through a temporary file and a rename; throws
// std::runtime_error when the file cannot be written (the old file stays).
void SaveLangFile(const QString& path, int row);

// Reads the bytes into s with the checks against the project; false with the
// reason when the file is to be refused: a file cut short, a count past the
// project's, a group number, journal number or message code past its field
// (never cut to it), or bytes after the end (a count lowered by hand).
bool parseLangFile(const QByteArray& bytes, TListLang& s, QString* why = nullptr);
// Rebuilds ListLang[row] from the project and takes from s the translations
// whose keys still match (nothing in the source language's row).
void mergeLangRow(const TListLang& s, int row);
// Reads, checks and merges a file into ListLang[row] (grown when needed).
// False when the file was refused: the refusal is shown and the row stays.
// Throws std::runtime_error when the file cannot be opened.
bool LoadLangFile(const QString& path, int row);

// The fields the reader takes from a language file, declared once: the
// header's identity texts ("Header"), its counts and text lengths, and the
// numbered fields of its records ("Group", "Journal", "Message"), each with
// its range. The file is a stream, so a "key" here names a field by its
// place in that stream.
const KeyDeclFile& langFileKeyDecls();

// One to three ASCII letters: the abbreviation names a file that is written.
bool isValidLangAbbrev(const QString& abbrev);
// The refusal shown for a bad file.
QString langFileRefusal(const QString& path);

}  // namespace movra
