#include "platform/ini_file.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

#include "platform/cp1251.h"
#include "platform/file_access.h"

#include "platform/file_guard.h"
#include "platform/ini_keep.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

// The characters of a line: CP1251 bytes as the file holds them, or UTF-16
// text. Every CP1251 byte is one UTF-16 unit, so a position in the bytes is
// the same position in the decoded text, and the line can be trimmed, split
// at "=" and compared without decoding it.
class IniFile::LineView {
public:
    LineView() = default;
    LineView(QStringView text) : text_(text.data()), size_(text.size()) {}  // NOLINT: a text is a line
    static LineView ofBytes(const char* bytes, qsizetype size) {
        LineView v;
        v.bytes_ = bytes;
        v.size_ = size;
        return v;
    }
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    bool isBytes() const { return bytes_ != nullptr; }
    char16_t operator[](qsizetype i) const {
        return bytes_ ? fromCp1251Char(bytes_[i]).unicode() : text_[i].unicode();
    }
    LineView mid(qsizetype pos, qsizetype n) const {
        LineView v = *this;
        if (bytes_) v.bytes_ += pos;
        else v.text_ += pos;
        v.size_ = n;
        return v;
    }
    LineView mid(qsizetype pos) const { return mid(pos, size_ - pos); }
    // Trimmed as QStringView::trimmed trims: the characters QChar::isSpace
    // takes at both ends (a CP1251 line has no surrogates).
    LineView trimmed() const {
        if (!bytes_) return QStringView(text_, size_).trimmed();
        // The bytes that decode to what QChar::isSpace takes: TAB..CR,
        // space and NBSP.
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == '\xA0'; };
        qsizetype a = 0, b = size_;
        while (a < b && blank(bytes_[a])) ++a;
        while (b > a && blank(bytes_[b - 1])) --b;
        return mid(a, b - a);
    }
    // The first position of an ASCII character, -1 when none: no byte of
    // CP1251 above 0x7F decodes to ASCII.
    qsizetype indexOf(char c) const {
        if (!bytes_) return QStringView(text_, size_).indexOf(QLatin1Char(c));
        const void* at = size_ ? std::memchr(bytes_, c, std::size_t(size_)) : nullptr;
        return at ? static_cast<const char*>(at) - bytes_ : -1;
    }
    bool startsWith(char c) const { return size_ > 0 && (*this)[0] == char16_t(c); }
    QByteArrayView bytes() const { return {bytes_, size_}; }
    QStringView text() const { return {text_, size_}; }
    QString toString() const { return bytes_ ? fromCp1251(bytes()) : text().toString(); }
    // The characters as UTF-16, into room for size() of them.
    void copyTo(char16_t* out) const {
        if (!bytes_) std::copy_n(text().utf16(), size_, out);
        else
            for (qsizetype i = 0; i < size_; ++i) out[i] = fromCp1251Char(bytes_[i]).unicode();
    }
    // The line as CP1251 bytes, as the file is written.
    void appendCp1251To(QByteArray& out) const {
        if (bytes_) out.append(bytes_, size_);
        else out.append(toCp1251(text()));
    }

private:
    const char* bytes_ = nullptr;
    const QChar* text_ = nullptr;
    qsizetype size_ = 0;
};

