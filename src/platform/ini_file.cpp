#include "platform/ini_file.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include "platform/cp1251.h"
#include "platform/file_access.h"

#include "platform/delphi_numerics.h"
#include "platform/file_guard.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {
namespace {

bool sameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

bool isIgnorable(QStringView trimmed) { return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')); }

// The code points of a name as QString::toCaseFolded folds them (one code
// point to one: the folding has no expansions), without making the text.
class FoldedCodes {
public:
    explicit FoldedCodes(QStringView s) : s_(s) {}
    bool next(char32_t& c) {
        if (i_ >= s_.size()) return false;
        const char16_t u = s_[i_++].unicode();
        if (u < 0x80) {
            c = u >= u'A' && u <= u'Z' ? char32_t(u + 32) : char32_t(u);
            return true;
        }
        c = u;
        if (QChar::isHighSurrogate(u) && i_ < s_.size() && QChar::isLowSurrogate(s_[i_].unicode()))
            c = QChar::surrogateToUcs4(u, s_[i_++].unicode());
        c = QChar::toCaseFolded(c);
        return true;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

// Names that sameName takes as equal have the same hash. Seeded per run like
// Qt's own hashes, so that no file can be made whose keys all share a slot.
std::uint32_t foldedHash(QStringView name) {
    static const std::uint64_t seed = QHashSeed::globalSeed();
    std::uint64_t h = 14695981039346656037ull ^ seed;  // FNV-1a over the folded code points
    FoldedCodes codes(name);
    for (char32_t c; codes.next(c);) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Mixed, so that names that differ in one digit do not fill runs of
    // neighbouring slots.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

// sameName on views, without making text.
bool sameFolded(QStringView a, QStringView b) {
    if (a == b) return true;
    FoldedCodes x(a), y(b);
    for (;;) {
        char32_t c = 0, d = 0;
        const bool more = x.next(c);
        if (more != y.next(d)) return false;
        if (!more) return true;
        if (c != d) return false;
    }
}

// The key of a "key=value" line as parseKeyLine finds it, on a view; empty
// for any other line.
QStringView keyOf(QStringView line) {
    const QStringView t = line.trimmed();
    if (isIgnorable(t)) return {};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return {};
    return t.left(eq).trimmed();
}

// The value of a key line as parseKeyLine gives it, on a view.
QStringView valueOf(QStringView line) {
    const QStringView t = line.trimmed();
    QStringView v = t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// "[name]" (text after "]" is ignored); false for any other line.
bool parseHeader(const QString& line, QString& name) {
    const QStringView t = QStringView(line).trimmed();
    if (!t.startsWith(QLatin1Char('['))) return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
    return true;
}

// "key=value" with both sides trimmed; a value enclosed in a pair of single or
// double quotes loses them, as the Windows profile functions return it.
bool parseKeyLine(const QString& line, QString& key, QString* value = nullptr) {
    const QStringView k = keyOf(line);
    if (k.isEmpty()) return false;
    key = k.toString();
    if (value) *value = valueOf(line).toString();
    return true;
}

bool hasLineBreak(const QString& s) { return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')); }

// A value or raw line must stay one line in the file.
QString oneLine(const QString& s) {
    if (!s.contains(QLatin1Char('\r')) && !s.contains(QLatin1Char('\n'))) return s;
    QString out = s;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Index just after the last line that is not blank (new keys go there, so the blank
// lines that separate a section from the next one stay at its end).
qsizetype insertionPoint(const QStringList& lines) {
    qsizetype i = lines.size();
    while (i > 0 && lines[i - 1].trimmed().isEmpty()) --i;
    return i;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    if (path.isEmpty()) return;
    QByteArray bytes;
    switch (readUserFile(path, bytes, &error_)) {
    case ReadOutcome::Absent:
        // A file another program creates before the save is not replaced unasked.
        read_ = FileStamp::absent();
        return;
    case ReadOutcome::Refused:
        // A link, a FIFO, a folder or an unreadable file: read as empty, never saved over.
        existed_ = true;
        readFailed_ = true;
        readError_ = error_;
        return;
    case ReadOutcome::Read: break;
    }
    existed_ = true;
    foreign_ = foreignTextEncoding(bytes);
    // A lone CR at the end of a CR LF file is a line break cut in half too.
    cutMidLine_ = !bytes.isEmpty() && !bytes.endsWith('\n') && !(bytes.endsWith('\r') && !bytes.contains('\n'));
    read_ = FileStamp::ofBytes(bytes);
    IniFile parsed = fromBytes(bytes, path);
    preamble_ = std::move(parsed.preamble_);
    sections_ = std::move(parsed.sections_);
    index_ = std::move(parsed.index_);
}

namespace {

// Calls take(line) for each line as splitTextLines splits them (CR LF, LF
// or CR; a last line without a break counts when it is not empty).
template <class Take>
void forEachLine(const QByteArray& bytes, const Take& take) {
    const char* const data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        take(QByteArrayView(data + start, i - start));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) take(QByteArrayView(data + start, n - start));
}

// Whether the CP1251 line, trimmed as a QString is, starts with "[": the
// bytes that decode to blanks are TAB, VT, FF, space and NBSP.
bool looksLikeHeader(QByteArrayView line) {
    for (const char c : line) {
        if (c == '\t' || c == '\v' || c == '\f' || c == ' ' || c == '\xA0') continue;
        return c == '[';
    }
    return false;
}

}  // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes, const QString& path) {
    IniFile ini;
    ini.path_ = path;
    // The lines before the first header and under each header, counted
    // first, so that each section's list is made at its size once: a list
    // of millions of lines grown step by step is copied over and over.
    std::vector<qsizetype> counts{0};
    forEachLine(bytes, [&](QByteArrayView line) {
        if (looksLikeHeader(line)) counts.push_back(0);
        else ++counts.back();
    });
    std::size_t part = 0;
    const auto expected = [&] { return part < counts.size() ? counts[part] : 0; };
    ini.preamble_.reserve(expected());
    Section* current = nullptr;
    // Each line decoded straight into its section: no list of the whole
    // file's lines is made on the way.
    forEachLine(bytes, [&](QByteArrayView bytesOfLine) {
        QString line = fromCp1251(bytesOfLine);
        QString name;
        if (parseHeader(line, name)) {
            ++part;
            QStringList lines;
            lines.reserve(expected());
            ini.addSection(Section{name, std::move(line), std::move(lines)});
            current = &ini.sections_.back();
        } else if (current) {
            current->lines.append(std::move(line));
        } else {
            ini.preamble_.append(std::move(line));
        }
    });
    return ini;
}

QByteArray IniFile::toBytes() const {
    QStringList all = preamble_;
    for (const Section& s : sections_) {
        all.append(s.header);
        all.append(s.lines);
    }
    return joinTextLines(all, TextEncoding::Cp1251);
}

void IniFile::FoldedIndex::clear() {
    slots_.clear();
    shift_ = 32;
    count_ = 0;
}

void IniFile::FoldedIndex::reserve(qsizetype count) {
    // At most half the slots used: a probe stays short.
    int bits = 4;
    while ((std::size_t(1) << bits) < std::size_t(count) * 2) ++bits;
    if ((std::size_t(1) << bits) <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::size_t(1) << bits, Slot{});
    shift_ = 32 - bits;
    count_ = 0;
    for (const Slot& s : old)
        if (s.pos >= 0) insertNew(s.hash, s.pos);
}

void IniFile::FoldedIndex::insertNew(std::uint32_t hash, qsizetype pos) {
    if (std::size_t(count_ + 1) * 2 > slots_.size()) reserve(std::max<qsizetype>(count_ + 1, qsizetype(slots_.size())));
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = home(hash);
    while (slots_[i].pos >= 0) i = (i + 1) & mask;
    // The positions are line and section numbers: far below 2^31.
    slots_[i] = Slot{hash, static_cast<std::int32_t>(pos)};
    ++count_;
}

template <class NameAt>
qsizetype IniFile::FoldedIndex::find(QStringView name, std::uint32_t hash, const NameAt& nameAt) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.pos < 0) return -1;
        if (s.hash == hash && sameFolded(nameAt(s.pos), name)) return s.pos;
    }
}

template <class NameAt>
bool IniFile::FoldedIndex::insert(QStringView name, std::uint32_t hash, qsizetype pos, const NameAt& nameAt) {
    if (find(name, hash, nameAt) >= 0) return false;
    insertNew(hash, pos);
    return true;
}

IniFile::Section* IniFile::find(const QString& section) {
    return const_cast<Section*>(std::as_const(*this).find(section));
}

const IniFile::Section* IniFile::find(const QString& section) const {
    const qsizetype at = index_.find(section, foldedHash(section),
                                     [&](qsizetype i) { return QStringView(sections_[std::size_t(i)].name); });
    return at < 0 ? nullptr : &sections_[std::size_t(at)];
}

void IniFile::addSection(Section s) {
    sections_.push_back(std::move(s));
    const QString& name = sections_.back().name;
    index_.insert(name, foldedHash(name), qsizetype(sections_.size() - 1),
                  [&](qsizetype i) { return QStringView(sections_[std::size_t(i)].name); });
}

void IniFile::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        index_.insert(sections_[i].name, foldedHash(sections_[i].name), qsizetype(i),
                      [&](qsizetype k) { return QStringView(sections_[std::size_t(k)].name); });
}

namespace {

struct HashedLine {
    std::uint32_t hash;
    std::int32_t line;
};

// Sorts by hash, keeping the order of lines with equal hashes: three passes
// of 11 bits, each reading the list front to back and writing to 2048
// running places, so millions of keys sort without a cache miss each.
void sortByHash(std::vector<HashedLine>& items) {
    std::vector<HashedLine> other(items.size());
    for (int shift = 0; shift < 32; shift += 11) {
        std::vector<std::size_t> place(2049, 0);
        for (const HashedLine& h : items) ++place[((h.hash >> shift) & 2047) + 1];
        for (std::size_t b = 1; b < place.size(); ++b) place[b] += place[b - 1];
        for (const HashedLine& h : items) other[place[(h.hash >> shift) & 2047]++] = h;
        items.swap(other);
    }
}

}  // namespace

void IniFile::indexKeys(const Section& s) {
    const auto keyAt = [&](qsizetype i) { return keyOf(s.lines[i]); };
    // Each key's hash, with its line; then sorted by hash, so that equal keys
    // stand together (in line order) and the index fills front to back. A
    // look-up in file order then never waits on memory far away, however
    // large the section.
    std::vector<HashedLine> items;
    items.reserve(std::size_t(s.lines.size()));
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const QStringView k = keyAt(i);
        if (!k.isEmpty()) items.push_back(HashedLine{foldedHash(k), static_cast<std::int32_t>(i)});
    }
    sortByHash(items);
    s.firstKey.assign(std::size_t(s.lines.size()), false);
    s.keys.clear();
    s.keys.reserve(qsizetype(items.size()));
    std::vector<std::int32_t> distinct;  // of a run of equal hashes
    for (std::size_t a = 0, b = 0; a < items.size(); a = b) {
        b = a + 1;
        while (b < items.size() && items[b].hash == items[a].hash) ++b;
        // The first line of each key of the run wins; its repetitions are
        // compared with the run's distinct keys only, so a file of one key
        // repeated costs no square.
        distinct.clear();
        for (std::size_t x = a; x < b; ++x) {
            if (b - a > 1) {
                const QStringView k = keyAt(items[x].line);
                if (std::any_of(distinct.begin(), distinct.end(),
                                [&](std::int32_t line) { return sameFolded(keyAt(line), k); }))
                    continue;
                distinct.push_back(items[x].line);
            }
            s.firstKey[std::size_t(items[x].line)] = true;
            s.keys.insertNew(items[x].hash, items[x].line);
        }
    }
    s.lastFound = 0;
    s.keysIndexed = true;
}

qsizetype IniFile::keyLine(const Section& s, QStringView key) {
    if (!s.keysIndexed) indexKeys(s);
    const QStringView k = key.trimmed();
    // The key found last and the two lines after it first: a reader that
    // asks again, or for the next key or the one after, finds it there.
    const qsizetype end = std::min(s.lastFound + 3, s.lines.size());
    for (qsizetype i = s.lastFound; i < end; ++i)
        if (s.firstKey[std::size_t(i)] && sameFolded(keyOf(s.lines[i]), k)) return s.lastFound = i;
    const qsizetype at = s.keys.find(k, foldedHash(k), [&](qsizetype i) { return keyOf(s.lines[i]); });
    if (at >= 0) s.lastFound = at;
    return at;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const KeyAt at = lookup(section, key);
    return at ? at.value.toString() : def;
}

IniFile::KeyAt IniFile::lookup(const QString& section, QStringView key) const {
    const Section* s = find(section);
    if (!s) return {};
    const qsizetype at = keyLine(*s, key);
    if (at < 0) return {};
    return KeyAt{at, valueOf(s->lines[at])};
}

void IniFile::forEachKey(const QString& section, const std::function<void(QStringView, qsizetype)>& visit) const {
    const Section* s = find(section);
    if (!s) return;
    if (!s->keysIndexed) indexKeys(*s);
    for (qsizetype i = 0; i < s->lines.size(); ++i)
        if (s->firstKey[std::size_t(i)]) visit(keyOf(s->lines[i]), i);
}

QStringList IniFile::strayLines(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (const QString& line : s->lines) {
        const QStringView t = QStringView(line).trimmed();
        if (!isIgnorable(t) && keyOf(t).isEmpty()) out.append(t.toString());
    }
    return out;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString s = readString(section, key, QString());
    if (s.isEmpty()) return def;
    return StrToIntDef(s, def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::validSectionName(const QString& section) {
    return !hasLineBreak(section) && !section.contains(QLatin1Char(']'));
}

bool IniFile::validKeyName(const QString& key) {
    const QString k = key.trimmed();
    return !k.isEmpty() && !hasLineBreak(k) && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char('[')) &&
           !k.startsWith(QLatin1Char(';'));
}

bool IniFile::refuse(const QString& what) {
    error_ = what + QStringLiteral(u" (INI-файл %1)").arg(path_);
    return false;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A name holding "=", "]" or a line break would be read back as other keys
    // or sections: such a write is refused and the file model left as it was.
    if (!validSectionName(section)) return refuse(QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(section));
    if (!validKeyName(key))
        return refuse(QStringLiteral(u"Недопустимое имя ключа \"%1\" в секции [%2]").arg(key, section));
    const QString k = key.trimmed();
    const QString v = oneLine(value);
    Section* s = find(section);
    if (!s) {
        const QString name = section.trimmed();
        addSection(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), {k + QLatin1Char('=') + v}});
        return true;
    }
    if (const qsizetype at = keyLine(*s, k); at >= 0) {
        QString stored;
        parseKeyLine(s->lines[at], stored);
        s->lines[at] = stored + QLatin1Char('=') + v;
        return true;
    }
    // Only blank lines follow the insertion point, so no indexed line moves,
    // and the new key's line comes after every other key's.
    const qsizetype at = insertionPoint(s->lines);
    s->lines.insert(at, k + QLatin1Char('=') + v);
    s->keys.insertNew(foldedHash(k), at);
    s->firstKey.insert(s->firstKey.begin() + at, true);
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const { return find(section) != nullptr; }

int IniFile::sectionCount(const QString& section) const {
    int n = 0;
    for (const Section& s : sections_)
        if (sameName(s.name, section)) ++n;
    return n;
}

QList<std::pair<QString, QString>> IniFile::duplicateKeys(const QString& section) const {
    QList<std::pair<QString, QString>> out;
    const Section* s = find(section);
    if (!s) return out;
    QHash<QString, bool> reported;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        QString k, v;
        if (!parseKeyLine(s->lines[i], k, &v) || keyLine(*s, k) == i) continue;
        const QString f = k.toCaseFolded();
        if (reported.contains(f)) continue;
        reported.insert(f, true);
        out.append({k, v});
    }
    return out;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && keyLine(*s, key) >= 0;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const KeyAt at = lookup(section, key);
    if (!at) return std::nullopt;
    return at.value.toString();
}

qsizetype IniFile::keyCount(const QString& section) const {
    const Section* s = find(section);
    if (!s) return 0;
    if (!s->keysIndexed) indexKeys(*s);
    return s->keys.size();
}

QStringList IniFile::sections() const {
    QStringList out;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (find(sections_[i].name) == &sections_[i]) out.append(sections_[i].name);
    return out;
}

QStringList IniFile::readSection(const QString& section) const {
    QStringList out;
    forEachKey(section, [&](QStringView key, qsizetype) { out.append(key.toString()); });
    return out;
}

QStringList IniFile::readSectionRaw(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (const QString& line : s->lines) {
        const QString t = line.trimmed();
        if (!isIgnorable(t)) out.append(t);
    }
    return out;
}

QStringList IniFile::readSectionValues(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    forEachKey(section, [&](QStringView key, qsizetype line) {
        QString kv = key.toString();
        kv += QLatin1Char('=');
        kv += valueOf(s->lines[line]);
        out.append(std::move(kv));
    });
    return out;
}

void IniFile::eraseSection(const QString& section) {
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
    reindex();
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s) return;
    if (keyLine(*s, key) < 0) return;
    s->lines.removeIf([&](const QString& line) {
        QString k;
        return parseKeyLine(line, k) && sameName(k, key.trimmed());
    });
    s->keysIndexed = false;
}

