#include "online/setpoint_list_file.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <map>

#include "core/param_lookup.h"
#include "core/recovery_file.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

QString setpointListPath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".rwp");
}

namespace {

// A line the read could not take, and how many loaded entries came before it.
struct KeptLine {
    std::size_t after = 0;
    QString text;
};

// Per list file (by its guard key): the lines not loaded, written back in
// their places so that closing the window does not drop them.
std::map<QString, std::vector<KeptLine>>& keptLines() {
    static std::map<QString, std::vector<KeptLine>> kept;
    return kept;
}

// Per list file: the entries as its last read or write left them. A list
// that is still the same is not written (the file keeps its own spelling,
// blank lines and line ends).
std::map<QString, std::vector<int>>& listsOnDisk() {
    static std::map<QString, std::vector<int>> lists;
    return lists;
}

}  // namespace

std::vector<int> readSetpointList(const QString& path, FieldReport* damage) {
    std::vector<int> list;
    std::vector<KeptLine>& kept = keptLines()[fileGuardKey(path)];
    kept.clear();
    listsOnDisk().erase(fileGuardKey(path));
    QByteArray bytes;
    if (!QFileInfo::exists(path) || !readFileBytes(path, bytes)) return list;
    noteFileLoaded(path, bytes);
    FieldReport own(path);
    FieldReport& report = damage ? *damage : own;
    report.setFile(path);
    const std::size_t before = report.size();
    const QStringList lines = splitTextLines(bytes);
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines.at(n);
        if (line.trimmed().isEmpty()) continue;
        const QString place = QStringLiteral(u"строка %1").arg(n + 1);
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        std::int64_t group = 0, number = 0;
        bool read = false;
        if (slash < 0) {
            report.invalid(place, line, QStringLiteral(u"ожидается \"группа/номер\""));
        } else if (report.read(place, QStringView(line).left(slash), kFieldU8, group) &&
                   report.read(place, QStringView(line).mid(slash + 1), kFieldU8, number)) {
            const int idx = IndexPrmGrNum(int(group), int(number));
            if (idx >= 0) {
                list.push_back(idx);
                read = true;
            } else {
                report.invalid(place, line, QStringLiteral(u"нет параметра с этими группой и номером"));
            }
        }
        if (!read) kept.push_back({list.size(), line});
    }
    listsOnDisk()[fileGuardKey(path)] = list;
    // Without a report of the caller's, the damage goes to the log pane.
    if (!damage && report.size() != before)
        mainSink().addLogLine(QStringLiteral(u"Список уставок: строки не загружены и сохраняются как есть:\n") +
                                  report.summary(),
                              0xFFFF0000);
    return list;
}

bool writeSetpointList(const QString& path, const std::vector<int>& list) {
    if (list.empty()) return true;
    if (const auto read = listsOnDisk().find(fileGuardKey(path)); read != listsOnDisk().end() && read->second == list)
        return true;
    const auto& tbl = model().TblParam;
    const auto found = keptLines().find(fileGuardKey(path));
    const std::vector<KeptLine> none;
    const std::vector<KeptLine>& kept = found == keptLines().end() ? none : found->second;
    QStringList out;
    std::size_t k = 0;
    for (std::size_t n = 0; n <= list.size(); ++n) {
        // The lines not loaded stand where they stood among the entries.
        for (; k < kept.size() && (kept[k].after <= n || n == list.size()); ++k) out << kept[k].text;
        if (n == list.size()) break;
        const int i = list[n];
        if (i < 0 || std::size_t(i) >= tbl.size()) continue;
        out << QString::number(tbl[std::size_t(i)].IDGR) + QLatin1Char('/') + QString::number(tbl[std::size_t(i)].IDPRM);
    }
    if (!writeTextLines(path, out)) return false;
    listsOnDisk()[fileGuardKey(path)] = list;
    return true;
}

namespace {
// A column's number or width as the window stored it; another text is no
// column (a width: the default width).
constexpr FieldRange kColumnWidth{0, std::numeric_limits<std::int32_t>::max()};
}  // namespace

std::vector<int> readColumnWidths(const QString& iniPath, const QString& section, int columns) {
    std::vector<int> widths;
    if (!QFileInfo::exists(iniPath)) return widths;
    const IniFile ini(iniPath);
    // A width is read by its column's own key: another key in the section
    // is no column and shifts none.
    for (int i = 0; i < columns; ++i) {
        std::int64_t w = -1;
        const std::optional<QString> v = ini.value(section, QString::number(i));
        if (!v || parseField(QStringView(*v).trimmed(), kColumnWidth, w) != FieldFault::None) w = -1;
        widths.push_back(int(w));
    }
    while (!widths.empty() && widths.back() < 0) widths.pop_back();
    return widths;
}

bool writeColumnWidths(const QString& iniPath, const QString& section, const std::vector<int>& widths,
                       const QString& saveTo, QString* error) {
    const QString path = saveTo.isEmpty() ? iniPath : saveTo;
    if (path.isEmpty()) return true;
    IniFile ini(path);
    // Only the column keys are this writer's: a column past the table's
    // count goes, a key of another kind stays.
    for (const QString& kv : ini.readSectionValues(section)) {
        const QString key = kv.left(kv.indexOf(QLatin1Char('='))).trimmed();
        std::int64_t column = 0;
        if (parseField(key, kColumnWidth, column) == FieldFault::None && column >= std::int64_t(widths.size()))
            ini.deleteKey(section, key);
    }
    for (std::size_t i = 0; i < widths.size(); ++i) ini.writeInteger(section, QString::number(i), widths[i]);
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    if (!saveTo.isEmpty()) return false;
    mainSink().addLogLine(QStringLiteral(u"Ширины столбцов не сохранены: ") +
                              (ini.errorString().isEmpty() ? QDir::toNativeSeparators(iniPath) : ini.errorString()),
                          0xFFFF0000);
    // At a stop nobody closes the window again: the widths are kept.
    if (stopRequestedBySignal()) {
        const RecoveryPlan keep = settingsFileRecovery(
            QStringLiteral("column_widths"), iniPath,
            [iniPath, section, widths](const QString& to, QString* why) { return writeColumnWidths(iniPath, section, widths, to, why); });
        keepInRecoveryFile(keep);
    }
    return false;
}

}  // namespace movra
