#pragma once
// Numbers a window stored for itself in <project>.ini (its placement, the
// last state of a control) and takes back when it opens. Nothing of the
// user's work hangs on them: a value that is missing or no number gives the
// window's default, as Windows profile reads do. A value a user's work
// depends on is read through StrictIni (platform/strict_field.h) and its
// damage reported; these two are for the program's own remembered state only.
#include <QString>

namespace movra {

class IniFile;

// The key as an integer (blanks, sign, "$"/"0x"), else `def`.
int readOwnStoredInteger(const IniFile& ini, const QString& section, const QString& key, int def);
// The key as an integer, non-zero true, else `def`.
bool readOwnStoredBool(const IniFile& ini, const QString& section, const QString& key, bool def);

}  // namespace movra
