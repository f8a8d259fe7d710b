#include "online/setpoint_list_file.h"

#include <QFileInfo>

#include "core/param_lookup.h"
#include "platform/delphi_numerics.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace movra {

QString setpointListPath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".rwp");
}

std::vector<int> readSetpointList(const QString& path) {
    std::vector<int> list;
    QByteArray bytes;
    if (!QFileInfo::exists(path) || !readFileBytes(path, bytes)) return list;
    const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0) continue;
        int group = 0, number = 0;
        if (!TryStrToInt(line.left(slash), group) || !TryStrToInt(line.mid(slash + 1), number)) continue;
        const int idx = IndexPrmGrNum(group, number);
        if (idx >= 0) list.push_back(idx);
    }
    return list;
}

bool writeSetpointList(const QString& path, const std::vector<int>& list) {
    if (list.empty()) return true;
    const auto& tbl = model().TblParam;
    QByteArray out;
    for (int i : list) {
        if (i < 0 || std::size_t(i) >= tbl.size()) continue;
        out += QByteArray::number(tbl[std::size_t(i)].IDGR) + '/' + QByteArray::number(tbl[std::size_t(i)].IDPRM) + "\r\n";
    }
    return writeFileAtomic(path, out);
}

std::vector<int> readColumnWidths(const QString& iniPath, const QString& section, int columns) {
    std::vector<int> widths;
    if (!QFileInfo::exists(iniPath)) return widths;
    const IniFile ini(iniPath);
    for (const QString& line : ini.readSectionRaw(section)) {
        if (int(widths.size()) >= columns) break;
        const int eq = line.indexOf(QLatin1Char('='));
        int w = -1;
        if (!TryStrToInt(line.mid(eq + 1).trimmed(), w)) w = -1;
        widths.push_back(w);
    }
    return widths;
}

void writeColumnWidths(const QString& iniPath, const QString& section, const std::vector<int>& widths) {
    if (!QFileInfo::exists(iniPath)) return;
    IniFile ini(iniPath);
    ini.eraseSection(section);
    for (std::size_t i = 0; i < widths.size(); ++i) ini.writeInteger(section, QString::number(i), widths[i]);
    ini.save();
}

}  // namespace movra
