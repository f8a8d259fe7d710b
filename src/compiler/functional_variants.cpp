#include "compiler/functional_variants.h"

#include "compiler/derived_tables.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "platform/ini_file.h"

namespace movra {

QStringList functionalEditorRows() {
    const DerivedTables& d = derivedTables();
    if (d.CountVer < 2) return {QString()};
    return d.ListVer.mid(0, d.CountVer);
}

bool SaveVerSection(const QStringList& rowNames, QString* error) {
    const QString path = projectIniPath();
    IniFile ini(path);
    const QString sec = QStringLiteral("Ver");
    ini.eraseSection(sec);
    for (int r = 0; r < rowNames.size(); ++r)
        if (!rowNames[r].isEmpty()) ini.writeString(sec, QString::number(r + 1), rowNames[r]);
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