namespace {

using LineView = IniFile::LineView;

bool sameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

bool isIgnorable(const LineView& trimmed) { return trimmed.isEmpty() || trimmed.startsWith(';'); }

// The code points of a name as QString::toCaseFolded folds them (one code
// point to one: the folding has no expansions), without making the text;
// of UTF-16 text, or of CP1251 bytes (each byte one code point).
class FoldedText {
public:
    explicit FoldedText(QStringView s) : s_(s) {}
    bool next(char32_t& c) {
        if (i_ >= s_.size()) return false;
        const char16_t u = s_[i_++].unicode();
        if (u < 0x80) {
            c = u >= u'A' && u <= u'Z' ? char32_t(u + 32) : char32_t(u);
            return true;
        }
        c = u;
        if (QChar::isHighSurrogate(u) && i_ < s_.size() && s_[i_].isLowSurrogate())
            c = QChar::surrogateToUcs4(u, s_[i_++].unicode());
        c = QChar::toCaseFolded(c);
        return true;
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

class FoldedBytes {
public:
    explicit FoldedBytes(QByteArrayView s) : s_(s) {}
    bool next(char32_t& c) {
        if (i_ >= s_.size()) return false;
        const auto b = static_cast<unsigned char>(s_[i_++]);
        if (b < 0x80) c = b >= 'A' && b <= 'Z' ? char32_t(b + 32) : char32_t(b);
        else c = QChar::toCaseFolded(char32_t(fromCp1251Char(char(b)).unicode()));
        return true;
    }

private:
    QByteArrayView s_;
    qsizetype i_ = 0;
};

template <class Codes, class View>
std::uint32_t hashOf(View view) {
    static const std::uint64_t seed = QHashSeed::globalSeed();
    Codes codes(view);
    std::uint64_t h = 14695981039346656037ull ^ seed;  // FNV-1a over the folded code points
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

// Names that sameName takes as equal have the same hash, whether they are
// bytes of the file or text. Seeded per run like Qt's own hashes, so that no
// file can be made whose keys all share a slot.
std::uint32_t foldedHash(QStringView name) { return hashOf<FoldedText>(name); }
std::uint32_t foldedHash(const LineView& name) {
    return name.isBytes() ? hashOf<FoldedBytes>(name.bytes()) : hashOf<FoldedText>(name.text());
}

template <class A, class B, class ViewA, class ViewB>
bool sameCodes(ViewA a, ViewB b) {
    A x(a);
    B y(b);
    for (;;) {
        char32_t c = 0, d = 0;
        const bool more = x.next(c);
        if (more != y.next(d)) return false;
        if (!more) return true;
        if (c != d) return false;
    }
}

// sameName on views, without making text.
bool sameFolded(const LineView& a, const LineView& b) {
    if (a.isBytes() && b.isBytes()) {
        if (a.bytes() == b.bytes()) return true;
        return sameCodes<FoldedBytes, FoldedBytes>(a.bytes(), b.bytes());
    }
    if (a.isBytes() != b.isBytes()) {
        const QByteArrayView x = a.isBytes() ? a.bytes() : b.bytes();
        const QStringView y = a.isBytes() ? b.text() : a.text();
        // Names as they are written, ASCII in the same case, compare unit by unit.
        if (x.size() == y.size()) {
            qsizetype i = 0;
            while (i < x.size() && static_cast<unsigned char>(x[i]) < 0x80 && char16_t(x[i]) == y[i].unicode()) ++i;
            if (i == x.size()) return true;
        }
        return sameCodes<FoldedBytes, FoldedText>(x, y);
    }
    if (a.text() == b.text()) return true;
    return sameCodes<FoldedText, FoldedText>(a.text(), b.text());
}

// The key of a "key=value" line; empty for any other line.
LineView keyOf(const LineView& line) {
    const LineView t = line.trimmed();
    if (isIgnorable(t)) return {};
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0) return {};
    return t.mid(0, eq).trimmed();
}

// The value of a key line, trimmed; a value enclosed in a pair of single or
// double quotes loses them, as the Windows profile functions return it.
LineView valueOf(const LineView& line) {
    const LineView t = line.trimmed();
    LineView v = t.mid(t.indexOf('=') + 1).trimmed();
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v[v.size() - 1] == v[0]) v = v.mid(1, v.size() - 2);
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

// "key=value" with both sides trimmed, the value as valueOf gives it.
bool parseKeyLine(const LineView& line, QString& key, QString* value = nullptr) {
    const LineView k = keyOf(line);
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

}  // namespace

IniFile::LineView IniFile::lineAt(const Section& s, qsizetype i) const {
    const Line l = s.lines[i];
    if (l.size < 0) return QStringView(s.texts[l.at]);
    return LineView::ofBytes(bytes_.constData() + l.at, l.size);
}

void IniFile::setLineText(Section& s, qsizetype i, QString text) {
    Line& l = s.lines[i];
    if (l.size < 0) {
        s.texts[l.at] = std::move(text);
        return;
    }
    l = Line{static_cast<std::uint32_t>(s.texts.size()), -1};  // a new text of the line
    s.texts.push_back(std::move(text));
}

IniFile::Section IniFile::madeSection(const QString& name, const QStringList& lines) {
    Section s{name, QLatin1Char('[') + name + QLatin1Char(']'), {}, lines};
    s.lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) s.lines.push_back(Line{static_cast<std::uint32_t>(i), -1});
    return s;
}

qsizetype IniFile::insertionPoint(const Section& s) const {
    qsizetype i = qsizetype(s.lines.size());
    while (i > 0 && lineAt(s, i - 1).trimmed().isEmpty()) --i;
    return i;
}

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
    onDisk_ = bytes;
    onDiskKnown_ = true;
    IniFile parsed = fromBytes(bytes, path);
    bytes_ = std::move(parsed.bytes_);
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
    // The lines stand in the file's bytes, which the object keeps (shared,
    // not copied); bytes that only borrow their memory are copied first.
    // (Borrowed bytes have no room of their own: a capacity of 0.)
    ini.bytes_ = bytes.isEmpty() || bytes.capacity() > 0 ? bytes : QByteArray(bytes.constData(), bytes.size());
    const char* const base = ini.bytes_.constData();
    // The lines before the first header and under each header, counted
    // first, so that each section's list is made at its size once: a list
    // of millions of lines grown step by step is copied over and over.
    std::vector<qsizetype> counts{0};
    forEachLine(ini.bytes_, [&](QByteArrayView line) {
        if (looksLikeHeader(line)) counts.push_back(0);
        else ++counts.back();
    });
    std::size_t part = 0;
    const auto expected = [&] { return part < counts.size() ? counts[part] : 0; };
    ini.preamble_.reserve(expected());
    Section* current = nullptr;
    forEachLine(ini.bytes_, [&](QByteArrayView bytesOfLine) {
        const qsizetype at = bytesOfLine.data() - base;
        if (looksLikeHeader(bytesOfLine)) {
            QString line = fromCp1251(bytesOfLine);
            QString name;
            parseHeader(line, name);
            ++part;
            Section s{name, std::move(line), {}, {}};
            s.lines.reserve(expected());
            ini.addSection(std::move(s));
            current = &ini.sections_.back();
        } else if (!current) {
            ini.preamble_.append(fromCp1251(bytesOfLine));
        } else if (at + bytesOfLine.size() <= qsizetype(UINT32_MAX)) {
            current->lines.push_back(Line{static_cast<std::uint32_t>(at), static_cast<std::int32_t>(bytesOfLine.size())});
        } else {
            // Past what an offset of the record holds: the line keeps its text.
            current->lines.push_back(Line{static_cast<std::uint32_t>(current->texts.size()), -1});
            current->texts.push_back(fromCp1251(bytesOfLine));
        }
    });
    return ini;
}

QByteArray IniFile::toBytes() const {
    QByteArray out;
    const auto end = [&] { out.append("\r\n", 2); };
    for (const QString& line : preamble_) {
        out.append(toCp1251(line));
        end();
    }
    for (const Section& s : sections_) {
        out.append(toCp1251(s.header));
        end();
        for (qsizetype i = 0; i < qsizetype(s.lines.size()); ++i) {
            lineAt(s, i).appendCp1251To(out);
            end();
        }
    }
    return out;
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
qsizetype IniFile::FoldedIndex::find(const LineView& name, std::uint32_t hash, const NameAt& nameAt) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.pos < 0) return -1;
        if (s.hash == hash && sameFolded(nameAt(s.pos), name)) return s.pos;
    }
}

