#pragma once
// Compare-and-replace for the C headers of the build: a header whose text did
// not change keeps its file and its time stamp, so the firmware tool chain
// does not rebuild what depends on it.
//
// The text goes first to "<name>TMP.h" beside the header; only when that
// differs from the existing header is the header rewritten. The temporary
// file is removed in every case. Lines are saved in CP1251, each ended by
// CR LF.
#include <QString>
#include <QStringList>

namespace movra {

// True when both files exist, have the same size and the same bytes. A file
// that cannot be read gives false with *error set.
bool CompareFiles(const QString& a, const QString& b, QString* error = nullptr);

// The temporary name of a header: "TMP" inserted before its ".h" ("x_RAM.h"
// -> "x_RAMTMP.h"); a name without ".h" at its end gets "TMP" appended.
QString headerTempName(const QString& headerPath);

// What saveHeaderLines did to the header.
enum class HeaderSave { Created, Replaced, Unchanged, Failed };

// Writes the lines by the compare-and-replace rule. On Failed *error says why
// and the old header (if any) is whole.
HeaderSave saveHeaderLines(const QString& headerPath, const QStringList& lines, QString* error = nullptr);

}  // namespace movra
