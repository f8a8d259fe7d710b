/*
 * Reads a window's own remembered numbers from an ini file, falling back to the caller's default
 * when the key is missing or not a number.
 */
#include "core/ui/own_ini_values.h"

#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"

namespace movra {

int readOwnStoredInteger(const IniFile& ini, const QString& section, const QString& key, int def) {
    const QString s = ini.readString(section, key, QString());
    // A missing key reads as an empty string, so it returns the default before any parsing.
    if (s.isEmpty()) return def;
    return StrToIntDef(s, def);
}

bool readOwnStoredBool(const IniFile& ini, const QString& section, const QString& key, bool def) {
    // The default goes in as 1 or 0, so a default read back keeps its truth and any non-zero
    // stored number reads as true.
    return readOwnStoredInteger(ini, section, key, def ? 1 : 0) != 0;
}

}  // namespace movra
