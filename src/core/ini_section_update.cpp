#include "core/ini_section_update.h"

#include "platform/ini_file.h"

namespace movra {

QStringList iniSectionLines(const QString& section, const std::function<void(IniFile&)>& fill) {
    IniFile fresh;
    fill(fresh);
    return fresh.readSectionRaw(section);
}

bool replaceIniSection(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill) {
    const QStringList lines = iniSectionLines(section, fill);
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
