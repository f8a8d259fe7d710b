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

bool hasDigit(QStringView key) {
    return std::any_of(key.begin(), key.end(), [](QChar c) { return c.isDigit(); });
}
}  // namespace

ConsoleIniReader::ConsoleIniReader(const IniFile& ini, FieldReport& report)
    : ini_(ini), report_(report), strict_(ini, report) {
    // A key or section an older file lacks keeps its default: the build
    // names it, as it may build another console.
    strict_.nameDefaults();
}

ConsoleIniReader::Looked& ConsoleIniReader::looked(const QString& sec) const {
    if (last_ && sec == lastSec_) return *last_;
    last_ = &looked_[sec.toCaseFolded()];
    lastSec_ = sec;
    return *last_;
}

IniFile::KeyAt ConsoleIniReader::take(const QString& sec, const QString& key) const {
    Looked& l = looked(sec);
    const IniFile::KeyAt at = ini_.lookup(sec, key);
    if (at) {
        const auto i = std::size_t(at.line);
        if (i >= l.lines.size()) l.lines.resize(std::max(i + 1, l.lines.size() * 2));
        l.lines[i] = true;
    } else {
        const QString folded = key.toCaseFolded();
        if (hasDigit(key)) l.absentShapes.insert(rowShape(folded));
        l.absentKeys.insert(folded);
    }
    return at;
}

bool ConsoleIniReader::has(const QString& sec, const QString& key) const { return bool(take(sec, key)); }

QString ConsoleIniReader::raw(const QString& sec, const QString& key) const { return take(sec, key).value().toString(); }

qsizetype ConsoleIniReader::keysIn(const QString& sec) const { return ini_.keyCount(sec); }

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

int ConsoleIniReader::rowsCount(const QString& sec, const QString& key, std::int64_t most,
                                const std::function<bool(int)>& held, const QString& rowSec, bool required) {
    const std::size_t before = mark();
    const int n = count(sec, key, most, rowSec, required);
    int rows = 0;
    while (rows < most && held(rows)) ++rows;
    if (mark() != before || n == rows) return mark() != before ? rows : n;
    report_.invalid(StrictIni::place(sec, key), raw(sec, key),
                    QStringLiteral(u"счетчик не совпадает со строками: в файле их подряд %1").arg(rows));
    zeroCounts_.remove((rowSec.isEmpty() ? sec : rowSec).toCaseFolded());
    return rows;
}

bool ConsoleIniReader::fitsKeys(const QString& sec, const QString& key, std::int64_t total, const QString& reason,
                                const QString& rowSec) {
    if (total <= keysIn(rowSec.isEmpty() ? sec : rowSec)) return true;
    report_.add(StrictIni::place(sec, key), raw(sec, key), FieldFault::OutOfRange, reason);
    return false;
}

bool ConsoleIniReader::number(const QString& sec, const QString& key, FieldRange range, std::int64_t& out,
                              bool required) {
    return strict_.number(sec, key, take(sec, key).found(), range, out, required);
}

bool ConsoleIniReader::flag(const QString& sec, const QString& key, bool& out, bool required) {
    std::int64_t v = out ? 1 : 0;
    if (!number(sec, key, kFieldBool, v, required)) return false;
    out = v != 0;
    return true;
}

bool ConsoleIniReader::text(const QString& sec, const QString& key, QString& out, bool required) {
    const IniFile::KeyAt at = take(sec, key);
    if (at) {
        out = at.value().toString();
        return true;
    }
    if (required) report_.missing(StrictIni::place(sec, key));
    else defaulted(sec, key, quotedDefault(out));
    return !required;
}

bool ConsoleIniReader::rowPresent(const QString& sec, const QStringList& keys, const QString& row) {
    if (std::any_of(keys.begin(), keys.end(), [&](const QString& k) { return has(sec, k); })) return true;
    report_.missing(QStringLiteral(u"[%1] строка %2").arg(sec, row), QStringLiteral(u"обещана счетчиком строк"));
    return false;
}

void ConsoleIniReader::defaulted(const QString& sec, const QString& key, const QString& value) const {
    noteDefaultedValue(ini_, sec, key, value);
}

QString ConsoleIniReader::quotedDefault(const QString& text) { return QStringLiteral(u"«%1»").arg(text); }

void ConsoleIniReader::hold(const QString& sec, const QString& key) { held_.insert(StrictIni::place(sec, key)); }

void ConsoleIniReader::invalid(const QString& sec, const QString& key, const QString& reason) {
    report_.invalid(StrictIni::place(sec, key), raw(sec, key), reason);
}

void ConsoleIniReader::noteShape(const QString& sec) const {
    // The lines before the first section with the first section read.
    if (shapeNoted_.isEmpty()) noteIniPreambleDamage(ini_, report_);
    const QString folded = sec.toCaseFolded();
    if (shapeNoted_.contains(folded)) return;
    shapeNoted_.insert(folded);
    noteIniShapeDamage(ini_, sec, report_);
}

void ConsoleIniReader::endSection(const QString& sec, std::size_t mark) const {
    noteShape(sec);
    if (report_.size() > mark) throw ConsoleIniStop{sec};
}

bool ConsoleIniReader::afterTaken(const Looked& l, qsizetype at) const {
    for (std::size_t i = std::size_t(at); i < l.lines.size(); ++i)
        if (l.lines[i]) return false;
    return true;
}

