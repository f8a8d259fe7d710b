#include "platform/ini_keep.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

namespace {

std::vector<KeptIniKindInfo>& kinds() {
    static std::vector<KeptIniKindInfo> k;
    return k;
}

// What the last read of one kind's file took.
struct Record {
    QString path;
    QStringList damaged;                   // the sections the read did not load, as named
    QStringList notReached;                // unloaded for a fault elsewhere, as named
    QHash<QString, QStringList> asLoaded;  // folded name -> the writer's lines right after the read
    QHash<QString, QString> names;         // folded name -> the name as written
    QSet<QString> replaced;                // folded names the user chose to replace
    QString why;                           // the damage as its reader named it
    // The lines the read named damaged: folded section -> folded keys. The
    // replace command writes over these lines alone.
    QHash<QString, QSet<QString>> damagedKeys;
};

QHash<QString, Record>& records() {
    static QHash<QString, Record> r;
    return r;
}

QString folded(const QString& s) { return s.toCaseFolded(); }

bool containsFolded(const QStringList& list, const QString& s) { return list.contains(s, Qt::CaseInsensitive); }

const KeptIniKindInfo* kindInfo(const QString& kind) {
    for (const KeptIniKindInfo& k : kinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// The sections of the kind derived from any of `sections`, not among them
// nor (case-folded) in `skip`.
QStringList derivedFrom(const QString& kind, const QStringList& sections, const QSet<QString>& skip = {}) {
    QStringList out;
    if (const KeptIniKindInfo* k = kindInfo(kind))
        for (const auto& [section, sources] : k->derived) {
            if (containsFolded(sections, section) || containsFolded(out, section) || skip.contains(folded(section)))
                continue;
            for (const QString& src : sources)
                if (containsFolded(sections, src)) {
                    out << section;
                    break;
                }
        }
    return out;
}

// The damaged sections still kept and those not reached, then the sections
// derived from them.
QStringList unloadedOf(const QString& kind, const Record& r) {
    QStringList out;
    for (const QStringList* list : {&r.damaged, &r.notReached})
        for (const QString& s : *list)
            if (!r.replaced.contains(folded(s)) && !containsFolded(out, s)) out << s;
    if (out.isEmpty()) return out;
    return out + derivedFrom(kind, out, r.replaced);
}

}  // namespace

KeptIniKind::KeptIniKind(QString kind, std::vector<std::pair<QString, QStringList>> derived) : kind_(std::move(kind)) {
    kinds().push_back({kind_, std::move(derived)});
}

std::vector<KeptIniKindInfo> keptIniKinds() { return kinds(); }

void noteKeptIniRead(const QString& kind, const QString& path, const QStringList& unloaded, const KeptIniWrite& write,
                     const QString& why) {
    Record r;
    r.path = path;
    r.damaged = unloaded;
    // On one line: a refusal names it in a log line and a status bar.
    r.why = QString(why).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    IniFile asLoaded;
    write(asLoaded);
    for (const QString& s : asLoaded.sections()) {
        r.asLoaded.insert(folded(s), asLoaded.readSectionRaw(s));
        r.names.insert(folded(s), s);
    }
    records().insert(kind, std::move(r));
}

void forgetKeptIni(const QString& kind) {
    if (kind.isEmpty()) records().clear();
    else records().remove(kind);
}

QStringList keptIniUnloaded(const QString& kind) {
    const auto it = records().constFind(kind);
    return it == records().constEnd() ? QStringList() : unloadedOf(kind, *it);
}

QString keptIniPath(const QString& kind) { return records().value(kind).path; }

QStringList keptIniDamagedFiles() {
    QStringList paths;
    for (auto it = records().cbegin(); it != records().cend(); ++it)
        if (!unloadedOf(it.key(), *it).isEmpty() && !paths.contains(it->path)) paths << it->path;
    paths.sort();
    return paths;
}

QStringList keptIniDamageLines() {
    QStringList lines;
    for (auto it = records().cbegin(); it != records().cend(); ++it) {
        const QStringList unloaded = unloadedOf(it.key(), *it);
        if (unloaded.isEmpty()) continue;
        QStringList names;
        for (const QString& s : unloaded) names << QLatin1Char('[') + s + QLatin1Char(']');
        QString line = QFileInfo(it->path).fileName() +
                       (names.size() == 1 ? QStringLiteral(u": секция ") : QStringLiteral(u": секции ")) +
                       names.join(QStringLiteral(", ")) +
                       (names.size() == 1 ? QStringLiteral(u" не загружена") : QStringLiteral(u" не загружены"));
        if (!it->why.isEmpty()) line += QStringLiteral(u" — ") + it->why;
        lines << line;
    }
    lines.sort();
    return lines;
}

KeptIniReadAside::KeptIniReadAside(QString kind) : kind_(std::move(kind)) {
    if (const auto it = records().constFind(kind_); it != records().cend()) saved_ = *it;
}

KeptIniReadAside::~KeptIniReadAside() {
    if (saved_.has_value()) records().insert(kind_, std::any_cast<const Record&>(saved_));
    else records().remove(kind_);
}

void replaceKeptIniSections(const QString& kind, const QStringList& sections) {
    const auto it = records().find(kind);
    if (it == records().end()) return;
    for (const QString& s : sections) {
        it->replaced.insert(folded(s));
        if (!it->names.contains(folded(s))) it->names.insert(folded(s), s);
    }
}

void noteKeptIniDamagePlaces(const QString& kind, const FieldReport& report, const QSet<QString>& held) {
    const auto it = records().find(kind);
    if (it == records().end()) return;
    for (const FieldDamage& d : report.damages()) {
        if (!d.place.startsWith(QLatin1Char('[')) || held.contains(d.place)) continue;
        const qsizetype close = d.place.indexOf(QLatin1Char(']'));
        if (close <= 1) continue;
        const QString section = folded(d.place.mid(1, close - 1));
        const QString key = d.place.mid(close + 1).trimmed();
        if (!key.isEmpty()) it->damagedKeys[section].insert(folded(key));
    }
}

void noteKeptIniNotReached(const QString& kind, const QStringList& sections) {
    const auto it = records().find(kind);
    if (it == records().end()) return;
    for (const QString& s : sections)
        if (!containsFolded(it->damaged, s) && !containsFolded(it->notReached, s)) it->notReached << s;
}

QStringList keptIniDamaged(const QString& kind) {
    const auto it = records().constFind(kind);
    QStringList out;
    if (it == records().constEnd()) return out;
    for (const QString& s : it->damaged)
        if (!it->replaced.contains(folded(s))) out << s;
    return out;
}

KeptIniReread::KeptIniReread(QString kind) : kind_(std::move(kind)) {
    if (const auto it = records().constFind(kind_); it != records().cend()) saved_ = *it;
}

KeptIniReread::~KeptIniReread() {
    if (!done_) finish({});
}

QStringList KeptIniReread::finish(const QStringList& attempted) {
    if (done_) return {};
    done_ = true;
    const Record fresh = records().value(kind_);
    const QStringList freshUnloaded = unloadedOf(kind_, fresh);
    Record r = saved_.has_value() ? std::any_cast<const Record&>(saved_) : fresh;
    const auto drop = [](QStringList& list, const QString& s) {
        list.removeIf([&s](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
    };
    QStringList taken;
    for (const QString& s : attempted) {
        const QString f = folded(s);
        drop(r.damaged, s);
        drop(r.notReached, s);
        r.replaced.remove(f);
        r.damagedKeys.remove(f);
        if (containsFolded(freshUnloaded, s)) {
            (containsFolded(fresh.notReached, s) ? r.notReached : r.damaged) << s;
            r.why = fresh.why;
            if (fresh.damagedKeys.contains(f)) r.damagedKeys.insert(f, fresh.damagedKeys.value(f));
            continue;
        }
        if (fresh.asLoaded.contains(f)) {
            r.asLoaded.insert(f, fresh.asLoaded.value(f));
            r.names.insert(f, fresh.names.value(f, s));
        } else {
            r.asLoaded.remove(f);
        }
        taken << s;
    }
    if (r.damaged.isEmpty() && r.notReached.isEmpty()) r.why.clear();
    records().insert(kind_, std::move(r));
    return taken;
}

namespace {
QString someLines(const QStringList& lines) {
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < 6; ++i) shown << QStringLiteral(u"«%1»").arg(lines[i]);
    QString out = shown.join(QStringLiteral(", "));
    if (lines.size() > 6) out += QStringLiteral(u" и ещё %1").arg(lines.size() - 6);
    return out;
}
}  // namespace

QString keptIniSoundLinesText(const KeptIniReplacement& r) {
    if (r.sound.isEmpty())
        return QStringLiteral(u"секция [%1] не заменяется: редактор записал бы строки (%2), которых в файле нет, "
                              u"— их значения пришлось бы выдумать: %3. Исправьте файл: допишите недостающие "
                              u"значения или исправьте счетчик строк.")
            .arg(r.section)
            .arg(r.invented.size())
            .arg(someLines(r.invented));
    return QStringLiteral(u"секция [%1] не заменяется: в ней строки (%2), значений которых редактор не "
                          u"прочитал, — замена стерла бы их: %3. Исправьте поврежденное значение в файле.")
        .arg(r.section)
        .arg(r.sound.size())
        .arg(someLines(r.sound));
}

QString keptIniRefusalText(const QString& path, const QStringList& sections) {
    QStringList names;
    for (const QString& s : sections) names << QLatin1Char('[') + s + QLatin1Char(']');
    return QStringLiteral(u"Файл %1 не сохранен: %2 при чтении не загружен%3 (файл поврежден), а изменения "
                          u"требуют %4 записи: исправьте файл или удалите секцию (или замените её данными "
                          u"редактора командой «Заменить поврежденные секции»).\nФайл остался таким, как он есть.")
        .arg(QDir::toNativeSeparators(path),
             (sections.size() == 1 ? QStringLiteral(u"секция ") : QStringLiteral(u"секции ")) +
                 names.join(QStringLiteral(", ")),
             sections.size() == 1 ? QStringLiteral(u"а") : QStringLiteral(u"ы"),
             sections.size() == 1 ? QStringLiteral(u"её") : QStringLiteral(u"их"));
}

namespace {

// One line of a file as the merge sees it: its bytes as read (kept as they
// are unless its value changes), or the text a writer made.
struct KeepLine {
    QByteArray bytes;
    QString text;
    bool made = false;
    QByteArray eol{};  // the line's own end as read (empty: a made line, or a cut last line)
};

// A part of the file: the lines before the first header (no name), or one
// section from its header to the next header.
struct KeepChunk {
    bool section = false;
    QString folded;            // the section's name, case-folded
    QByteArray raw;            // the part as it stands in the file, line ends included
    QList<KeepLine> lines;     // the header first for a section
    bool edited = false;
};

// Whether the bytes' first character that is not a blank is "[" (a header,
// as the INI reader takes it).
bool headerLine(QByteArrayView line) {
    for (const char c : line) {
        if (c == '\t' || c == '\v' || c == '\f' || c == ' ' || c == '\xA0') continue;
        return c == '[';
    }
    return false;
}

// Splits the file as the INI reader does (CR LF, LF or CR ends a line).
QList<KeepChunk> splitChunks(const QByteArray& bytes) {
    QList<KeepChunk> out;
    out.append(KeepChunk{});
    const char* const data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    const auto take = [&](qsizetype end, qsizetype next) {
        const QByteArrayView line(data + start, end - start);
        if (headerLine(line)) {
            KeepChunk c;
            c.section = true;
            const IniFile one = IniFile::fromBytes(line.toByteArray());
            const QStringList names = one.sections();
            c.folded = names.isEmpty() ? QString() : folded(names.first());
            out.append(std::move(c));
        }
        out.last().raw.append(data + start, next - start);
        out.last().lines.append(KeepLine{line.toByteArray(), {}, false, QByteArray(data + end, next - end)});
        start = next;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        const qsizetype end = i;
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
        take(end, i + 1);
        i = start - 1;
    }
    if (start < n) take(n, n);
    return out;
}

QString lineText(const KeepLine& l) { return l.made ? l.text : fromCp1251(l.bytes); }

// The key of a "key=value" line, case-folded; empty for a blank line, a
// comment or a line without a key (as the INI reader takes them).
QString keyOfLine(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return {};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return {};
    return folded(t.left(eq).trimmed());
}

// The value as a reader gets it: trimmed, a pair of quotes taken off.
QString valueOfLine(const QString& line) {
    const QString t = line.trimmed();
    QString v = t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v[v.size() - 1] == v[0]) v = v.mid(1, v.size() - 2);
    return v;
}

// A key with each run of digits put as "#": the row keys of one table
// ("ID_0", "ID_44") share it, a key of the user's ("MyKey") has its own.
QString keyStem(const QString& foldedKey) {
    QString out;
    out.reserve(foldedKey.size());
    for (const QChar c : foldedKey) {
        const bool digit = c >= u'0' && c <= u'9';
        if (!digit) out += c;
        else if (!out.endsWith(QLatin1Char('#'))) out += QLatin1Char('#');
    }
    return out;
}

// The line end the file uses (CR LF for a new file).
QByteArray lineEndOf(const QByteArray& bytes) {
    const qsizetype lf = bytes.indexOf('\n');
    if (lf > 0 && bytes[lf - 1] == '\r') return QByteArrayLiteral("\r\n");
    if (lf >= 0) return QByteArrayLiteral("\n");
    if (bytes.contains('\r')) return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\r\n");
}

// Index just after the chunk's last line that is not blank (new lines go
// there, so the blank lines that part it from the next section stay).
qsizetype afterLastText(const KeepChunk& c) {
    qsizetype at = c.lines.size();
    while (at > 1 && lineText(c.lines[at - 1]).trimmed().isEmpty()) --at;
    return at;
}

// Whether a key's value (or a line without a key: its folded key empty and
// the trimmed line as the value) differs from the file as read.
using KeepChanged = std::function<bool(const QString& foldedKey, const QString& value)>;

// Merges the writer's lines into one copy of their section: the owned keys
// take the writer's values (every line of such a key, so a repeated key
// keeps telling the same value) or go when the writer no longer makes them;
// new keys and lines stand after the writer's previous line; every other
// line stays as it stood. With `changed`, only the writer's changes since
// the read go in: a key it did not change is left as each copy has it
// (neither rewritten nor added to a copy that lacks it); a changed key is
// rewritten only on the lines that held the value as read (a line that
// told another value, a repeat the reader did not take, stays as it stood);
// and only the keys `owns` names are the writer's (no table rows by their
// name).
void mergeChunk(KeepChunk& c, const QStringList& made, const std::function<bool(const QString&)>& owns,
                const KeepChanged& changed = {}, bool addMissing = true) {
    QHash<QString, QString> value;  // folded key -> the writer's line
    // The rows of a table the writer makes: a row past its count now (left
    // by a longer table) is the writer's too, and would read back as damage.
    QSet<QString> stems;
    QSet<QString> keyless;  // the writer's lines without a key, trimmed
    for (const QString& l : made) {
        const QString k = keyOfLine(l);
        if (k.isEmpty()) keyless.insert(l.trimmed());
        if (k.isEmpty() || value.contains(k)) continue;
        value.insert(k, l);
        if (!changed && keyStem(k) != k) stems.insert(keyStem(k));
    }
    // Whether a line differs from the file as read.
    const auto isChange = [&changed](const QString& k, const QString& l) {
        return !changed || changed(k, k.isEmpty() ? l.trimmed() : valueOfLine(l));
    };
    // Lines of owned keys the writer no longer makes go; the others change
    // only when their value does.
    QHash<QString, qsizetype> firstAt;
    for (qsizetype i = 1; i < c.lines.size();) {
        const QString text = lineText(c.lines[i]);
        const QString k = keyOfLine(text);
        const bool mine = !k.isEmpty() && (value.contains(k) || stems.contains(keyStem(k)) || owns(k));
        if (!mine) {
            // A line without a key that the read gave (a list kept in a
            // section) and the writer dropped goes; a comment stays.
            const QString t = text.trimmed();
            if (changed && k.isEmpty() && !t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !keyless.contains(t) &&
                !isChange({}, t)) {
                c.lines.removeAt(i);
                c.edited = true;
                continue;
            }
            ++i;
            continue;
        }
        const auto it = value.constFind(k);
        if (it == value.constEnd()) {
            c.lines.removeAt(i);
            c.edited = true;
            continue;
        }
        if (valueOfLine(text) != valueOfLine(*it) && isChange(k, *it) && !(changed && isChange(k, text))) {
            c.lines[i] = KeepLine{{}, *it, true};
            c.edited = true;
        }
        if (!firstAt.contains(k)) firstAt.insert(k, i);
        ++i;
    }
    // Lines the copy lacks, in the writer's order: after the writer's
    // previous line, or after the section's last line that is not blank.
    qsizetype pos = -1;
    QSet<QString> placed;
    for (const QString& l : made) {
        const QString k = keyOfLine(l);
        qsizetype at = -1;
        if (!k.isEmpty()) {
            if (placed.contains(k)) continue;
            placed.insert(k);
            at = firstAt.value(k, -1);
        } else {
            for (qsizetype i = 1; i < c.lines.size() && at < 0; ++i)
                if (lineText(c.lines[i]).trimmed() == l.trimmed()) at = i;
        }
        if (at >= 0) {
            pos = at + 1;
            continue;
        }
        if (!addMissing || !isChange(k, l)) continue;
        if (pos < 0) pos = afterLastText(c);
        c.lines.insert(pos, KeepLine{{}, k.isEmpty() ? l : value.value(k), true});
        for (auto it = firstAt.begin(); it != firstAt.end(); ++it)
            if (*it >= pos) ++*it;
        ++pos;
        c.edited = true;
    }
}

// The keys and values of one copy of a section, in its order.
QList<std::pair<QString, QString>> keysOf(const KeepChunk& c) {
    QList<std::pair<QString, QString>> out;
    for (qsizetype i = 1; i < c.lines.size(); ++i) {
        const QString text = lineText(c.lines[i]);
        if (const QString k = keyOfLine(text); !k.isEmpty()) out.append({k, valueOfLine(text)});
    }
    return out;
}

// A section to erase: its owned keys go, and the section with them when
// nothing but blank lines and comments would stay. The comments inside a
// section, after its header, are its own: left alone under the header they
// would read back as a section without keys. A key the writer does not own
// keeps the section, its comments with it.
void eraseFromChunk(KeepChunk& c, const std::function<bool(const QString&)>& owns, const KeepChanged& changed) {
    const auto content = [](const KeepLine& l) {
        const QString t = lineText(l).trimmed();
        return !t.isEmpty() && !t.startsWith(QLatin1Char(';'));
    };
    // Comments after the section's last key standing right above the next
    // header are that section's note ("; -- May day --"), not this one's.
    QList<KeepLine> leading;
    for (qsizetype i = c.lines.size() - 1; i >= 1; --i) {
        if (content(c.lines[i])) {
            leading = c.lines.mid(i + 1);
            break;
        }
    }
    // Only the comments right above the next header are its note; a blank
    // line parts them from this section's own.
    for (qsizetype i = leading.size() - 1; i >= 0; --i)
        if (lineText(leading[i]).trimmed().isEmpty()) {
            leading = leading.mid(i + 1);
            break;
        }
    mergeChunk(c, {}, owns, changed);
    bool rest = false;
    for (qsizetype i = 1; i < c.lines.size() && !rest; ++i) rest = content(c.lines[i]);
    if (!rest) {
        c.lines = leading;
        c.edited = true;
    }
}

// The change test of one section (none without one).
KeepChanged changedIn(const KeptIniLineChanged& changed, const QString& section) {
    if (!changed) return {};
    return [&changed, section](const QString& key, const QString& value) { return changed(section, key, value); };
}

QByteArray joinChunks(const QList<KeepChunk>& chunks, const QByteArray& end) {
    QByteArray out;
    for (const KeepChunk& c : chunks) {
        if (!c.edited) {
            out.append(c.raw);
            continue;
        }
        // An edited part ends its every line, the last line of a cut file
        // too; a line keeps its own end, a changed or new one takes the file's.
        for (const KeepLine& l : c.lines) {
            out.append(l.made ? toCp1251(l.text) : l.bytes);
            out.append(l.made || l.eol.isEmpty() ? end : l.eol);
        }
    }
    return out;
}

// A section the file lacks, made anew at its end (a cut last line ended first).
void appendSection(QList<KeepChunk>& chunks, const QString& s, const QStringList& lines, bool cut) {
    if (cut) chunks.last().edited = true;
    KeepChunk c;
    c.section = true;
    c.folded = folded(s);
    c.edited = true;
    c.lines.append(KeepLine{{}, QLatin1Char('[') + s + QLatin1Char(']'), true});
    for (const QString& l : lines) c.lines.append(KeepLine{{}, l, true});
    chunks.append(std::move(c));
}

}  // namespace

QByteArray renameIniSections(const QByteArray& bytes, const QList<std::pair<QString, QString>>& renames,
                             const QStringList& drop) {
    if (renames.isEmpty() && drop.isEmpty()) return bytes;
    QList<KeepChunk> chunks = splitChunks(bytes);
    for (qsizetype i = 0; i < chunks.size();) {
        KeepChunk& c = chunks[i];
        if (c.section && containsFolded(drop, c.folded)) {
            chunks.removeAt(i);
            continue;
        }
        ++i;
        if (!c.section) continue;
        for (const auto& [from, to] : renames) {
            if (folded(from) != c.folded) continue;
            // The header's name alone changes: what stands before "[" and
            // after "]" stays.
            const QString header = lineText(c.lines.first());
            const qsizetype open = header.indexOf(QLatin1Char('['));
            const qsizetype close = header.indexOf(QLatin1Char(']'), open);
            const QString rest = close < 0 ? QString() : header.mid(close + 1);
            c.lines.first().text = header.left(open + 1) + to + QLatin1Char(']') + rest;
            c.lines.first().made = true;
            c.folded = folded(to);
            c.edited = true;
            break;
        }
    }
    return joinChunks(chunks, lineEndOf(bytes));
}

bool mergeIniKeeping(const QByteArray& bytes, const IniFile& made, const QStringList& erase,
                     const KeptIniKeyOwner& owns, QByteArray& out, QString& error, const KeptIniLineChanged& changed) {
    error.clear();
    QList<KeepChunk> chunks = splitChunks(bytes);
    const QByteArray end = lineEndOf(bytes);
    // The last line of a cut file ends before anything is added after it.
    const bool cut = !bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r');
    // A section made anew goes at the end (a renamed one keeps its place
    // by its header: renameIniSections).
    for (const QString& s : erase) {
        if (containsFolded(made.sections(), s)) continue;
        const auto ownsHere = [&owns, &s](const QString& key) { return !owns || owns(s, key); };
        const KeepChanged changedHere = changedIn(changed, s);
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            KeepChunk& c = chunks[i];
            if (!c.section || c.folded != folded(s)) continue;
            eraseFromChunk(c, ownsHere, changedHere);
        }
    }
    for (const QString& s : made.sections()) {
        if (!IniFile::validSectionName(s)) {
            error = QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(s);
            return false;
        }
        const QStringList lines = made.readSectionRaw(s);
        const auto ownsHere = [&owns, &s](const QString& key) { return owns && owns(s, key); };
        const KeepChanged changedHere = changedIn(changed, s);
        bool found = false;
        // Every copy of the section: a reader takes identical copies, and
        // copies left apart would read back as damage. With `changed`, a
        // copy that differed from the first as read (damage a reader names)
        // gets no key it lacks.
        QList<std::pair<QString, QString>> first;
        for (KeepChunk& c : chunks)
            if (c.section && c.folded == folded(s)) {
                const QList<std::pair<QString, QString>> keys = keysOf(c);
                if (!found) first = keys;
                mergeChunk(c, lines, ownsHere, changedHere, !changed || keys == first);
                found = true;
            }
        if (!found) appendSection(chunks, s, lines, cut);
    }
    out = joinChunks(chunks, end);
    return true;
}

bool writeIniKeeping(const QString& path, const IniFile& made, const QStringList& erase, const KeptIniKeyOwner& owns,
                     QString& error, const KeptIniLineChanged& changed) {
    QByteArray bytes;
    const ReadOutcome read = readUserFile(path, bytes, &error);
    if (read == ReadOutcome::Refused) {
        // Nothing to write leaves alone what could not be read.
        if (made.sections().isEmpty()) {
            error.clear();
            return true;
        }
        error = QStringLiteral(u"Файл %1 не был прочитан и не перезаписывается").arg(path) +
                (error.isEmpty() ? QString() : QStringLiteral(u": ") + error);
        return false;
    }
    QByteArray out;
    if (!mergeIniKeeping(bytes, made, erase, owns, out, error, changed)) return false;
    // Nothing to change: the file is left alone, even one this program
    // would not write over (another encoding).
    if (read == ReadOutcome::Read && out == bytes) return true;
    if (read == ReadOutcome::Read) {
        const QString foreign = foreignTextEncoding(bytes);
        if (!foreign.isEmpty()) {
            error = foreignEncodingMessage(path, foreign) + QStringLiteral(u" Файл не перезаписан.");
            return false;
        }
    }
    const FileStamp stamp = read == ReadOutcome::Read ? FileStamp::ofBytes(bytes) : FileStamp::absent();
    return writeFileAtomic(path, out, &error, &stamp);
}

QList<std::pair<int, QString>> iniStrayLinesBeforeFirstSection(const QString& path) {
    const IniFile ini(path);
    return ini.unreadable() ? QList<std::pair<int, QString>>() : ini.preambleLines();
}

bool removeIniStrayLinesBeforeFirstSection(const QString& path, QString& error) {
    QByteArray bytes;
    const ReadOutcome read = readUserFile(path, bytes, &error);
    if (read == ReadOutcome::Absent) return true;
    if (read == ReadOutcome::Refused) return false;
    error.clear();
    if (const QString foreign = foreignTextEncoding(bytes); !foreign.isEmpty()) {
        error = foreignEncodingMessage(path, foreign) + QStringLiteral(u" Файл не перезаписан.");
        return false;
    }
    QList<KeepChunk> chunks = splitChunks(bytes);
    KeepChunk& pre = chunks.first();
    for (qsizetype i = 0; i < pre.lines.size();) {
        const QString t = lineText(pre.lines[i]).trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) {
            ++i;
            continue;
        }
        pre.lines.removeAt(i);
        pre.edited = true;
    }
    if (!pre.edited) return true;
    // The part before the first header ends its lines as the file does.
    const QByteArray out = joinChunks(chunks, lineEndOf(bytes));
    const FileStamp stamp = FileStamp::ofBytes(bytes);
    return writeFileAtomic(path, out, &error, &stamp);
}

