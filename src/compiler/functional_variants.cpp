#include "compiler/functional_variants.h"

#include <QFileInfo>

#include "compiler/derived_tables.h"
#include "compiler/key_decl.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "platform/ini_file.h"

namespace movra {

QStringList functionalEditorRows() {
    // The file's names, not the last build's: a name saved since is shown.
    QStringList names;
    const QString path = projectIniPath();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        const IniFile ini(path);
        // The build numbers the variants by their place in the section,
        // whatever the keys: the row number is that place.
        for (const QString& line : ini.readSectionValues(variantSection()))
            names << line.mid(line.indexOf(QLatin1Char('=')) + 1);
    }
    if (names.isEmpty()) names << QString();
    return names;
}

bool SaveVerSection(const QStringList& rowNames, QString* error, const QString& iniPath) {
    const QString path = iniPath.isEmpty() ? projectIniPath() : iniPath;
    IniFile ini(path);
    const QString sec = QStringLiteral("Ver");
    // The build numbers the variants by their place in the section, so an
    // empty row before the last name stays as an empty variant: the names
    // after it keep their bits of the functional word.
    qsizetype last = rowNames.size();
    while (last > 0 && rowNames[last - 1].isEmpty()) --last;
    QStringList lines;
    for (qsizetype r = 0; r < last; ++r) lines << QString::number(r + 1) + QLatin1Char('=') + rowNames[r];
    if (lines.isEmpty()) ini.eraseSection(sec);
    else if (!ini.writeSectionRaw(sec, lines)) {
        if (error) *error = QStringLiteral(u"Название исполнения нельзя записать в файл: ") + lines.join(QLatin1Char(' '));
        return false;
    }
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}

std::uint16_t FunctionalWord(const std::array<bool, 16>& ticked) {
    std::uint16_t w = 0;
    for (int i = 0; i < 16; ++i)
        if (ticked[std::size_t(i)]) w = std::uint16_t(w | (1u << i));
    return w;
}

}  // namespace movra
