#pragma once
// Line files: read with CR LF or LF, written with CR LF; CP1251 unless the
// caller asks for UTF-8. Writes go to a temporary file in the same folder and
// are renamed over the old file, so a failed write leaves it whole.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace movra {

struct FileStamp;

enum class TextEncoding { Cp1251, Utf8 };

// False with *error set when the file cannot be read.
bool readTextLines(const QString& path, QStringList& lines, QString* error = nullptr,
                   TextEncoding enc = TextEncoding::Cp1251);
// Splits bytes into lines (CR LF, LF or a lone CR end a line; a last line without
// an end is kept; a final line end adds no empty line).
QStringList splitTextLines(const QByteArray& bytes, TextEncoding enc = TextEncoding::Cp1251);
// Joins lines with CR LF after each line (as a Windows string list saves).
QByteArray joinTextLines(const QStringList& lines, TextEncoding enc = TextEncoding::Cp1251);
bool writeTextLines(const QString& path, const QStringList& lines, QString* error = nullptr,
                    TextEncoding enc = TextEncoding::Cp1251);
// Writes bytes through a temporary file and a rename. A file another program
// changed since this process loaded it (or, with `read`, since the caller read
// it) is replaced only when the user says so (see file_guard.h).
// `detail`, when given, is added to that question (what the answer decides).
bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     const FileStamp* read = nullptr, const QString& detail = QString());
bool readFileBytes(const QString& path, QByteArray& bytes, QString* error = nullptr);

}  // namespace movra
