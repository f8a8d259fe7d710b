#include "core/ini_section_update.h"

#include "platform/ini_file.h"

namespace movra {

bool replaceIniSection(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill) {
    IniFile fresh;
    fill(fresh);
    const QStringList lines = fresh.readSectionRaw(section);
    if (ini.sectionExists(section) && ini.readSectionRaw(section) == lines) return false;
    if (lines.isEmpty()) {
        ini.eraseSection(section);
        return true;
    }
    ini.writeSectionRaw(section, lines);
    return true;
}

bool replaceIniSectionAndSave(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill,
                              QString* error) {
    if (!replaceIniSection(ini, section, fill) || ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