bool IniFile::writeSectionRaw(const QString& section, const QStringList& lines) {
    if (!validSectionName(section)) return refuse(QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(section));
    QStringList clean;
    clean.reserve(lines.size());
    for (const QString& l : lines) {
        clean.append(oneLine(l));
        // A line read back as a header would start a section of its own.
        if (clean.back().trimmed().startsWith(QLatin1Char('[')))
            return refuse(QStringLiteral(u"Недопустимая строка \"%1\" в секции [%2]").arg(l, section));
    }
    Section* s = find(section);
    if (!s) {
        const QString name = section.trimmed();
        addSection(Section{name, QLatin1Char('[') + name + QLatin1Char(']'), clean});
        return true;
    }
    // Keep the blank lines that separate the section from the next one.
    const QStringList tail = s->lines.mid(insertionPoint(s->lines));
    s->lines = clean + tail;
    s->keysIndexed = false;
    return true;
}

bool IniFile::save() {
    error_.clear();
    if (path_.isEmpty()) {
        error_ = QStringLiteral(u"Не задано имя INI-файла");
        return false;
    }
    if (readFailed_) {
        error_ = QStringLiteral(u"Файл %1 не был прочитан и не перезаписывается").arg(path_);
        if (!readError_.isEmpty()) error_ += QStringLiteral(u": ") + readError_;
        return false;
    }
    if (!foreign_.isEmpty()) {
        error_ = foreignEncodingMessage(path_, foreign_) + QStringLiteral(u" Файл не перезаписан.");
        return false;
    }
    const QByteArray bytes = toBytes();
    if (!writeFileAtomic(path_, bytes, &error_, read_.taken ? &read_ : nullptr)) return false;
    read_ = FileStamp::ofBytes(bytes);
    existed_ = true;
    return true;
}

}  // namespace movra