template <class NameAt>
bool IniFile::FoldedIndex::insert(const LineView& name, std::uint32_t hash, qsizetype pos, const NameAt& nameAt) {
    if (find(name, hash, nameAt) >= 0) return false;
    insertNew(hash, pos);
    return true;
}

IniFile::Section* IniFile::find(const QString& section) {
    return const_cast<Section*>(std::as_const(*this).find(section));
}

const IniFile::Section* IniFile::find(const QString& section) const {
    // A reader asks for the keys of one section after another: the section
    // found last, asked for by the same name, is taken without a hash.
    if (lastSection_ >= 0 && section == lastSectionName_) return &sections_[std::size_t(lastSection_)];
    const qsizetype at = index_.find(QStringView(section), foldedHash(QStringView(section)),
                                     [&](qsizetype i) { return QStringView(sections_[std::size_t(i)].name); });
    if (at < 0) return nullptr;
    lastSection_ = at;
    lastSectionName_ = section;
    return &sections_[std::size_t(at)];
}

void IniFile::addSection(Section s) {
    sections_.push_back(std::move(s));
    const QString& name = sections_.back().name;
    index_.insert(QStringView(name), foldedHash(QStringView(name)), qsizetype(sections_.size() - 1),
                  [&](qsizetype i) { return QStringView(sections_[std::size_t(i)].name); });
}

