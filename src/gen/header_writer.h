#pragma once
// Compare-and-replace for the C headers of the build: a header whose text did
// not change keeps its file and its time stamp, so the firmware tool chain
// does not rebuild what depends on it.
//
// The new text is compared in memory with the header on disk (its size
// first, then its bytes, read once in pieces); only a header that differs, or
// cannot be read, is rewritten, through a temporary file and a rename, so a
// failed write leaves the old header whole. Lines are saved in CP1251, each
// ended by CR LF.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace movra {

// True when the file exists, can be read and holds exactly `bytes`.
bool fileHoldsBytes(const QString& path, const QByteArray& bytes);

// What a header save did to the header.
enum class HeaderSave { Created, Replaced, Unchanged, Failed };

// Writes the text by the compare-and-replace rule. On Failed *error says why
// and the old header (if any) is whole.
HeaderSave saveHeaderBytes(const QString& headerPath, const QByteArray& bytes, QString* error = nullptr);
// The same for lines, joined in the code page with CR LF after each.
HeaderSave saveHeaderLines(const QString& headerPath, const QStringList& lines, QString* error = nullptr);

}  // namespace movra