void ConsoleIniReader::reportLost(const LostKey& k) {
    report_.invalid(QLatin1Char('[') + k.lost + QLatin1Char(']'), QString(),
                    QStringLiteral(u"секции нет в файле, а ее ключ %1 стоит еще раз в секции [%2], строка %3: "
                                   u"потерян заголовок секции [%4]?")
                        .arg(k.again.key, k.again.section)
                        .arg(k.again.line)
                        .arg(k.lost));
}

void ConsoleIniReader::noteLostHeader(const QString& sec, const Looked& l) {
    if (l.absentKeys.isEmpty() || ini_.sectionExists(sec)) return;
    for (const IniFile::KeyAgain& a : ini_.keysGivenAgain(l.absentKeys)) {
        const auto read = looked_.find(a.section.toCaseFolded());
        if (read == looked_.end()) {
            lostKeys_.push_back({sec, a});  // told when that section is read
        } else if (afterTaken(read->second, a.at)) {
            reportLost({sec, a});
            return;
        }
    }
}

// The keys of a lost section that stand again in this one, read now.
void ConsoleIniReader::noteLostKeys(const QString& sec, const Looked& l) {
    for (auto it = lostKeys_.begin(); it != lostKeys_.end(); ++it)
        if (it->again.section.compare(sec, Qt::CaseInsensitive) == 0 && afterTaken(l, it->again.at)) {
            reportLost(*it);
            lostKeys_.erase(it);
            return;
        }
}

void ConsoleIniReader::closeSection(const QString& sec, std::size_t mark) {
    noteShape(sec);
    noteIniStrayLines(ini_, sec, report_);
    const Looked& l = looked(sec);
    noteLostHeader(sec, l);
    noteLostKeys(sec, l);
    // The numbered keys the reader did not look at: none in a file read
    // whole, so the shapes of the keys it did look at are made only when
    // there are some.
    std::vector<std::pair<QString, qsizetype>> unread;
    // A key without digits that the reader never asked for belongs to no
    // row of this section: a section whose header was lost lends its keys
    // to the one before it, whose reader would pass over them.
    // Each is named: the replace command takes out the keys named alone.
    QStringList strangers;
    ini_.forEachKey(sec, [&](QStringView key, qsizetype line) {
        if (l.has(line)) return;
        if (hasDigit(key)) unread.emplace_back(key.toString(), line);
        else if (!strangers.contains(key.toString(), Qt::CaseInsensitive)) strangers << key.toString();
    });
    for (const QString& stranger : strangers)
        report_.invalid(StrictIni::place(sec, stranger), ini_.lookup(sec, stranger).value().toString(),
                        QStringLiteral(u"ключ не из этой секции: не прочитан (не потерян ли заголовок другой секции?)"));
    if (!unread.empty()) {
        const QString folded = sec.toCaseFolded();
        const bool zero = zeroCounts_.contains(folded);
        QSet<QString> shapes = l.absentShapes;
        if (!zero)
            ini_.forEachKey(sec, [&](QStringView key, qsizetype line) {
                if (l.has(line) && hasDigit(key)) shapes.insert(rowShape(key.toString().toCaseFolded()));
            });
        // One damage per list is enough to name the place.
        QSet<QString> noted;
        const QString count = countPlaces_.value(folded);
        for (const auto& [key, line] : unread) {
            const QString shape = rowShape(key.toCaseFolded());
            if ((!zero && !shapes.contains(shape)) || noted.contains(shape)) continue;
            noted.insert(shape);
            pastCount_.insert(StrictIni::place(sec, key));
            report_.invalid(StrictIni::place(sec, key), ini_.lookup(sec, key).value().toString(),
                            count.isEmpty() ? QStringLiteral(u"строка за пределами счетчика строк секции")
                                            : QStringLiteral(u"строка за пределами счетчика %1").arg(count));
        }
    }
    endSection(sec, mark);
}

ConsoleSectionLoop::ConsoleSectionLoop(ConsoleIniReader& r) : r_(r) {
    // Told here, once: the first section's shape does not tell them again.
    stopped_ = !r.ini().preambleLines().isEmpty();
}

void ConsoleSectionLoop::finish(const QString& kind, const QString& path, const ConsoleIniWrite& write) const {
    if (whole()) {
        noteUnloadedSections(kind, path, {}, write);
        return;
    }
    FieldReport& report = r_.report();
    if (stopped_) noteIniPreambleDamage(r_.ini(), report);
    QStringList names;
    for (const QString& s : damaged_ + notReached_) names << QLatin1Char('[') + s + QLatin1Char(']');
    const QString what = stopped_ ? QStringLiteral(u"Данные из файла не загружены.")
                         : names.size() == 1
                             ? QStringLiteral(u"Секция %1 не загружена; остальные секции файла загружены.")
                                   .arg(names.first())
                             : QStringLiteral(u"Секции %1 не загружены; остальные секции файла загружены.")
                                   .arg(names.join(QStringLiteral(", ")));
    dialogs().messageBox(QStringLiteral(u"Файл %1 поврежден:\n%2\n%3").arg(path, report.summary(), what),
                         mainCaption(), mb::IconWarning);
    noteUnloadedSections(kind, path, damaged_, write);
    FieldReport places;
    for (const FieldDamage& d : report.damages())
        if (!r_.pastCountPlaces().contains(d.place)) places.add(d.place, d.value, d.fault, d.reason);
    noteKeptIniDamagePlaces(kind, places, r_.heldPlaces());
    noteKeptIniNotReached(kind, notReached_);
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