void IniFile::reindex() {
    lastSection_ = -1;
    index_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        index_.insert(QStringView(sections_[i].name), foldedHash(QStringView(sections_[i].name)), qsizetype(i),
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

void IniFile::indexKeys(const Section& s) const {
    const auto keyAt = [&](qsizetype i) { return keyOf(lineAt(s, i)); };
    const auto lineCount = qsizetype(s.lines.size());
    // Each key's hash, with its line; then sorted by hash, so that equal keys
    // stand together (in line order) and the first of each is known.
    std::vector<HashedLine> items;
    items.reserve(std::size_t(lineCount));
    for (qsizetype i = 0; i < lineCount; ++i) {
        const LineView k = keyAt(i);
        if (!k.isEmpty()) items.push_back(HashedLine{foldedHash(k), static_cast<std::int32_t>(i)});
    }
    sortByHash(items);
    s.firstKey.assign(std::size_t(lineCount), false);
    s.keys.clear();
    s.slotsMade = false;
    s.keyTotal = 0;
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
                const LineView k = keyAt(items[x].line);
                if (std::any_of(distinct.begin(), distinct.end(),
                                [&](std::int32_t line) { return sameFolded(keyAt(line), k); }))
                    continue;
                distinct.push_back(items[x].line);
            }
            s.firstKey[std::size_t(items[x].line)] = true;
            ++s.keyTotal;
        }
    }
    s.lastFound = 0;
    s.keysIndexed = true;
}

void IniFile::makeSlots(const Section& s) const {
    // The first line of each key, by hash, so the slots fill front to back:
    // a look-up never waits on memory far away, however large the section.
    std::vector<HashedLine> items;
    items.reserve(std::size_t(s.keyTotal));
    for (qsizetype i = 0; i < qsizetype(s.lines.size()); ++i)
        if (s.firstKey[std::size_t(i)])
            items.push_back(HashedLine{foldedHash(keyOf(lineAt(s, i))), static_cast<std::int32_t>(i)});
    sortByHash(items);
    s.keys.clear();
    s.keys.reserve(qsizetype(items.size()));
    for (const HashedLine& h : items) s.keys.insertNew(h.hash, h.line);
    s.slotsMade = true;
}

qsizetype IniFile::keyLine(const Section& s, QStringView key) const {
    if (!s.keysIndexed) indexKeys(s);
    const LineView k = key.trimmed();
    // The key found last and the two lines after it first: a reader that
    // asks again, or for the next key or the one after, finds it there.
    const qsizetype end = std::min(s.lastFound + 3, qsizetype(s.lines.size()));
    for (qsizetype i = s.lastFound; i < end; ++i)
        if (s.firstKey[std::size_t(i)] && sameFolded(keyOf(lineAt(s, i)), k)) return s.lastFound = i;
    if (!s.slotsMade) makeSlots(s);
    const qsizetype at = s.keys.find(k, foldedHash(k), [&](qsizetype i) { return keyOf(lineAt(s, i)); });
    if (at >= 0) s.lastFound = at;
    return at;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const KeyAt at = lookup(section, key);
    return at ? at.value().toString() : def;
}

IniFile::KeyAt IniFile::lookup(const QString& section, QStringView key) const {
    const Section* s = find(section);
    if (!s) return {};
    const qsizetype at = keyLine(*s, key);
    if (at < 0) return {};
    KeyAt found;
    found.line = at;
    const LineView v = valueOf(lineAt(*s, at));
    if (v.size() > KeyAt::kShort) {
        found.long_ = v.toString();
    } else {
        v.copyTo(found.short_);
        found.size_ = v.size();
    }
    return found;
}

void IniFile::forEachKey(const QString& section, const std::function<void(QStringView, qsizetype)>& visit) const {
    const Section* s = find(section);
    if (!s) return;
    if (!s->keysIndexed) indexKeys(*s);
    QString decoded;  // a key of the file's bytes, decoded for the call
    for (qsizetype i = 0; i < qsizetype(s->lines.size()); ++i) {
        if (!s->firstKey[std::size_t(i)]) continue;
        const LineView k = keyOf(lineAt(*s, i));
        if (!k.isBytes()) {
            visit(k.text(), i);
            continue;
        }
        decoded.resize(k.size());
        k.copyTo(reinterpret_cast<char16_t*>(decoded.data()));
        visit(decoded, i);
    }
}

QStringList IniFile::strayLines(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (qsizetype i = 0; i < qsizetype(s->lines.size()); ++i) {
        const LineView t = lineAt(*s, i).trimmed();
        if (!isIgnorable(t) && keyOf(t).isEmpty()) out.append(t.toString());
    }
    return out;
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
        addSection(madeSection(name, {k + QLatin1Char('=') + v}));
        return true;
    }
    if (const qsizetype at = keyLine(*s, k); at >= 0) {
        QString stored;
        parseKeyLine(lineAt(*s, at), stored);
        setLineText(*s, at, stored + QLatin1Char('=') + v);
        return true;
    }
    // Only blank lines follow the insertion point, so no indexed line moves,
    // and the new key's line comes after every other key's.
    const qsizetype at = insertionPoint(*s);
    s->lines.insert(at, Line{static_cast<std::uint32_t>(s->texts.size()), -1});
    s->texts.push_back(k + QLatin1Char('=') + v);
    s->keys.insertNew(foldedHash(QStringView(k)), at);  // keyLine made the slots when it missed
    ++s->keyTotal;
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
    for (qsizetype i = 0; i < qsizetype(s->lines.size()); ++i) {
        QString k, v;
        if (!parseKeyLine(lineAt(*s, i), k, &v) || keyLine(*s, k) == i) continue;
        const QString f = k.toCaseFolded();
        if (reported.contains(f)) continue;
        reported.insert(f, true);
        out.append({k, v});
    }
    return out;
}

