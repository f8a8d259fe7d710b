#pragma once
// The declared name of a work-memory variable, looked up by its address in the
// TMS320 work-memory header of the last build. Used to turn the plug-in's
// "Num = <offset>" error texts into variable names.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace movra {

// The comment the work-memory headers put before each declaration: "/* 0x"
// + the address in at least `digits` upper-case hexadecimal digits + "*/".
QString ramAddressComment(std::uint64_t address, int digits);

// The header file searched: the project file's path with its extension
// replaced by "_TMS_RAM.h".
QString tmsRamHeaderPath(const QString& projectPath);

// Searches <project>_TMS_RAM.h for "/* 0x" + the address in at least four
// upper-case hexadecimal digits + "*/". In the first line holding it, the text
// up to and including the last blank is dropped and the rest is taken up to
// and including its first ";" (the declared name and ";"). Without such a line
// (or without the file) the result is the search text itself.
QString FindRamVarName(const QString& projectPath, qint64 address);

// While a build holds the files it made (the firmware starts before they are
// written, so a failed start writes none), the header it is about to write is
// the one searched: the reader gives its lines and true, or false when it
// holds no such file and the one on disk is read.
using HeldHeaderReader = std::function<bool(const QString& path, QStringList& lines)>;
HeldHeaderReader& heldHeaderReader();

}  // namespace movra
