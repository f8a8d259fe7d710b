#include "console/console_ini_reader.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace movra {

ConsoleIniReader::ConsoleIniReader(const IniFile& ini, FieldReport& report)
    : ini_(ini), report_(report), strict_(ini, report) {}

bool ConsoleIniReader::has(const QString& sec, const QString& key) const { return ini_.valueExists(sec, key); }

QString ConsoleIniReader::raw(const QString& sec, const QString& key) const {
    return ini_.readString(sec, key, QString());
}

qsizetype ConsoleIniReader::keysIn(const QString& sec) const {
    const QString k = sec.toLower();
    const auto it = keys_.constFind(k);
    if (it != keys_.constEnd()) return it.value();
    const qsizetype n = ini_.keyCount(sec);
    keys_.insert(k, n);
    return n;
}

int ConsoleIniReader::count(const QString& sec, const QString& key, std::int64_t most, const QString& rowSec,
                            bool required) {
    // The writer writes every count of a section it writes: in a section that
    // stands, a missing count is damage, not "no rows".
    std::int64_t n = 0;
    if (!number(sec, key, countRange(most), n, required || ini_.sectionExists(sec))) return 0;
    const QString rows = rowSec.isEmpty() ? sec : rowSec;
    if (!fitsKeys(sec, key, n, QStringLiteral(u"в секции [%1] столько строк нет").arg(rows), rows)) return 0;
    return static_cast<int>(n);
}

bool ConsoleIniReader::fitsKeys(const QString& sec, const QString& key, std::int64_t total, const QString& reason,
                                const QString& rowSec) {
    if (total <= keysIn(rowSec.isEmpty() ? sec : rowSec)) return true;
    report_.add(StrictIni::place(sec, key), raw(sec, key), FieldFault::OutOfRange, reason);
    return false;
}

bool ConsoleIniReader::number(const QString& sec, const QString& key, FieldRange range, std::int64_t& out,
                              bool required) {
    return required ? strict_.required(sec, key, range, out) : strict_.optional(sec, key, range, out);
}

bool ConsoleIniReader::flag(const QString& sec, const QString& key, bool& out, bool required) {
    return required ? strict_.requiredBool(sec, key, out) : strict_.optionalBool(sec, key, out);
}

bool ConsoleIniReader::text(const QString& sec, const QString& key, QString& out, bool required) {
    if (required) return strict_.requiredString(sec, key, out);
    if (has(sec, key)) out = raw(sec, key);
    return true;
}

bool ConsoleIniReader::rowPresent(const QString& sec, const QStringList& keys, const QString& row) {
    if (std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return has(sec, k); })) return true;
    report_.missing(QStringLiteral(u"[%1] строка %2").arg(sec, row), QStringLiteral(u"обещана счетчиком строк"));
    return false;
}

void ConsoleIniReader::invalid(const QString& sec, const QString& key, const QString& reason) {
    report_.invalid(StrictIni::place(sec, key), raw(sec, key), reason);
}

void ConsoleIniReader::endSection(const QString& sec, std::size_t mark) const {
    if (report_.size() > mark) throw ConsoleIniStop{sec};
}

void reportDamagedConsoleIni(const QString& path, const FieldReport& report, const QString& section,
                             BadIniOutcome outcome) {
    const QString what = outcome == BadIniOutcome::NothingLoaded
                             ? QStringLiteral(u"Данные из файла не загружены.")
                             : QStringLiteral(u"Секция [%1] и следующие за ней не загружены.").arg(section);
    dialogs().messageBox(QStringLiteral(u"Файл %1 поврежден:\n%2\n%3").arg(path, report.summary(), what),
                         mainCaption(), mb::IconWarning);
}

bool refuseForeignConsoleIni(const IniFile& ini, const QString& suffix, const QStringList& sections,
                             const ConsoleIniWrite& write, QString* text) {
    if (ini.foreignEncoding().isEmpty()) return false;
    const QString what = foreignEncodingMessage(ini.path(), ini.foreignEncoding()) +
                         QStringLiteral(u"\nДанные из файла не загружены.");
    if (text) *text = what;
    else dialogs().messageBox(what, mainCaption(), mb::IconWarning);
    // The file's and the writer's sections too: one the reader does not name
    // would otherwise be erased or written over at the next save.
    IniFile written;
    write(written);
    QStringList all = sections;
    for (const QStringList& more : {ini.sections(), written.sections()})
        for (const QString& s : more)
            if (!all.contains(s, Qt::CaseInsensitive)) all << s;
    noteUnloadedSections(suffix, ini.path(), all, write);
    return true;
}

}  // namespace movra