std::vector<int> IniFile::headerLines() const {
    std::vector<int> out;
    out.reserve(sections_.size());
    int line = int(preamble_.size()) + 1;
    for (const Section& s : sections_) {
        out.push_back(line);
        line += 1 + int(s.lines.size());
    }
    return out;
}

namespace {
// Two values the same as text (not folded: a value's case is its own).
bool sameValue(const LineView& a, const LineView& b) {
    if (a.isBytes() && b.isBytes()) return a.bytes() == b.bytes();
    if (!a.isBytes() && !b.isBytes()) return a.text() == b.text();
    return a.toString() == b.toString();
}
}  // namespace

QList<IniFile::Repeat> IniFile::repeats(const QString& section) const {
    // Through each occurrence's key index: a repeated line finds its key's
    // first line there, and no text is made for a key given once (a hash
    // of every key as text made a list of 240,000 keys cost over a second).
    QList<Repeat> out;
    const std::vector<int> headers = headerLines();
    const Section* first = nullptr;
    int firstHeader = 0;
    for (std::size_t n = 0; n < sections_.size(); ++n) {
        const Section& s = sections_[n];
        if (!sameName(s.name, section)) continue;
        if (!s.keysIndexed) indexKeys(s);
        const auto keyAt = [&s, this](qsizetype i) { return keyOf(lineAt(s, i)); };
        std::vector<bool> said;  // by the key's first line: one repetition named per key
        for (qsizetype i = 0; i < qsizetype(s.lines.size()); ++i) {
            if (s.firstKey[std::size_t(i)]) continue;
            const LineView k = keyAt(i);
            if (k.isEmpty()) continue;
            if (!s.slotsMade) makeSlots(s);
            const qsizetype at = s.keys.find(k, foldedHash(k), keyAt);
            if (at < 0) continue;
            const LineView was = valueOf(lineAt(s, at)), now = valueOf(lineAt(s, i));
            if (sameValue(was, now)) continue;
            if (said.empty()) said.assign(s.lines.size(), false);
            if (said[std::size_t(at)]) continue;
            said[std::size_t(at)] = true;
            out.append(Repeat{s.name, k.toString(), was.toString(), now.toString(), headers[n] + 1 + int(at),
                              headers[n] + 1 + int(i)});
        }
        if (!first) {
            first = &s;
            firstHeader = headers[n];
            continue;
        }
        // A later occurrence is the same when its keys, each at its first
        // line, are those of the first occurrence with the same values.
        bool same = s.keyTotal == first->keyTotal;
        if (same && !first->slotsMade) makeSlots(*first);
        const auto firstKeyAt = [first, this](qsizetype i) { return keyOf(lineAt(*first, i)); };
        for (qsizetype i = 0; same && i < qsizetype(s.lines.size()); ++i) {
            if (!s.firstKey[std::size_t(i)]) continue;
            const LineView k = keyAt(i);
            const qsizetype at = first->keys.find(k, foldedHash(k), firstKeyAt);
            same = at >= 0 && sameValue(valueOf(lineAt(*first, at)), valueOf(lineAt(s, i)));
        }
        if (!same) out.append(Repeat{s.name, QString(), QString(), QString(), firstHeader, headers[n]});
    }
    return out;
}

QList<IniFile::KeyAgain> IniFile::keysGivenAgain(const QSet<QString>& foldedKeys) const {
    return keyLines(foldedKeys, true);
}

QList<IniFile::KeyAgain> IniFile::keysStanding(const QSet<QString>& foldedKeys) const {
    return keyLines(foldedKeys, false);
}

QList<IniFile::KeyAgain> IniFile::keyLines(const QSet<QString>& foldedKeys, bool againOnly) const {
    QList<KeyAgain> out;
    if (foldedKeys.isEmpty()) return out;
    const std::vector<int> headers = headerLines();
    for (std::size_t n = 0; n < sections_.size(); ++n) {
        const Section& s = sections_[n];
        if (find(s.name) != &s) continue;  // a header given again: repeats() tells it
        if (!s.keysIndexed) indexKeys(s);
        for (qsizetype i = 0; i < qsizetype(s.lines.size()); ++i) {
            QString k;
            if ((againOnly && s.firstKey[std::size_t(i)]) || !parseKeyLine(lineAt(s, i), k) ||
                !foldedKeys.contains(k.toCaseFolded()))
                continue;
            out.append(KeyAgain{s.name, k, headers[n] + 1 + int(i), i});
        }
    }
    return out;
}

