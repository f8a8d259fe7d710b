#pragma once
// What the setpoint windows keep between sessions: the parameter list of the
// setpoint read/write window (<project>.rwp, one "group/number" line per
// entry) and the column widths in a section of <project>.ini.
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/strict_field.h"

namespace movra {

// <project>.rwp beside the project file.
QString setpointListPath(const QString& projectPath);
// The entries of a list file as indices of TblParam: each line split at its
// first "/", both parts numbers of a byte, the first parameter of that group
// and number. A line that does not parse or names no parameter is damage:
// reported (into *damage, or else to the log pane) and kept, so that the next
// writeSetpointList of the same file writes it back where it stood.
std::vector<int> readSetpointList(const QString& path, FieldReport* damage = nullptr);
// Writes the list with the lines its read could not take (nothing for an
// empty list); false when the write failed.
bool writeSetpointList(const QString& path, const std::vector<int>& list);

// The widths of a column-width section: entry i is the number after the first
// "=" of line i (-1 where it is not a number); at most `columns` entries.
// Empty when the INI file does not exist.
std::vector<int> readColumnWidths(const QString& iniPath, const QString& section, int columns);
// Writes keys "0".. with the widths into the window-state file `iniPath`
// (created when absent; nothing for an empty path). A failing write is named in the log; at a stop the widths go
// into a recovery copy of the file (`saveTo`, when given, is that copy). False
// when the widths were not written.
bool writeColumnWidths(const QString& iniPath, const QString& section, const std::vector<int>& widths,
                       const QString& saveTo = QString(), QString* error = nullptr);

}  // namespace movra
