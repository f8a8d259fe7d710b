#pragma once
// The functional variants of a project: the names in [Ver] of <project>.ini
// (read at every build into ListVer/CountVer) and the 16-bit functional word
// that tells the drive which of them it runs.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace movra {

// The names the variant editor starts with: one empty row below two
// variants, else the names of the last build.
QStringList functionalEditorRows();
// Rewrites [Ver]: row r (from 1) with a non-empty name gives "r=name"; rows
// left empty leave gaps in the keys. The file is written through a temporary
// file; false with the reason when it could not be written.
bool SaveVerSection(const QStringList& rowNames, QString* error = nullptr);
// Bit i set when variant i + 1 is ticked.
std::uint16_t FunctionalWord(const std::array<bool, 16>& ticked);

}  // namespace movra