QList<int> IniFile::utf8Lines(const QString& section) const {
    QList<int> out;
    const std::vector<int> headers = headerLines();
    for (std::size_t n = 0; n < sections_.size(); ++n) {
        const Section& s = sections_[n];
        if (!sameName(s.name, section)) continue;
        for (qsizetype i = 0; i < qsizetype(s.lines.size()); ++i) {
            const LineView l = lineAt(s, i);
            if (l.isBytes() && utf8TextLine(l.bytes())) out.append(headers[n] + 1 + int(i));
        }
    }
    return out;
}

QList<std::pair<int, QString>> IniFile::preambleLines() const {
    QList<std::pair<int, QString>> out;
    for (qsizetype i = 0; i < preamble_.size(); ++i) {
        const QString t = preamble_[i].trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) out.append({int(i) + 1, t});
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
    return at.value().toString();
}

qsizetype IniFile::keyCount(const QString& section) const {
    const Section* s = find(section);
    if (!s) return 0;
    if (!s->keysIndexed) indexKeys(*s);
    return s->keyTotal;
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
    out.reserve(s->lines.size());
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        const LineView t = lineAt(*s, i).trimmed();
        if (isIgnorable(t)) continue;
        // A writer's line that needs no trimming is shared, not copied.
        const Line l = s->lines[i];
        if (l.size < 0 && t.size() == s->texts[l.at].size()) out.append(s->texts[l.at]);
        else out.append(t.toString());
    }
    return out;
}

QStringList IniFile::commentLines(const QString& section) const {
    QStringList out;
    const Section* s = find(section);
    if (!s) return out;
    for (qsizetype i = 0; i < s->lines.size(); ++i) {
        const LineView t = lineAt(*s, i).trimmed();
        if (!t.isEmpty() && t.startsWith(';')) out.append(t.toString());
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
        kv += valueOf(lineAt(*s, line)).toString();
        out.append(std::move(kv));
    });
    return out;
}

void IniFile::eraseSection(const QString& section) {
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
    reindex();
}

bool IniFile::renameSection(const QString& from, const QString& to) {
    if (!validSectionName(to)) return refuse(QStringLiteral(u"Недопустимое имя секции \"%1\"").arg(to));
    if (!find(from)) return refuse(QStringLiteral(u"Нет секции [%1]").arg(from));
    if (!sameName(from, to) && find(to)) return refuse(QStringLiteral(u"Секция [%1] уже есть").arg(to));
    const QString name = to.trimmed();
    for (Section& s : sections_)
        if (sameName(s.name, from)) {
            s.name = name;
            s.header = QLatin1Char('[') + name + QLatin1Char(']');
        }
    reindex();
    // A name renamed again keeps the name on disk it came from.
    for (auto& [onDisk, now] : renames_)
        if (sameName(now, from)) {
            now = name;
            return true;
        }
    renames_.append({from, name});
    return true;
}

