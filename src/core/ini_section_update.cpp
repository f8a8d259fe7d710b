#include "core/ini_section_update.h"

#include "platform/ini_file.h"

namespace movra {

QStringList iniSectionLines(const QString& section, const std::function<void(IniFile&)>& fill) {
    IniFile fresh;
    fill(fresh);
    return fresh.readSectionRaw(section);
}

bool replaceIniSection(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill) {
    IniFile fresh;
    fill(fresh);
    const QStringList lines = fresh.readSectionRaw(section);
    // Key lines only: each key the fill writes takes its value, and only when
    // it tells another one; every other line of the section (a comment, a
    // key of the user's, a repeat) is not the window's and stays. A fill
    // that writes lines without a key gives the section whole.
    bool keyed = true;
    for (const QString& l : lines) {
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq <= 0 || l.left(eq).trimmed().isEmpty()) keyed = false;
    }
    if (!keyed || lines.isEmpty()) {
        if (lines.isEmpty()) {
            if (!ini.sectionExists(section)) return false;
            ini.eraseSection(section);
            return true;
        }
        if (ini.sectionExists(section) && ini.readSectionRaw(section) == lines) return false;
        ini.writeSectionRaw(section, lines);
        return true;
    }
    bool changed = false;
    for (const QString& key : fresh.readSection(section)) {
        const QString value = fresh.readString(section, key, QString());
        if (ini.value(section, key) == value) continue;
        ini.writeString(section, key, value);
        changed = true;
    }
    return changed;
}

bool replaceIniSectionAndSave(IniFile& ini, const QString& section, const std::function<void(IniFile&)>& fill,
                              QString* error) {
    if (!replaceIniSection(ini, section, fill) || ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

}  // namespace movra
