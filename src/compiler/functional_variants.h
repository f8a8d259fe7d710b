#pragma once
// The functional variants of a project: the names in [Ver] of <project>.ini
// (read at every build into ListVer/CountVer) and the 16-bit functional word
// that tells the drive which of them it runs.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace movra {

// The names the variant editor starts with: those [Ver] of the project's INI
// file holds, in their order (the build's numbering), else one empty row.
QStringList functionalEditorRows();
// Rewrites [Ver]: row r (from 1) gives "r=name" up to the last named row; an
// empty row before it is written empty, so every name keeps its number. The
// file is written through a temporary file; false with the reason when it
// could not be written. `iniPath` empty: the project's <project>.ini.
bool SaveVerSection(const QStringList& rowNames, QString* error = nullptr, const QString& iniPath = QString());
// Bit i set when variant i + 1 is ticked.
std::uint16_t FunctionalWord(const std::array<bool, 16>& ticked);

}  // namespace movra