bool IniFile::writeStringEveryLine(const QString& section, const QString& key, const QString& value) {
    if (!writeString(section, key, value)) return false;
    Section* s = find(section);
    if (!s) return true;
    const LineView k = QStringView(key).trimmed();
    const QString v = oneLine(value);
    for (qsizetype i = 0; i < qsizetype(s->lines.size()); ++i) {
        const LineView at = keyOf(lineAt(*s, i));
        if (at.isEmpty() || !sameFolded(at, k)) continue;
        QString stored;
        parseKeyLine(lineAt(*s, i), stored);
        setLineText(*s, i, stored + QLatin1Char('=') + v);
    }
    return true;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* s = find(section);
    if (!s) return;
    if (keyLine(*s, key) < 0) return;
    const LineView k = QStringView(key).trimmed();
    // The texts of the lines that go go with them: keys added and deleted
    // over and over leave nothing behind.
    QList<Line> kept;
    QStringList texts;
    kept.reserve(s->lines.size());
    for (qsizetype i = 0; i < qsizetype(s->lines.size()); ++i) {
        const LineView at = keyOf(lineAt(*s, i));
        if (!at.isEmpty() && sameFolded(at, k)) continue;
        Line l = s->lines[i];
        if (l.size < 0) {
            texts.append(s->texts[l.at]);
            l.at = static_cast<std::uint32_t>(texts.size() - 1);
        }
        kept.push_back(l);
    }
    s->lines = std::move(kept);
    s->texts = std::move(texts);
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
        addSection(madeSection(name, clean));
        return true;
    }
    // Keep the blank lines that separate the section from the next one.
    Section made = madeSection(s->name, clean);
    for (qsizetype i = insertionPoint(*s); i < qsizetype(s->lines.size()); ++i) {
        const Line l = s->lines[i];
        if (l.size >= 0) {
            made.lines.push_back(l);
        } else {
            made.lines.push_back(Line{static_cast<std::uint32_t>(made.texts.size()), -1});
            made.texts.push_back(s->texts[l.at]);
        }
    }
    s->lines = std::move(made.lines);
    s->texts = std::move(made.texts);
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
    QByteArray bytes;
    QString detail;
    bool mergedIntoTheirs = false;
    if (onDiskKnown_) {
        // The file as it was read with the changes made since: the lines
        // no writer owns (comments, unknown keys, copies, line ends) stay.
        if (!mergedWithChanges(bytes)) return false;
        // Nothing changed here: nothing to write while the file is still
        // as this object knows it. Changed by another program since, the
        // object's version goes back only when the user says so (the
        // write below asks).
        const FileStamp disk = FileStamp::ofDisk(path_);
        if (bytes == onDisk_ && disk.sameAs(read_)) return true;
        // Changed by another program since the read: this object's changes
        // go into the file as it is now, so a key only the other program
        // changed keeps its value; a key both changed is named in the
        // question (and takes this object's value on "Да").
        QByteArray now;
        if (disk.exists && !disk.sameAs(read_) && readFileBytes(path_, now)) {
            // Saved in another encoding since: its text is not merged into
            // (nor written over), as a file read in it would not be.
            if (const QString enc = foreignTextEncoding(now); !enc.isEmpty()) {
                error_ = foreignEncodingMessage(path_, enc) + QStringLiteral(u" Файл не перезаписан.");
                return false;
            }
            QStringList clash, kept;
            if (!mergedWithChanges(bytes, &now, &clash, &kept)) return false;
            mergedIntoTheirs = true;
            if (!clash.isEmpty())
                detail = QStringLiteral(u"Эта программа изменила и те же ключи, что и другая: %1. "
                                        u"\"Да\" запишет в них значения этой программы, остальные "
                                        u"изменения другой программы останутся.")
                             .arg(clash.join(QStringLiteral(", ")));
            else
                detail = QStringLiteral(u"\"Да\" внесет только изменения этой программы, "
                                        u"изменения другой программы останутся.");
            if (!kept.isEmpty())
                detail += QStringLiteral(u" Эта программа удалила ключи, которые другая изменила: %1. "
                                         u"Они останутся со значениями другой программы.")
                              .arg(kept.join(QStringLiteral(", ")));
        }
    } else {
        bytes = toBytes();
    }
    if (!writeFileAtomic(path_, bytes, &error_, read_.taken ? &read_ : nullptr, detail)) return false;
    read_ = FileStamp::ofBytes(bytes);
    onDisk_ = bytes;
    onDiskKnown_ = true;
    renames_.clear();
    // Merged into another program's version: the object now holds what the
    // file does (that program's values and the keys it kept), so a later
    // save does not take them for changes of this object's and put them back.
    if (mergedIntoTheirs) {
        IniFile parsed = fromBytes(bytes, path_);
        bytes_ = std::move(parsed.bytes_);
        preamble_ = std::move(parsed.preamble_);
        sections_ = std::move(parsed.sections_);
        index_ = std::move(parsed.index_);
        lastSection_ = -1;
    }
    existed_ = true;
    return true;
}

