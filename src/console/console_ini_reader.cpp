#include "console/console_ini_reader.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/ini_file.h"

namespace movra {

namespace {
// A key's name with each run of digits as "#": the rows of one list share it.
QString rowShape(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (!key[i].isDigit()) out += key[i];
        else if (i == 0 || !key[i - 1].isDigit()) out += QLatin1Char('#');
    }
    return out;
}

bool hasDigit(const QString& key) {
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isDigit(); });
}
}  // namespace

ConsoleIniReader::ConsoleIniReader(const IniFile& ini, FieldReport& report)
    : ini_(ini), report_(report), strict_(ini, report) {}

void ConsoleIniReader::noteRead(const QString& sec, const QString& key) const {
    read_[sec.toCaseFolded()].insert(key.toCaseFolded());
}

bool ConsoleIniReader::has(const QString& sec, const QString& key) const {
    noteRead(sec, key);
    return ini_.valueExists(sec, key);
}

QString ConsoleIniReader::raw(const QString& sec, const QString& key) const {
    noteRead(sec, key);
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
    // A list's own count (not a row's count of its sub-rows, whose key is
    // numbered): with 0, every numbered key of its rows' section is past it.
    if (n == 0 && !hasDigit(key)) zeroCounts_.insert(rows.toCaseFolded());
    if (rows.compare(sec, Qt::CaseInsensitive) != 0)
        countPlaces_.insert(rows.toCaseFolded(), StrictIni::place(sec, key) + QStringLiteral(" = ") + QString::number(n));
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
    noteRead(sec, key);
    return required ? strict_.required(sec, key, range, out) : strict_.optional(sec, key, range, out);
}

bool ConsoleIniReader::flag(const QString& sec, const QString& key, bool& out, bool required) {
    noteRead(sec, key);
    return required ? strict_.requiredBool(sec, key, out) : strict_.optionalBool(sec, key, out);
}

bool ConsoleIniReader::text(const QString& sec, const QString& key, QString& out, bool required) {
    noteRead(sec, key);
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

void ConsoleIniReader::closeSection(const QString& sec, std::size_t mark) {
    noteIniLineDamage(ini_, sec, report_);
    const QString folded = sec.toCaseFolded();
    const QSet<QString> seen = read_.value(folded);
    QSet<QString> shapes;
    for (const QString& k : seen)
        if (hasDigit(k)) shapes.insert(rowShape(k));
    const bool zero = zeroCounts_.contains(folded);
    // One damage per list is enough to name the place.
    QSet<QString> noted;
    for (const QString& key : ini_.readSection(sec)) {
        const QString k = key.toCaseFolded();
        if (seen.contains(k) || !hasDigit(k)) continue;
        const QString shape = rowShape(k);
        if ((!zero && !shapes.contains(shape)) || noted.contains(shape)) continue;
        noted.insert(shape);
        const QString count = countPlaces_.value(folded);
        report_.invalid(StrictIni::place(sec, key), ini_.readString(sec, key, QString()),
                        count.isEmpty() ? QStringLiteral(u"строка за пределами счетчика строк секции")
                                        : QStringLiteral(u"строка за пределами счетчика %1").arg(count));
    }
    endSection(sec, mark);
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
    // A link, a FIFO or a folder in place of the file is refused like a file
    // in another encoding, and so is a file of zero bytes (no writer of the
    // program makes one): named, nothing taken, its sections kept.
    FieldReport empty(ini.path());
    QString why;
    if (ini.unreadable()) why = ini.readError();
    else if (!ini.foreignEncoding().isEmpty()) why = foreignEncodingMessage(ini.path(), ini.foreignEncoding());
    else if (noteEmptyIniFile(ini, empty)) why = empty.summary();
    else return false;
    const QString what = why + QStringLiteral(u"\nДанные из файла не загружены.");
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