bool saveKeptIni(const QString& kind, const QString& path, const QStringList& owned, const KeptIniWrite& write,
                 QString& error, const std::function<bool(const QString&)>& alsoOwned) {
    IniFile fresh;
    write(fresh);
    const auto rec = records().find(kind);
    // A new file elsewhere (a recovery file) is the file read with the
    // user's changes: putting it in place of that file loses no line of it.
    QByteArray source;
    const bool copy = rec != records().end() && !rec->path.isEmpty() && rec->path != path &&
                      !QFileInfo::exists(path) && readUserFile(rec->path, source) == ReadOutcome::Read &&
                      foreignTextEncoding(source).isEmpty();
    const IniFile ini = copy ? IniFile::fromBytes(source) : IniFile(path);
    QStringList mine = owned;
    if (alsoOwned)
        for (const QString& s : ini.sections())
            if (alsoOwned(s) && !containsFolded(mine, s)) mine << s;
    const QStringList made = fresh.sections();

    const bool known = copy || (rec != records().end() && rec->path == path);
    // The sections written (with their lines) and erased, to note after the write.
    IniFile toWrite;
    QList<std::pair<QString, QStringList>> written;
    QStringList erased;
    if (!known) {
        // A file never read: the editor's sections as it has them.
        for (const QString& s : mine)
            if (!containsFolded(made, s) && ini.sectionExists(s)) erased << s;
        for (const QString& s : made) toWrite.writeSectionRaw(s, fresh.readSectionRaw(s));
    } else {
        const QStringList unloaded = unloadedOf(kind, *rec);
        QStringList candidates = made;
        for (auto it = rec->asLoaded.cbegin(); it != rec->asLoaded.cend(); ++it)
            if (!containsFolded(candidates, it.key())) candidates << rec->names.value(it.key(), it.key());
        for (const QString& f : std::as_const(rec->replaced))
            if (!containsFolded(candidates, f)) candidates << rec->names.value(f, f);
        QStringList blocked;
        for (const QString& s : candidates) {
            const QString f = folded(s);
            const bool now = containsFolded(made, s);
            const bool then = rec->asLoaded.contains(f);
            const QStringList lines = now ? fresh.readSectionRaw(s) : QStringList();
            const bool same = now == then && (!now || lines == rec->asLoaded.value(f));
            if (same && !rec->replaced.contains(f)) continue;  // the user's file keeps its bytes
            // A copy keeps the user's change to a section not loaded: the
            // file itself is not touched.
            if (containsFolded(unloaded, s) && !copy) {
                blocked << s;
                continue;
            }
            if (now) {
                toWrite.writeSectionRaw(s, lines);
                written.append({s, lines});
            } else if (containsFolded(mine, s)) {
                erased << s;
            }
        }
        if (!blocked.isEmpty()) {
            error = keptIniRefusalText(path, blocked);
            return false;
        }
    }
    // The keys the editor owns in a section: those it wrote after the read
    // and those it writes now; a section replaced whole (its read failed)
    // owns every key the writer makes.
    QHash<QString, QSet<QString>> ownedKeys;
    if (known)
        for (auto it = rec->asLoaded.cbegin(); it != rec->asLoaded.cend(); ++it)
            for (const QString& l : *it)
                if (const QString k = keyOfLine(l); !k.isEmpty()) {
                    ownedKeys[it.key()].insert(k);
                    if (keyStem(k) != k) ownedKeys[it.key()].insert(keyStem(k));
                }
    const KeptIniKeyOwner owns = [&ownedKeys, &erased](const QString& section, const QString& key) {
        const auto it = ownedKeys.constFind(folded(section));
        if (it != ownedKeys.constEnd()) return it->contains(key) || it->contains(keyStem(key));
        // A section the editor no longer makes goes with all its keys;
        // elsewhere only the keys it writes now are known to be its own.
        return containsFolded(erased, section);
    };
    if (copy) {
        QByteArray out;
        if (!mergeIniKeeping(source, toWrite, erased, owns, out, error)) return false;
        const FileStamp absent = FileStamp::absent();
        return writeFileAtomic(path, out, &error, &absent);
    }
    if (!writeIniKeeping(path, toWrite, erased, owns, error)) return false;
    // The sections written are the file's now.
    const auto after = records().find(kind);
    if (known && after != records().end() && after->path == path) {
        const auto forget = [&after](const QString& s) {
            after->replaced.remove(folded(s));
            after->damaged.removeIf([&s](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
            after->notReached.removeIf([&s](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
        };
        for (const auto& [section, lines] : std::as_const(written)) {
            // A named copy: clang 14 refuses a lambda capturing a structured binding.
            const QString s = section;
            after->asLoaded.insert(folded(s), lines);
            after->names.insert(folded(s), s);
            forget(s);
        }
        for (const QString& s : std::as_const(erased)) {
            after->asLoaded.remove(folded(s));
            forget(s);
        }
    }
    return true;
}

namespace {

bool commentOrBlank(const KeepLine& l) {
    const QString t = lineText(l).trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';'));
}

// One copy of a section replaced whole by the writer's lines (none: the
// section goes, but for its comments): every key and stray line of it goes,
// its comments and blank lines stay where they stand. The writer's lines go
// in their order, each key's line where the copy held that key (so a comment
// above a key stays above it), the rest after the copy's last key (or after
// the comments right under its header, when it held none).
void replaceChunkWhole(KeepChunk& c, const QStringList& made) {
    QHash<QString, qsizetype> madeAt;  // folded key -> its line in `made`
    for (qsizetype i = 0; i < made.size(); ++i)
        if (const QString k = keyOfLine(made[i]); !k.isEmpty() && !madeAt.contains(k)) madeAt.insert(k, i);
    QList<KeepLine> out;
    out << c.lines.first();
    qsizetype next = 0;  // the writer's next line not yet placed
    const auto placeTo = [&](qsizetype last) {
        for (; next <= last; ++next) out << KeepLine{{}, made[next], true};
    };
    // The blank lines that part the copy from the next section stay last.
    qsizetype tail = c.lines.size();
    while (tail > 1 && lineText(c.lines[tail - 1]).trimmed().isEmpty()) --tail;
    qsizetype restAt = -1;  // where the writer's lines not placed at a key go
    qsizetype i = 1;
    for (; i < tail && commentOrBlank(c.lines[i]) && !lineText(c.lines[i]).trimmed().isEmpty(); ++i)
        out << c.lines[i];
    restAt = out.size();
    for (; i < tail; ++i) {
        if (commentOrBlank(c.lines[i])) {
            out << c.lines[i];
            continue;
        }
        const QString k = keyOfLine(lineText(c.lines[i]));
        if (const auto it = madeAt.constFind(k); !k.isEmpty() && it != madeAt.constEnd() && *it >= next) placeTo(*it);
        restAt = out.size();
    }
    QList<KeepLine> rest;
    for (; next < made.size(); ++next) rest << KeepLine{{}, made[next], true};
    for (qsizetype r = 0; r < rest.size(); ++r) out.insert(restAt + r, rest[r]);
    for (i = tail; i < c.lines.size(); ++i) out << c.lines[i];
    const bool anyComment = std::any_of(out.begin() + 1, out.end(), [](const KeepLine& l) {
        return !l.made && !lineText(l).trimmed().isEmpty();
    });
    if (made.isEmpty() && !anyComment) {
        // Nothing of it stays: the blank lines that parted it from the next go too.
        c.lines.clear();
    } else {
        c.lines = out;
    }
    c.edited = true;
}

// The file's lines of a section, every copy, trimmed (no blanks, no comments).
QStringList fileLinesOf(const QList<KeepChunk>& chunks, const QString& section) {
    QStringList out;
    for (const KeepChunk& c : chunks)
        if (c.section && c.folded == folded(section))
            for (qsizetype i = 1; i < c.lines.size(); ++i)
                if (!commentOrBlank(c.lines[i])) out << lineText(c.lines[i]).trimmed();
    return out;
}

// The lines of `lost` the read took as sound: a key=value line whose key the
// read did not name damaged (a damage named on the whole section, a stray
// line or a second copy, names no line of it), that the
// editor does not write again with the same value. The editor could not read
// them (a count before them was damaged) or holds other values for them: the
// replacement would write over data, so it refuses the section.
QStringList soundLinesLost(const QString& kind, const QString& section, const QStringList& lost,
                           const QStringList& added) {
    QStringList out;
    const auto rec = records().constFind(kind);
    const QString f = folded(section);
    const QSet<QString> damaged = rec == records().constEnd() ? QSet<QString>() : rec->damagedKeys.value(f);
    QHash<QString, QStringList> written;
    for (const QString& l : added)
        if (const QString k = keyOfLine(l); !k.isEmpty()) written[k] << valueOfLine(l);
    for (const QString& l : lost) {
        const QString k = keyOfLine(l);
        // A line that is no key=value is read by no one: stray, it may go.
        if (k.isEmpty() || damaged.contains(k)) continue;
        if (written.value(k).contains(valueOfLine(l))) continue;
        out << l;
    }
    return out;
}

// The lines of `added` whose key no key=value line of the section in the
// file has: a row or a value the file does not hold. The editor could only
// make it up (a zero, a blank name) — a replacement never writes it; the
// value missing stays damage the user mends in the file.
QStringList linesTheFileLacks(const QList<KeepChunk>& chunks, const QString& section, const QStringList& added) {
    QSet<QString> keys;
    for (const QString& l : fileLinesOf(chunks, section))
        if (const QString k = keyOfLine(l); !k.isEmpty()) keys.insert(k);
    QStringList out;
    for (const QString& l : added)
        if (const QString k = keyOfLine(l); !k.isEmpty() && !keys.contains(k)) out << l;
    return out;
}

}  // namespace

std::vector<KeptIniReplacement> keptIniReplacementPreview(const QString& kind, const QStringList& sections,
                                                          const KeptIniWrite& write) {
    std::vector<KeptIniReplacement> out;
    QByteArray bytes;
    const QString path = keptIniPath(kind);
    if (!path.isEmpty()) readUserFile(path, bytes);
    const QList<KeepChunk> chunks = splitChunks(bytes);
    IniFile fresh;
    write(fresh);
    for (const QString& s : sections) {
        KeptIniReplacement r;
        r.section = s;
        QStringList file = fileLinesOf(chunks, s);
        const QStringList made = fresh.readSectionRaw(s);
        for (const QString& l : made) {
            const qsizetype at = file.indexOf(l.trimmed());
            if (at >= 0) {
                file.removeAt(at);
                ++r.same;
            } else {
                r.added << l;
            }
        }
        r.lost = file;
        r.sound = soundLinesLost(kind, s, r.lost, r.added);
        r.invented = linesTheFileLacks(chunks, s, r.added);
        out.push_back(std::move(r));
    }
    return out;
}

QByteArray replaceIniSectionsWhole(const QByteArray& bytes, const IniFile& made, const QStringList& sections) {
    QList<KeepChunk> chunks = splitChunks(bytes);
    const bool cut = !bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r');
    for (const QString& s : sections) {
        const QStringList lines = made.readSectionRaw(s);
        bool found = false;
        for (qsizetype i = 0; i < chunks.size();) {
            KeepChunk& c = chunks[i];
            if (!c.section || c.folded != folded(s)) {
                ++i;
                continue;
            }
            if (found) {
                // A further copy: the section is one now.
                chunks.removeAt(i);
                continue;
            }
            found = true;
            replaceChunkWhole(c, lines);
            ++i;
        }
        if (!found && !lines.isEmpty()) appendSection(chunks, s, lines, cut);
    }
    return joinChunks(chunks, lineEndOf(bytes));
}

bool replaceKeptIniSectionsWhole(const QString& kind, const QStringList& sections, const KeptIniWrite& write,
                                 QString& error) {
    error.clear();
    const auto rec = records().find(kind);
    if (rec == records().end() || rec->path.isEmpty()) {
        error = QStringLiteral(u"файл не был прочитан");
        return false;
    }
    const QString path = rec->path;
    QByteArray bytes;
    const ReadOutcome read = readUserFile(path, bytes, &error);
    if (read == ReadOutcome::Refused) return false;
    if (read == ReadOutcome::Read) {
        if (const QString foreign = foreignTextEncoding(bytes); !foreign.isEmpty()) {
            error = foreignEncodingMessage(path, foreign) + QStringLiteral(u" Файл не перезаписан.");
            return false;
        }
    }
    error.clear();
    IniFile fresh;
    write(fresh);
    for (const QString& s : sections)
        if (!IniFile::validSectionName(s)) {
            error = QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(s);
            return false;
        }
    // Never over a sound line the editor could not read or holds otherwise.
    for (const KeptIniReplacement& r : keptIniReplacementPreview(kind, sections, write))
        if (!r.sound.isEmpty() || !r.invented.isEmpty()) {
            error = keptIniSoundLinesText(r);
            return false;
        }
    QByteArray out = replaceIniSectionsWhole(bytes, fresh, sections);
    // The sections whose written form derives from a replaced one take the
    // editor's changes of their keys (a row count), the rest of them kept.
    const QStringList derived = derivedFrom(kind, sections);
    if (!derived.isEmpty()) {
        IniFile made;
        for (const QString& s : derived)
            if (fresh.sectionExists(s)) made.writeSectionRaw(s, fresh.readSectionRaw(s));
        QHash<QString, QSet<QString>> ownedKeys;
        for (const QString& s : derived)
            for (const QString& l : rec->asLoaded.value(folded(s)))
                if (const QString k = keyOfLine(l); !k.isEmpty()) ownedKeys[folded(s)].insert(k);
        const KeptIniKeyOwner owns = [&ownedKeys](const QString& section, const QString& key) {
            return ownedKeys.value(folded(section)).contains(key);
        };
        QByteArray merged;
        if (!mergeIniKeeping(out, made, {}, owns, merged, error)) return false;
        out = merged;
    }
    if (read != ReadOutcome::Read || out != bytes) {
        const FileStamp stamp = read == ReadOutcome::Read ? FileStamp::ofBytes(bytes) : FileStamp::absent();
        if (!writeFileAtomic(path, out, &error, &stamp)) return false;
    }
    // What was written is the file's now, loaded.
    const auto after = records().find(kind);
    if (after == records().end()) return true;
    for (const QString& s : sections + derived) {
        const QString f = folded(s);
        if (fresh.sectionExists(s)) {
            after->asLoaded.insert(f, fresh.readSectionRaw(s));
            after->names.insert(f, s);
        } else {
            after->asLoaded.remove(f);
        }
        after->replaced.remove(f);
        after->damaged.removeIf([&s](const QString& d) { return d.compare(s, Qt::CaseInsensitive) == 0; });
    }
    if (after->damaged.isEmpty() && after->notReached.isEmpty()) after->why.clear();
    return true;
}

}  // namespace movra