bool IniFile::mergedWithChanges(QByteArray& out, const QByteArray* base, QStringList* clash, QStringList* kept) {
    // A renamed section is the section read under its new name: its lines
    // and place stay, its changes are merged as any section's. A section
    // of the file named as one renamed onto its name was erased here.
    QStringList drop;
    if (!renames_.isEmpty()) {
        const IniFile read = fromBytes(onDisk_);
        for (const auto& rename : std::as_const(renames_)) {
            // (a named pair, not a structured binding: clang 14 cannot capture one)
            const QString& to = rename.second;
            const bool renamedToo = std::any_of(renames_.cbegin(), renames_.cend(),
                                                [&to](const auto& r) { return sameName(r.first, to); });
            if (!sameName(rename.first, to) && !renamedToo && read.sectionExists(to)) drop << to;
        }
    }
    const QByteArray readBytes = renameIniSections(onDisk_, renames_, drop);
    const QByteArray baseBytes = base ? renameIniSections(*base, renames_, drop) : readBytes;
    const IniFile then = fromBytes(readBytes);
    IniFile made;
    QSet<QString> seen;
    for (const QString& s : sections()) {
        if (seen.contains(s.toCaseFolded())) continue;
        seen.insert(s.toCaseFolded());
        const QStringList now = readSectionRaw(s);
        if (then.sectionExists(s) && then.readSectionRaw(s) == now) continue;
        if (!made.writeSectionRaw(s, now)) return refuse(made.errorString());
    }
    QStringList erase;
    for (const QString& s : then.sections())
        if (!sectionExists(s) && !erase.contains(s, Qt::CaseInsensitive)) erase << s;
    // A key both this object and another program changed (merging into the
    // bytes on disk now) takes this object's value on the lines that hold
    // the other program's.
    const IniFile theirs = base ? fromBytes(baseBytes) : IniFile();
    QSet<QString> both;
    // A key this object took out that another program changed since the
    // read keeps the other program's value: a deletion is no value of the
    // user's to put over one typed elsewhere, and it is named.
    QSet<QString> keptTheirs;
    const auto slot = [](const QString& section, const QString& key) {
        return section.toCaseFolded() + QLatin1Char('\n') + key.trimmed().toCaseFolded();
    };
    if (base) {
        QSet<QString> looked;
        for (const QString& s : then.sections()) {
            if (looked.contains(s.toCaseFolded())) continue;
            looked.insert(s.toCaseFolded());
            for (const QString& kv : then.readSectionValues(s)) {
                const qsizetype eq = kv.indexOf(QLatin1Char('='));
                const QString key = kv.left(eq);
                if (valueExists(s, key)) continue;  // not taken out here
                const std::optional<QString> is = theirs.value(s, key);
                if (!is || *is == kv.mid(eq + 1)) continue;  // taken out there too, or not changed there
                keptTheirs.insert(slot(s, key));
                if (kept) kept->append(QStringLiteral("[%1] %2").arg(s, key));
            }
        }
        for (const QString& s : made.sections())
            for (const QString& kv : made.readSectionValues(s)) {
                const qsizetype eq = kv.indexOf(QLatin1Char('='));
                const QString key = kv.left(eq);
                const QString mine = kv.mid(eq + 1);
                const std::optional<QString> was = then.value(s, key);
                const std::optional<QString> is = theirs.value(s, key);
                if (was == mine) continue;  // not changed here
                if (was == is) continue;    // not changed there
                if (is == mine) continue;   // both made it the same
                both.insert(slot(s, key));
                if (clash) clash->append(QStringLiteral("[%1] %2").arg(s, key));
            }
    }
    // A key the read gave that a writer took out goes; a key no writer
    // knew of is not this object's to drop.
    const KeptIniKeyOwner owns = [&then, &keptTheirs, &slot](const QString& section, const QString& key) {
        return then.valueExists(section, key) && !keptTheirs.contains(slot(section, key));
    };
    // Only what changed goes into the file, into every copy of its section
    // where the copy held the value as read; a key left as read stays as
    // each copy has it.
    // A repeat of a key as read (a line telling another value than the
    // first) is this object's change too when this object rewrote every
    // line of the key (writeStringEveryLine): it holds that value no more.
    const auto valuesOf = [](const IniFile& ini, const QString& section, const QString& key) {
        QStringList values;
        for (const QString& l : ini.readSectionRaw(section)) {
            const qsizetype eq = l.indexOf(QLatin1Char('='));
            if (eq > 0 && l.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) values << l.mid(eq + 1).trimmed();
        }
        return values;
    };
    const KeptIniLineChanged changed = [this, &then, &theirs, &both, &valuesOf](const QString& section,
                                                                               const QString& key,
                                                                               const QString& value) {
        if (key.isEmpty()) return !then.readSectionRaw(section).contains(value);
        if (!both.isEmpty() && both.contains(section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded()) &&
            theirs.value(section, key) == value)
            return false;
        const QString v = value.trimmed();
        const QStringList was = valuesOf(then, section, key), now = valuesOf(*this, section, key);
        // Every line of a key the read gave with other values rewritten to
        // this one: a change even when it is the first line's value.
        if (was.size() > 1 && was.count(v) < was.size() && !now.isEmpty() && now.count(v) == now.size()) return true;
        if (then.value(section, key) == value) return false;
        return !(was.contains(v) && !now.contains(v));
    };
    QString why;
    if (!mergeIniKeeping(baseBytes, made, erase, owns, out, why, changed)) return refuse(why);
    return true;
}

}  // namespace movra
