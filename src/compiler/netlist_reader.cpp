#include "compiler/netlist_reader.h"
#include "compiler/key_decl.h"
#include "compiler/eco_netlist_state.h"
#include "compiler/attr_spelling.h"

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/netlist_events.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/strict_field.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace movra {

using namespace Qt::StringLiterals;

namespace {

using Line = std::string_view;

// The header line, found as an exact substring; the description attribute and
// the cut mark of an attribute line.
constexpr Line HeaderMark = "netlist \"Netlist_1\"";
constexpr Line PrmOpisMark = "attr \"PrmOpis\" \"";
constexpr Line CutMark = "\" (";

constexpr int ProgressMax = 15;
constexpr int NodeProgressMax = 10000;

// Exact substring test; lines are short, so a plain scan beats a library
// search that starts over for every candidate first character.
inline bool has(Line line, Line mark) {
    const std::size_t n = mark.size();
    if (line.size() < n) return false;
    const char first = mark[0];
    const char* p = line.data();
    const char* last = p + (line.size() - n);
    for (; p <= last; ++p)
        if (*p == first && std::memcmp(p + 1, mark.data() + 1, n - 1) == 0) return true;
    return false;
}

// Trim as the run-time library does: every byte up to the blank goes.
Line trimmed(Line s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
    return s.substr(b, e - b);
}

// The text between the (2n-1)-th and the 2n-th double quote of the line
// (n = 1: the quoted text); empty when the line has fewer quotes.
Line quoted(Line s, int n = 1) {
    const int wanted = 2 * n - 1;
    int seen = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '"') continue;
        if (++seen == wanted) from = i + 1;
        else if (seen == wanted + 1) return s.substr(from, i - from);
    }
    return {};
}

// The first and the second quoted texts of a line in one scan, as
// quoted(s, 1) and quoted(s, 2) give them.
std::pair<Line, Line> quotedPair(Line s) {
    std::size_t at[4];
    int seen = 0;
    for (std::size_t i = 0; i < s.size() && seen < 4; ++i)
        if (s[i] == '"') at[seen++] = i;
    const auto between = [&](int open) { return s.substr(at[open] + 1, at[open + 1] - at[open] - 1); };
    return {seen >= 2 ? between(0) : Line(), seen >= 4 ? between(2) : Line()};
}

// A short text of at most n characters: one CP1251 byte is one character.
Line cut(Line s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Decodes a CP1251 text; plain ASCII, the usual case, takes the fast road.
QString text(Line s) {
    const auto n = static_cast<qsizetype>(s.size());
    bool ascii = true;
    for (char c : s) ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii) return n ? QString::fromLatin1(s.data(), n) : QString();
    QString out(n, Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < n; ++i) d[i] = fromCp1251Char(s[static_cast<std::size_t>(i)]);
    return out;
}

// The texts a read keeps (names, values, attribute lines), packed into
// shared blocks. A short text of its own costs a heap block of 48 bytes for
// a name of a few letters (a 16-byte header, the end mark, the allocator's
// rounding); a netlist holds hundreds of thousands of them. Here each text is
// a QString that shares its block, counted like any shared text: the block
// goes when the last of its texts does, and a text that is changed first gets
// a block of its own (the copy on write every shared QString makes). Each
// text ends with its end mark inside the block, as a QString of its own does.
class TextPool {
public:
    QString add(Line s) {
        const auto n = static_cast<qsizetype>(s.size());
        if (n == 0) return QString();
        char16_t* at = nullptr;
        QString out = take(n, at);
        decode(s, at);
        return out;
    }
    // A net name, with its length before it as a pin's CountedText shares it.
    QString addNetName(Line s) {
        const auto n = static_cast<qsizetype>(s.size());
        if (n == 0) return QString();
        char16_t* at = nullptr;
        QString out = take(n, at, 2);
        decode(s, at);
        CountedText::putLength(at, n);
        return out;
    }
    // A text of n characters (n > 0) for the caller to write at `at` before
    // it is read, with `before` characters of room ahead of it; with its end
    // mark after it unless the caller's text holds its own (`marked`).
    QString take(qsizetype n, char16_t*& at, qsizetype before = 0, bool marked = false) {
        if (before + n > LongestPooled) {
            QString own(before + n, Qt::Uninitialized);
            QString::DataPointer& o = own.data_ptr();
            at = o.data() + before;
            o.d_ptr()->ref();  // the text's share, kept past `own`
            return QString(QString::DataPointer(o.d_ptr(), at, n));
        }
        const qsizetype mark = marked ? 0 : 1;
        if (BlockChars - used_ < before + n + mark) {
            block_ = QString(BlockChars, Qt::Uninitialized);
            used_ = 0;
        }
        QString::DataPointer& b = block_.data_ptr();
        at = b.data() + used_ + before;
        if (!marked) at[n] = u'\0';
        used_ += before + n + mark;
        b.d_ptr()->ref();  // the new text's share of the block
        return QString(QString::DataPointer(b.d_ptr(), at, n));
    }
    // CP1251 bytes as characters at `at`.
    static void decode(Line s, char16_t* at) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            at[i] = c < 0x80 ? char16_t(c) : fromCp1251Char(static_cast<char>(c)).unicode();
        }
    }

private:
    static constexpr qsizetype BlockChars = 16 * 1024;
    static constexpr qsizetype LongestPooled = 256;  // a longer text is rare: it keeps a block of its own
    QString block_;
    qsizetype used_ = BlockChars;  // no block yet
};

// Failure inside the read: reported with the step reached.
struct ReadFailure {
    QString why;  // what the platform said of the file, when it refused it
};

// A block that a later component or net line, or the end of the file, finds
// still open; or a line whose quoted text never closes. Both name the line
// where the trouble began, so the user finds it in the file.
struct ShapeFailure {
    // Misplaced: an item of one level standing at another (a node line in
    // a component block, an attribute at the netlist's level, a line after
    // the netlist's closing bracket); `item` is the line, `block` the line
    // of the block it stands in, or one of the two marks below. ExtraClose:
    // a ")" with no block open.
    enum Kind { OpenBlock, OpenQuote, OpenParen, Misplaced, ExtraClose } kind;
    std::size_t line;
    std::string item{};
    std::size_t block = 0;
    static constexpr std::size_t NetlistLevel = 0;
    static constexpr std::size_t AfterEnd = std::size_t(-1);
};

// The line as a message shows it: short lines whole, long ones cut.
std::string shownItem(Line l) { return std::string(l.size() > 80 ? l.substr(0, 80) : l); }

// Reads the file's lines through a small buffer, so a large netlist is never
// held whole: CR LF, LF or a lone CR end a line; a last line without an end is
// kept. A line stays valid until the next call of next(); number() is the
// 1-based number of the line last returned.
class Lines {
public:
    // `buf` is the caller's, kept between reads.
    Lines(QFile& file, std::vector<char>& buf) : file_(file), buf_(buf) {
        if (buf_.size() < 256 * 1024) buf_.resize(256 * 1024);
    }
    bool next(Line& line) {
        for (;;) {
            const char* base = buf_.data();
            const std::size_t avail = end_ - begin_;
            const void* lf = std::memchr(base + begin_, '\n', avail);
            const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : end_;
            // Where the next CR lies is kept like the next high byte: a file
            // of LF lines is searched for one once per buffer, not per line.
            if (!crKnown_ || crAt_ < begin_) {
                const void* cr = std::memchr(base + begin_, '\r', avail);
                crAt_ = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : end_;
                crKnown_ = true;
            }
            if (crAt_ < lfAt) {
                const std::size_t crAt = crAt_;
                if (crAt + 1 < end_ || eof_) {  // CR: see whether an LF follows
                    line = Line(base + begin_, crAt - begin_);
                    begin_ = crAt + 1;
                    if (begin_ < end_ && base[begin_] == '\n') ++begin_;
                    ++number_;
                    note(line);
                    return true;
                }
            } else if (lf) {
                line = Line(base + begin_, lfAt - begin_);
                begin_ = lfAt + 1;
                ++number_;
                note(line);
                return true;
            } else if (eof_) {
                if (avail == 0) return false;
                line = Line(base + begin_, avail);
                begin_ = end_;
                ++number_;
                note(line);
                return true;
            }
            refill();
        }
    }
    std::size_t number() const { return number_; }

    // Whether the lines read so far look saved as UTF-8 rather than CP1251:
    // every line that holds a byte above 0x7F is valid UTF-8, and some hold
    // Cyrillic letters so encoded. CP1251 Cyrillic is never valid UTF-8, so
    // one CP1251 line settles it. Lines end at ASCII bytes, so no UTF-8
    // sequence is split between two of them.
    bool looksUtf8() const { return utf8Cyrillic_ && !cp1251_; }
    // The first line saved as UTF-8 (with Cyrillic) in a file whose other
    // lines are CP1251: one line re-encoded on its own. 0 when none.
    std::size_t utf8LineInCp1251() const { return cp1251_ ? firstUtf8_ : 0; }

private:
    void note(Line line) {
        // Where the next byte above 0x7F lies is found a word at a time over
        // what the buffer holds, and kept: the lines of an all-ASCII stretch
        // cost nothing each.
        const auto from = static_cast<std::size_t>(line.data() - buf_.data());
        if (highKnown_ && highAt_ >= from + line.size()) return;
        noteBytes(line, from);
    }
    void noteBytes(Line line, std::size_t from) {
        if (!highKnown_ || highAt_ < from) {
            highAt_ = nextHigh(from);
            highKnown_ = true;
        }
        if (highAt_ >= from + line.size()) return;
        const QByteArray bytes = QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size()));
        // Zero bytes in a line are no text of either encoding (a line of
        // UTF-16 would be told by the whole file): whether the file's line
        // ends are CR LF or LF, such a line does not make it UTF-8.
        if (bytes.contains('\0')) return;
        if (foreignTextEncoding(bytes) == u"UTF-8") {
            utf8Cyrillic_ = true;
            if (!firstUtf8_) firstUtf8_ = number_;
            return;
        }
        if (cp1251_) return;
        if (!QByteArrayView(bytes).isValidUtf8()) cp1251_ = true;
    }
    bool utf8Cyrillic_ = false;
    bool cp1251_ = false;
    std::size_t firstUtf8_ = 0;
    // The first byte above 0x7F at or after `from` in the buffer, or end_.
    std::size_t nextHigh(std::size_t from) const {
        const char* p = buf_.data();
        std::size_t i = from;
        for (; i + 8 <= end_; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
        }
        for (; i < end_; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
        return end_;
    }
    std::size_t highAt_ = 0;
    bool highKnown_ = false;  // highAt_ holds for what the buffer holds now
    std::size_t crAt_ = 0;    // the first CR at or after begin_, or end_
    bool crKnown_ = false;    // crAt_ holds for what the buffer holds now

    void refill() {
        highKnown_ = false;  // the bytes move and more come
        crKnown_ = false;
        if (begin_ > 0) {
            std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
        const qint64 got = file_.read(buf_.data() + end_, static_cast<qint64>(buf_.size() - end_));
        if (got < 0) throw ReadFailure{};
        if (got == 0) eof_ = true;
        end_ += static_cast<std::size_t>(got);
    }
    QFile& file_;
    std::vector<char>& buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t number_ = 0;
    bool eof_ = false;
};

// What a trimmed line is, by its first token: the exporter writes one item
// per line, each opened by "(" and a keyword.
enum class Tok { Other, Close, Comp, Net, Node, Proto, Value, Attr };

Tok classify(Line l) {
    if (l.empty()) return Tok::Other;
    if (l[0] != '(') return l.size() == 1 && l[0] == ')' ? Tok::Close : Tok::Other;
    std::size_t e = 1;
    while (e < l.size() && l[e] != ' ' && l[e] != '"' && l[e] != '\t' && l[e] != ')') ++e;
    const Line word = l.substr(1, e - 1);
    const Line rest = l.substr(e);
    const bool quoteFollows = rest.size() >= 2 && rest[0] == ' ' && rest[1] == '"';
    switch (word.size()) {
    case 3:
        if (word == "net" && quoteFollows) return Tok::Net;
        break;
    case 4:
        if (word == "node" && quoteFollows) return Tok::Node;
        if (word == "attr" && quoteFollows) return Tok::Attr;
        break;
    case 8:
        if (word == "compInst" && quoteFollows) return Tok::Comp;
        break;
    case 9:
        if (word == "compValue") return Tok::Value;
        break;
    case 12:
        if (word == "originalName") return Tok::Proto;
        break;
    default: break;
    }
    return Tok::Other;
}

// A line leaves `open` brackets open outside its quotes and no quote open;
// brackets inside quotes are text. A quote left open is named first.
#if defined(__SSE2__)
// Sixteen bytes at a time: the quotes, "(" and ")" of a block as bit masks;
// the bytes inside quotes are those after an odd count of quotes, a prefix
// sum modulo 2 of the quote mask.
void checkBrackets(Line l, std::size_t lineNo, int open) {
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i opening = _mm_set1_epi8('(');
    const __m128i closing = _mm_set1_epi8(')');
    std::uint32_t inside = 0;  // 0xFFFF while an odd count of quotes came before the block
    int depth = 0;
    const auto block = [&](__m128i v, std::uint32_t counted) {
        const auto mask = [&](__m128i c) { return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c))) & counted; };
        std::uint32_t odd = mask(quote);
        odd ^= odd << 1;
        odd ^= odd << 2;
        odd ^= odd << 4;
        odd ^= odd << 8;
        const std::uint32_t outside = ~(odd ^ inside) & counted;
        // A line holds few brackets: counted a set bit at a time.
        for (std::uint32_t m = mask(opening) & outside; m; m &= m - 1) ++depth;
        for (std::uint32_t m = mask(closing) & outside; m; m &= m - 1) --depth;
        if (odd & 0x8000u) inside ^= 0xFFFFu;  // the block held an odd count of quotes
    };
    const std::size_t n = l.size();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.data() + i)), 0xFFFFu);
    if (i < n) {
        const std::size_t rest = n - i;
        if (n >= 16) {
            // The last sixteen bytes, of which only the new ones count.
            block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.data() + n - 16)), (0xFFFFu << (16 - rest)) & 0xFFFFu);
        } else {
            alignas(16) char tail[16] = {};
            std::memcpy(tail, l.data() + i, rest);
            block(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)), (1u << rest) - 1);
        }
    }
    if (inside) throw ShapeFailure{ShapeFailure::OpenQuote, lineNo};
    if (depth != open) throw ShapeFailure{ShapeFailure::OpenParen, lineNo};
}
#else
// One byte at a time.
void checkBrackets(Line l, std::size_t lineNo, int open) {
    int depth = 0;
    bool inQuotes = false;
    for (const char c : l) {
        if (c == '"') inQuotes = !inQuotes;
        else if (!inQuotes && c == '(') ++depth;
        else if (!inQuotes && c == ')') --depth;
    }
    if (inQuotes) throw ShapeFailure{ShapeFailure::OpenQuote, lineNo};
    if (depth != open) throw ShapeFailure{ShapeFailure::OpenParen, lineNo};
}
#endif

// An item that stands on one line (a node, a prototype, a value, an
// attribute) closes every bracket it opens.
void checkItemLine(Line l, std::size_t lineNo) { checkBrackets(l, lineNo, 0); }

// A block's head line (a component, a net, the netlist's header) opens
// exactly one bracket outside its quotes: a second "(" is a bracket no
// ")" of the file is meant to close, so the blocks the reader sees are not
// the file's.
void checkHeadLine(Line l, std::size_t lineNo) { checkBrackets(l, lineNo, 1); }

// A line that is neither an item "(…" nor a block's ")": a stray word the
// exporter never writes (a typing slip in the file, a line broken in two).
bool strayWord(Line l) { return !l.empty() && l[0] != '(' && !(l.size() == 1 && l[0] == ')'); }

// Whether `word` is `item` but for one letter added, dropped or changed, or
// its case ("nod", "Node", "nodes" for "node").
bool nearWord(Line word, Line item) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const std::size_t n = word.size(), m = item.size();
    if (n + 1 < m || m + 1 < n) return false;
    std::size_t i = 0, j = 0, edits = 0;
    while (i < n && j < m) {
        if (lower(word[i]) == lower(item[j])) {
            ++i, ++j;
            continue;
        }
        if (++edits > 1) return false;
        if (n > m) ++i;
        else if (m > n) ++j;
        else ++i, ++j;
    }
    return edits + (n - i) + (m - j) <= 1;
}

// The first word of a line, past a "(" if it has one.
Line firstWord(Line l) {
    std::size_t b = !l.empty() && l[0] == '(' ? 1 : 0;
    std::size_t e = b;
    while (e < l.size() && l[e] != ' ' && l[e] != '"' && l[e] != '\t' && l[e] != ')') ++e;
    return l.substr(b, e - b);
}

// A line of a block that the build would read as nothing while it stands
// for an item the block reads (a misspelt "(nod", "(Node\t", a bare
// 'node "X" "1"', or two quoted texts with no form): a connection or an
// attribute would be dropped without a word. Any other well-formed form
// ("(netAttr …)", "(compRef …)") is the exporter's and carries nothing the
// build reads; so does a bare text that is no item at all.
bool standsForItem(Line l, std::initializer_list<Line> items) {
    const Line word = firstWord(l);
    for (const Line item : items)
        if (nearWord(word, item)) return true;
    if (l.empty() || l[0] == '(') return false;
    // Two quoted texts on a bare line: an item that lost its form.
    const std::size_t q = l.find('"');
    return q != Line::npos && std::count(l.begin() + static_cast<std::ptrdiff_t>(q), l.end(), '"') >= 4;
}

// Instance names to the first component of the name, by open addressing; the
// names' bytes are kept in one block, where each component's name is found by
// its index, and a slot is 8 bytes, so the table stays small enough for the
// cache on large netlists. The indexes are added in ascending order.
class NameIndex {
public:
    // Empty, with room for `expected` names; the blocks of an earlier read
    // are kept and reused.
    void reset(std::size_t expected) {
        std::size_t cap = 16;
        while (cap < expected * 2) cap *= 2;
        slots_.assign(cap, Slot{});
        mask_ = cap - 1;
        count_ = 0;
        names_.clear();
        spans_.clear();
        names_.reserve(expected * 8);
        spans_.reserve(expected);
    }
    // Keeps the first index of a name; false when the name was there already.
    bool add(Line name, int index) {
        if (count_ * 2 >= slots_.size()) grow();
        const std::uint32_t h = hashOf(name);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.index < 0) {
                if (spans_.size() <= static_cast<std::size_t>(index)) spans_.resize(static_cast<std::size_t>(index) + 1);
                spans_[static_cast<std::size_t>(index)] = {static_cast<std::uint32_t>(names_.size()),
                                                           static_cast<std::uint32_t>(name.size())};
                s = Slot{h, index};
                names_.append(name);
                ++count_;
                return true;
            }
            if (s.hash == h && nameOf(s) == name) return false;
        }
    }
    std::size_t bytes() const {
        return slots_.capacity() * sizeof(Slot) + spans_.capacity() * sizeof(Span) + names_.capacity();
    }
    int find(Line name) const {
        const std::uint32_t h = hashOf(name);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.index < 0) return -1;
            if (s.hash == h && nameOf(s) == name) return s.index;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t index = -1;
    };
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    static std::uint32_t hashOf(Line name) {
        // FNV-1a: instance names are short.
        std::uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h ^ (h >> 15);
    }
    Line nameOf(const Slot& s) const {
        const Span& sp = spans_[static_cast<std::size_t>(s.index)];
        return Line(names_).substr(sp.offset, sp.size);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.index < 0) continue;
            std::size_t i = s.hash & mask_;
            while (slots_[i].index >= 0) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    std::vector<Span> spans_;  // by component index; only those of kept names are set
    std::string names_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

// The number after the first "JG"/"JT" of a name.
bool numberAfter(const QString& name, QLatin1StringView mark, std::int32_t& n) {
    const qsizetype at = name.indexOf(mark);
    if (at < 0) return false;
    return TryStrToInt(QStringView(name).mid(at + 2), n);
}

// A pin number: plain decimal digits directly, anything else as the run-time
// integer parser reads it.
bool parsePin(Line s, std::int32_t& pin) {
    if (!s.empty() && s.size() <= 4) {
        std::int32_t v = 0;
        bool digits = true;
        for (char c : s) {
            digits &= c >= '0' && c <= '9';
            v = v * 10 + (c - '0');
        }
        if (digits) {
            pin = v;
            return true;
        }
    }
    return TryStrToInt(text(s), pin);
}

// A name longer than the records keep: cut, it would name another item or
// none, so the read stops on it.
QString tooLongName(const char16_t* what, Line name, std::size_t lineNo) {
    return QStringLiteral(u"строка %1: имя %2 «%3» длиннее %4 символов")
        .arg(lineNo)
        .arg(QString::fromUtf16(what), text(name))
        .arg(ShortNameLen);
}

// The node lines of the nets, in file order: the component (found at once
// when it came earlier in the file, else by name once all are read), the net
// and the pin. A node line with a bad pin ends its net and is kept only for
// the progress count. A node is 12 bytes: the name of a component not yet
// known, which is rare, stands apart.
struct NodeLines {
    static constexpr int Skipped = -1;
    struct Node {
        int comp;  // the component; Skipped; or -2 - k for the k-th name waiting
        int net;
        std::int32_t pin;
    };
    struct Waiting {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<Node> nodes;
    std::vector<Waiting> waiting;  // instance names not yet resolved, in `names`
    std::string names;
    static bool unresolved(const Node& n) { return n.comp <= -2; }
    void addUnresolved(int net, std::int32_t pin, Line inst) {
        waiting.push_back({static_cast<std::uint32_t>(names.size()), static_cast<std::uint32_t>(inst.size())});
        names.append(inst);
        nodes.push_back({-1 - static_cast<int>(waiting.size()), net, pin});
    }
    Line nameOf(const Node& n) const {
        const Waiting& w = waiting[static_cast<std::size_t>(-2 - n.comp)];
        return Line(names).substr(w.offset, w.size);
    }
    std::size_t bytes() const {
        return nodes.capacity() * sizeof(Node) + waiting.capacity() * sizeof(Waiting) + names.capacity();
    }
    void clear() {
        nodes.clear();
        waiting.clear();
        names.clear();
    }
};

// The reader's working blocks, kept from one read to the next: a netlist is
// read again at every build, and blocks of fresh pages cost more to fault in
// than the reading of a small netlist itself. The blocks of a large netlist
// go after its read: kept, they would add to the build's peak memory, and its
// read costs far more than faulting them in.
struct ReaderBuffers {
    static constexpr std::size_t KeptBytes = 2u << 20;
    std::vector<char> lines;
    NameIndex byName;
    NodeLines nodes;
    void dropLarge() {
        // The line buffer is small, but a netlist whose lists are large
        // costs far more to read than to fault it in again.
        const bool large = nodes.bytes() > KeptBytes || byName.bytes() > KeptBytes;
        if (nodes.bytes() > KeptBytes) nodes = NodeLines{};
        if (byName.bytes() > KeptBytes) byName = NameIndex{};
        if (large) lines = std::vector<char>{};
    }
};

// Drops the large blocks however the read ends.
struct DropLargeBuffers {
    ReaderBuffers& buffers;
    ~DropLargeBuffers() { buffers.dropLarge(); }
};

ReaderBuffers& readerBuffers() {
    thread_local ReaderBuffers buffers;
    return buffers;
}

// The nodes that give a component's pin again, each with the net block of
// the pin's first node, in file order. `perComponent` holds how many nodes
// each component has (and is used up). The nodes are grouped by component
// with that count, so the check needs no table over every pin: a component's
// pins are marked in a small bit set, and only a pin given again is looked
// for among the component's earlier nodes.
std::vector<std::pair<std::size_t, int>> repeatedPins(const std::vector<NodeLines::Node>& nodes,
                                                      std::vector<std::uint32_t>& perComponent) {
    std::uint32_t total = 0;
    for (std::uint32_t& n : perComponent) total += std::exchange(n, total);  // each component's first place
    std::vector<std::uint32_t> order(total);                              // node indexes, by component
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].comp >= 0) order[perComponent[static_cast<std::size_t>(nodes[i].comp)]++] = static_cast<std::uint32_t>(i);
    // Now each component's nodes end where the next one's begin. A pin
    // (1..1023) is marked in a bit set, which is cleared after each component.
    std::vector<std::pair<std::size_t, int>> out;
    const auto pinOf = [&](std::uint32_t k) { return nodes[order[k]].pin; };
    const auto firstOf = [&](std::uint32_t from, std::uint32_t k) {
        for (std::uint32_t i = from;; ++i)
            if (pinOf(i) == pinOf(k)) return nodes[order[i]].net;
    };
    const auto marks = [](std::int32_t pin) { return pin >= 0 && pin < 1024; };
    std::array<std::uint64_t, 16> seen{};
    for (std::size_t c = 0; c < perComponent.size(); ++c) {
        const std::uint32_t from = c ? perComponent[c - 1] : 0, to = perComponent[c];
        if (to - from < 2) continue;
        for (std::uint32_t k = from; k < to; ++k) {
            const std::int32_t pin = pinOf(k);
            bool again = false;
            if (marks(pin)) {
                std::uint64_t& word = seen[static_cast<std::size_t>(pin) / 64];
                const std::uint64_t bit = std::uint64_t(1) << (pin % 64);
                again = (word & bit) != 0;
                word |= bit;
            } else {
                again = std::any_of(order.begin() + from, order.begin() + k, [&](std::uint32_t n) { return nodes[n].pin == pin; });
            }
            if (again) out.emplace_back(order[k], firstOf(from, k));
        }
        for (std::uint32_t k = from; k < to; ++k)
            if (const std::int32_t pin = pinOf(k); marks(pin)) seen[static_cast<std::size_t>(pin) / 64] = 0;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The nets in file order: the name the net-variable table keeps (the quoted
// text) and the one the pins get (the same, trimmed). The two differ only
// for a name with blanks at its ends, so the pins' names are kept apart only
// for those nets.
struct NetNames {
    std::vector<QString> table;
    std::vector<std::pair<int, QString>> trimmedForPins;  // by net, ascending
    void add(Line quotedName, TextPool& pool) {
        const Line tableName = cut(quotedName, ShortNameLen);
        const Line pinName = cut(trimmed(quotedName), ShortNameLen);
        table.push_back(pool.addNetName(tableName));
        if (pinName != tableName) trimmedForPins.emplace_back(static_cast<int>(table.size()) - 1, pool.addNetName(pinName));
    }
    const QString& pinName(int net) const {
        if (!trimmedForPins.empty()) {
            const auto it = std::lower_bound(trimmedForPins.begin(), trimmedForPins.end(), net,
                                             [](const std::pair<int, QString>& e, int n) { return e.first < n; });
            if (it != trimmedForPins.end() && it->first == net) return it->second;
        }
        return table[static_cast<std::size_t>(net)];
    }
};

// The node lines of one net block, up to its ")".
void gatherNodes(Lines& lines, NodeLines& out, const NameIndex& byName, int net, Line netName, QStringList& faults) {
    const std::size_t start = lines.number();
    bool skipping = false;
    Line raw;
    while (lines.next(raw)) {
        const Line line = trimmed(raw);
        switch (classify(line)) {
        case Tok::Close: return;
        case Tok::Comp:
        case Tok::Net: throw ShapeFailure{ShapeFailure::OpenBlock, start};
        case Tok::Node: break;
        // A component's item in a net block: its own block lost its first
        // line, and the item would be read as nothing.
        case Tok::Proto:
        case Tok::Value:
        case Tok::Attr:
            throw ShapeFailure{ShapeFailure::Misplaced, lines.number(), shownItem(line), start};
        // A misspelt node, or a bare word where only nodes stand (a node
        // that lost its form), would drop a connection without a word; a
        // comment (";") is text. Another form of the exporter ("(netAttr
        // …)") is read as nothing, as in a component block, but must close
        // on its line, or the lines after it would be read as its text.
        default:
            if (line.empty() || line[0] == ';') continue;
            if (strayWord(line) || standsForItem(line, {"node"}))
                throw ShapeFailure{ShapeFailure::Misplaced, lines.number(), shownItem(line), start};
            if (line[0] == '(') checkItemLine(line, lines.number());
            continue;
        }
        checkItemLine(line, lines.number());
        if (skipping) continue;
        const auto [instQuoted, pinQuoted] = quotedPair(line);
        std::int32_t pin = 0;
        if (!parsePin(pinQuoted, pin) || pin < 1 || pin > MaxPinNumber) {
            // A bad pin is damage: the read fails naming it (its remaining
            // nodes are not given to their pins).
            faults << QStringLiteral(u"строка %1: net %2: вывод «%3» компонента %4 не номер вывода 1..%5")
                          .arg(lines.number())
                          .arg(text(netName), text(pinQuoted), text(instQuoted))
                          .arg(MaxPinNumber);
            out.nodes.push_back({NodeLines::Skipped, net, 0});
            skipping = true;
            continue;
        }
        // The name as the component kept it: a name too long is reported
        // once with the component, not again at every pin.
        const Line inst = cut(instQuoted, ShortNameLen);
        const int comp = byName.find(inst);
        if (comp >= 0) out.nodes.push_back({comp, net, pin});
        else out.addUnresolved(net, pin, inst);
    }
    throw ShapeFailure{ShapeFailure::OpenBlock, start};
}

// A JG<n> or JT<n> block (n > 0) named by a component line.
void addJournalBlock(Line rawName, std::vector<TOpisJG>& groups, std::vector<TOpisJT>& trends) {
    if (rawName.find("JG") == Line::npos && rawName.find("JT") == Line::npos) return;
    const QString name = text(trimmed(rawName));
    std::int32_t n = 0;
    if (name.contains(QLatin1StringView("JG"))) {
        if (!numberAfter(name, QLatin1StringView("JG"), n)) n = 0;
        if (n > 0) {
            TOpisJG& jg = groups.emplace_back();
            jg.Name = name.left(ShortNameLen);
            jg.Number = n;
        }
    }
    if (name.contains(QLatin1StringView("JT"))) {
        if (!numberAfter(name, QLatin1StringView("JT"), n)) n = 0;
        if (n > 0) {
            TOpisJT& jt = trends.emplace_back();
            jt.Name = name.left(ShortNameLen);
            jt.Number = n;
        }
    }
}

// The prototype names met so far, each found among the kept names once per
// netlist rather than once per component.
class Prototypes {
public:
    ProtoName get(Line name) {
        auto it = texts_.find(name);
        if (it == texts_.end()) it = texts_.emplace(std::string(name), ProtoName(text(name))).first;
        return it->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(Line s) const { return std::hash<Line>{}(s); }
    };
    std::unordered_map<std::string, ProtoName, Hash, std::equal_to<>> texts_;
};

// The attribute lines of a block as they come, kept between blocks: the
// record's lines are written once, at their final size, when the block ends.
struct AttrScratch {
    // Where a line's quoted name and value stand in it: each line is split
    // once, as it is added, not again for every later line of the block.
    struct Split {
        std::size_t nameAt, nameSize, valueAt, valueSize;
    };
    std::string bytes;
    std::vector<std::size_t> ends;
    std::vector<std::size_t> lineNos;  // each line's number in the file
    std::vector<Split> splits;
    void clear() {
        bytes.clear();
        ends.clear();
        lineNos.clear();
        splits.clear();
    }
    bool isEmpty() const { return ends.empty(); }
    // `name` and `value` are the line's quoted texts (views into `l`, or empty).
    void add(Line l, std::size_t lineNo, Line name, Line value) {
        const auto offset = [&](Line part) { return part.empty() ? 0 : static_cast<std::size_t>(part.data() - l.data()); };
        splits.push_back({bytes.size() + offset(name), name.size(), bytes.size() + offset(value), value.size()});
        bytes.append(l);
        ends.push_back(bytes.size());
        lineNos.push_back(lineNo);
    }
    Line at(std::size_t i) const { return Line(bytes).substr(i ? ends[i - 1] : 0, ends[i] - (i ? ends[i - 1] : 0)); }
    Line name(std::size_t i) const { return Line(bytes).substr(splits[i].nameAt, splits[i].nameSize); }
    Line value(std::size_t i) const { return Line(bytes).substr(splits[i].valueAt, splits[i].valueSize); }
    AttrLines take(TextPool& pool) const {
        qsizetype room = 0;
        std::size_t from = 0;
        for (const std::size_t e : ends) {
            room += AttrLines::Room(static_cast<qsizetype>(e - from));
            from = e;
        }
        char16_t* at = nullptr;
        QString kept = pool.take(room, at, 2, true);  // each line ends with its own mark
        CountedText::putLength(at, room);
        from = 0;
        for (const std::size_t e : ends) {
            const Line l = Line(bytes).substr(from, e - from);
            TextPool::decode(l, AttrLines::put(at, static_cast<qsizetype>(l.size())));
            at += AttrLines::Room(static_cast<qsizetype>(l.size()));
            from = e;
        }
        return AttrLines::fromKept(kept);
    }
};

// One component block after its `compInst` line: prototype, value and
// attribute lines up to the closing ")".
void readComponentBlock(Lines& lines, OpisComponent_type& rec, int lengthName, AttrScratch& attrs,
                        Prototypes& prototypes, TextPool& pool, QStringList& faults) {
    const std::size_t start = lines.number();
    attrs.clear();
    // An item given twice with two values: which one the schematic means is
    // not the reader's guess. The same value twice is the same component.
    const auto twice = [&](const QString& what, Line first, std::size_t firstLine, Line second) {
        faults << QStringLiteral(u"строка %1: компонент %2: %3 задан дважды: «%4» в строке %5 и «%6»")
                      .arg(lines.number())
                      .arg(rec.compInst, what, text(first))
                      .arg(firstLine)
                      .arg(text(second));
    };
    std::string protoSeen, valueSeen, opisSeen;
    std::size_t protoLine = 0, valueLine = 0, opisLine = 0;
    Line raw;
    for (;;) {
        if (!lines.next(raw)) throw ShapeFailure{ShapeFailure::OpenBlock, start};
        const Line l = trimmed(raw);
        const Tok tok = classify(l);
        switch (tok) {
        case Tok::Close:
            if (!attrs.isEmpty()) rec.ListAttr = attrs.take(pool);
            return;
        case Tok::Comp:
        case Tok::Net: throw ShapeFailure{ShapeFailure::OpenBlock, start};
        // A net's node in a component block: the net lost its first line.
        case Tok::Node: throw ShapeFailure{ShapeFailure::Misplaced, lines.number(), shownItem(l), start};
        case Tok::Proto: {
            checkItemLine(l, lines.number());
            const Line proto = quoted(l);
            if (protoLine && Line(protoSeen) != proto) twice(QStringLiteral(u"прототип"), protoSeen, protoLine, proto);
            protoSeen.assign(proto);
            protoLine = lines.number();
            if (proto.size() > ShortNameLen) faults << tooLongName(u"прототипа", proto, lines.number());
            rec.originalName = prototypes.get(cut(proto, ShortNameLen));
            // The prototype line starts the attributes: one written before
            // it would be dropped with no word.
            if (!attrs.isEmpty())
                faults << QStringLiteral(u"строка %1: компонент %2: атрибут «%3» стоит до строки прототипа (строка %4) "
                                         u"и не был бы прочитан")
                              .arg(attrs.lineNos.front())
                              .arg(rec.compInst, text(quoted(attrs.at(0))))
                              .arg(lines.number());
            attrs.clear();
            break;
        }
        case Tok::Value: {
            checkItemLine(l, lines.number());
            const Line q = quoted(l);
            if (valueLine && Line(valueSeen) != q) twice(QStringLiteral(u"compValue"), valueSeen, valueLine, q);
            valueSeen.assign(q);
            valueLine = lines.number();
            QString v = pool.add(q);
            if (q.find('\0') != Line::npos) v.remove(QChar(0));
            rec.compValue = CutStrNoDash(v, lengthName);
            // Constants and formulas are parsed from the whole text.
            rec.compValueFull = rec.compValue.size() == v.size() ? QString() : v;
            break;
        }
        case Tok::Attr:
            checkItemLine(l, lines.number());
            if (l.substr(1).starts_with(PrmOpisMark)) {
                const Line opis = quoted(l, 2);
                if (opisLine && Line(opisSeen) != opis) twice(QStringLiteral(u"атрибут PrmOpis"), opisSeen, opisLine, opis);
                opisSeen.assign(opis);
                opisLine = lines.number();
                rec.PrmOpis = pool.add(cut(opis, PrmOpisLen));
            } else {
                Line stored = l.substr(std::min(l.find('"'), l.size()));
                const std::size_t c = stored.find(CutMark);
                if (c != Line::npos) stored = stored.substr(0, c + 1);
                stored = trimmed(stored);
                // A name the program writes in mixed case into the ECO file
                // ("Base2_Val") is kept so by the schematic that took the file
                // in: read in the netlist's own spelling.
                std::string respelled;
                auto [name, value] = quotedPair(stored);
                if (std::any_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; })) {
                    const QString spelled = netlistAttrSpelling(text(name));
                    if (spelled != text(name)) {
                        const std::size_t at = stored.find('"') + 1;
                        respelled.assign(stored.substr(0, at));
                        respelled += spelled.toLatin1().toStdString();
                        respelled.append(stored.substr(at + name.size()));
                        stored = respelled;
                        std::tie(name, value) = quotedPair(stored);
                    }
                }
                // The attribute readers take the first line of a name, some
                // the last: a name given twice must hold one value.
                for (std::size_t i = 0; i < attrs.ends.size(); ++i) {
                    if (attrs.name(i) != name) continue;
                    if (attrs.value(i) != value)
                        twice(QStringLiteral(u"атрибут ") + text(name), attrs.value(i), attrs.lineNos[i], value);
                    break;
                }
                attrs.add(stored, lines.number(), name, value);
            }
            break;
        // Other forms of the exporter ("(compRef …") carry nothing the
        // build reads; a misspelt item would drop what it holds.
        default:
            // The exporter's reference line, in nearly every block, is none of them.
            if (l.starts_with("(compRef ")) break;
            if (standsForItem(l, {"node", "attr", "compValue", "originalName"}))
                throw ShapeFailure{ShapeFailure::Misplaced, lines.number(), shownItem(l), start};
            break;
        }
    }
}

void reportShapeFailure(const QString& path, const ShapeFailure& f) {
    const QString where = QStringLiteral(u"Ошибка чтения файла ") + path + QStringLiteral(u": ");
    QString what;
    switch (f.kind) {
    case ShapeFailure::OpenBlock: what = QStringLiteral(u"блок, начатый в строке %1, не закрыт").arg(f.line); break;
    case ShapeFailure::OpenQuote: what = QStringLiteral(u"кавычка в строке %1 не закрыта").arg(f.line); break;
    case ShapeFailure::OpenParen:
        what = QStringLiteral(u"скобки в строке %1 не парны: не хватает «)» или лишняя").arg(f.line);
        break;
    case ShapeFailure::ExtraClose:
        what = QStringLiteral(u"лишняя «)» в строке %1: блок netlist уже закрыт").arg(f.line);
        break;
    case ShapeFailure::Misplaced:
        what = QStringLiteral(u"строка %1 «%2» стоит не на своем уровне: ").arg(f.line).arg(text(f.item)) +
               (f.block == ShapeFailure::NetlistLevel ? QStringLiteral(u"вне блока компонента или цепи")
                : f.block == ShapeFailure::AfterEnd  ? QStringLiteral(u"после конца блока netlist")
                                                     : QStringLiteral(u"в блоке, начатом в строке %1").arg(f.block));
        break;
    }
    dialogs().messageBox(where + what, projectCaption(), mb::IconError);
}

// The faults of a schematic, in one message: each names its place.
void reportFaults(const QStringList& faults) {
    dialogs().messageBox(firstLinesAndCount(faults).join(u'\n'), projectCaption(), mb::IconError);
}

// The kinds whose value text the console shows as a name in a fixed field.
bool showsName(std::uint8_t k) {
    return k == kind::Param || k == kind::Text || k == kind::Group || k == kind::MenuGroup || k == kind::Journal ||
           k == kind::JrnParam;
}

// The console's name fields are fixed: a longer name is cut, and each cut
// text is said once per read, with what is kept.
void logCutNames(const std::vector<OpisComponent_type>& comps, int lengthName) {
    for (const OpisComponent_type& c : comps) {
        if (c.compValueFull.isEmpty() || !showsName(c.KindComp)) continue;
        mainSink().addLogLine(QStringLiteral(u"Наименование %1 «%2» длиннее %3 символов, сохранено «%4»")
                                  .arg(c.compInst, c.compValueFull)
                                  .arg(lengthName)
                                  .arg(c.compValue),
                              LogBlack);
    }
}

// Whether the first bytes of a file, read as UTF-16 (little-endian when the
// zero bytes stand at odd places, big-endian when at even ones), are text of
// a netlist.
bool isUtf16Netlist(const QByteArray& head) {
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < head.size(); ++i)
        if (head[i] == '\0') ++(i % 2 ? oddZeros : evenZeros);
    const bool big = head.startsWith("\xFE\xFF") || (!head.startsWith("\xFF\xFE") && evenZeros > oddZeros);
    QStringDecoder decode(big ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
    const QString text = decode(head);
    return text.contains(QLatin1StringView("(netlist")) || text.contains(QLatin1StringView("(asciiHeader")) ||
           text.contains(QLatin1StringView("(compInst"));
}

QString notANetlistMessage(const QString& path) {
    return QStringLiteral(u"Файл %1 не является netlist-файлом: в нем нет ни одного компонента и цепи схемы").arg(path);
}

// The attributes the build reads from the components of each kind; empty for
// the others (function blocks, attribute components), which may carry any.
// Those of parameters and journal parameters are their readers' declaration.
QStringList knownAttributes(std::uint8_t k) {
    static const QStringList param = declaredKeys(netlistAttrKeyDecls(), "Param");
    static const QStringList jrnParam = declaredKeys(netlistAttrKeyDecls(), "JrnParam");
    static const QStringList group = declaredKeys(netlistAttrKeyDecls(), "Group");
    // LINK is read with its link's one-character index (knownAttribute).
    static const QStringList menu = [] {
        QStringList out = declaredKeys(netlistAttrKeyDecls(), "Menu");
        out.removeAll(declaredKeyText(netlistAttrKeyDecls(), "Menu", "LINK"));
        return out;
    }();
    static const QStringList journal = declaredKeys(netlistAttrKeyDecls(), "Jrn");
    static const QStringList function = declaredKeys(netlistAttrKeyDecls(), "Function");
    switch (k) {
    case kind::Param: return param;
    case kind::Group:
    case kind::MenuGroup: return group;
    case kind::Menu: return menu;
    case kind::Journal: return journal;
    case kind::JrnParam: return jrnParam;
    case kind::Function: return function;
    default: return {};
    }
}

bool knownAttribute(std::uint8_t k, const QStringList& known, QStringView name) {
    for (const QString& n : known)
        if (n == name) return true;
    return k == kind::Menu && name.size() == 5 && name.startsWith(u"LINK");
}

// An attribute the build does not read on a component whose attributes it
// does read is most often a misspelt one: its value would be lost unseen.
void logUnknownAttributes(const std::vector<OpisComponent_type>& comps) {
    const QString file = QFileInfo(netlist().SourcePath).fileName();
    for (const OpisComponent_type& c : comps) {
        const QStringList known = knownAttributes(c.KindComp);
        if (known.empty() && c.KindComp != kind::Attr) continue;  // a kind that may carry any
        for (const QString& line : c.ListAttr) {
            // A stored line starts with the quoted name.
            if (!line.startsWith(QLatin1Char('"'))) continue;
            const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
            if (end < 0) continue;
            const QStringView name = QStringView(line).mid(1, end - 1);
            if (buildReadsAttribute(c.KindComp, name)) continue;
            mainSink().addLogLine(QStringLiteral(u"Файл %1: компонент %2: атрибут %3 программе неизвестен и не прочитан")
                                      .arg(file, c.compInst, name.toString()),
                                  LogBlack);
        }
    }
}

// A key the build reads, written with blanks around it or in another case
// (" IDJRN", "idjrn", "PRODUCT "): no reader finds it, so its value would
// be lost to the default without a word. One spelling is the program's;
// any other of a key the build reads is damage. (The attribute component's
// bases and special parameters are judged by their own readers, which name
// their spelling rules; its identity is judged here.)
void noteAttributesSpeltAnotherWay(const std::vector<OpisComponent_type>& comps, FieldReport& damage) {
    for (const OpisComponent_type& c : comps) {
        const QStringList known = c.KindComp == kind::Attr ? attributesBuildReads(kind::Attr) : knownAttributes(c.KindComp);
        if (known.empty()) continue;
        for (const QString& line : c.ListAttr) {
            if (!line.startsWith(QLatin1Char('"'))) continue;
            const qsizetype end = line.indexOf(QLatin1Char('"'), 1);
            if (end < 0) continue;
            const QString name = line.mid(1, end - 1);
            if (c.KindComp == kind::Attr ? known.contains(name)
                : c.KindComp == kind::Function ? knownAttribute(c.KindComp, known, name)
                                               : buildReadsAttribute(c.KindComp, name))
                continue;
            const QString meant = name.trimmed().toUpper();
            const auto it = std::find_if(known.cbegin(), known.cend(), [&](const QString& k) { return k.toUpper() == meant; });
            const bool link = c.KindComp == kind::Menu && buildReadsAttribute(kind::Menu, meant);
            if (it == known.cend() && !link) continue;
            // The value as written: the text of the next pair of quotes.
            const qsizetype open = line.indexOf(QLatin1Char('"'), end + 1);
            const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
            const QString value = close < 0 ? QString() : line.mid(open + 1, close - open - 1);
            damage.add(AttrPlace(c.compInst, name), value, FieldFault::Invalid,
                       QStringLiteral(u"ключ записан не так, как его пишет программа (%1), и не прочитан")
                           .arg(it != known.cend() ? *it : meant));
        }
    }
}

void reportReadError(const QString& path, int step, const QString& why = QString()) {
    dialogs().showMessage(QStringLiteral(u"Ошибка чтения файла ") + path + QStringLiteral(u"-(") +
                          QString::number(step) + QStringLiteral(u")") + (why.isEmpty() ? QString() : u'\n' + why));
}

}  // namespace

bool buildReadsAttribute(std::uint8_t k, QStringView name) {
    if (k == kind::Attr) return attrComponentReads(name);
    // A function block's only attribute the build reads is its call number,
    // but the schematic keeps others on it (a comment) that an ECO line may
    // carry: those are not the build's to refuse.
    if (k == kind::Function) return true;
    const QStringList known = knownAttributes(k);
    return known.empty() || knownAttribute(k, known, name);
}

QStringList attributesBuildReads(std::uint8_t k) {
    QStringList out;
    out << knownAttributes(k);
    if (k == kind::Menu) out << QStringLiteral("LINK1…LINK9");
    if (k == kind::Attr) out << attrComponentAttributes();
    return out;
}

bool ReadProducerAttr(FieldReport* damage) {
    NetlistTables& t = netlist();
    t.VendorName = QStringLiteral("MERVA");
    t.ProductCode = QStringLiteral("QZ");
    t.VerNumber = 37000;
    t.VerSubNumber = 0;
    t.VerDigits = 3;
    for (const OpisComponent_type& c : t.TblOpisComponentAll) {
        if (c.KindComp != kind::Attr) continue;
        for (QString s : c.ListAttr) {  // a copy, shared until it is cut
            // The stored form of a plain `(attr "NAME" "value")` line keeps the
            // closing bracket; the fixed-width cuts below expect the value's
            // closing quote last, as an exporter's cut line has it.
            if (s.endsWith(QLatin1StringView("\")"))) s.chop(1);
            // A value of blanks is no value: the identity keeps its default,
            // as with an empty one, and no blank product code reaches the
            // firmware.
            const auto blankToEmpty = [](QString& v) {
                if (v.trimmed().isEmpty()) v.clear();
            };
            // The line's own name field, with its quotes, as the declaration
            // spells it: LOGIC_VERSION is not VERSION, and a value that is
            // one of these names ("NOTE" "PRODUCT") is no line of it.
            const auto named = [&s](const char* key) {
                return s.startsWith(QLatin1Char('"') + declaredKeyText(baseAttrKeyDecls(), "ATTRIBUTES", key) +
                                    QLatin1Char('"'));
            };
            if (named("PRODECER")) {
                s = s.mid(12);
                s.chop(1);
                blankToEmpty(s);
                if (!s.isEmpty()) t.VendorName = s;
            } else if (named("PRODUCT")) {
                s = s.mid(11);
                s.chop(1);
                blankToEmpty(s);
                if (!s.isEmpty()) t.ProductCode = s;
            } else if (named("SUBVERSION")) {
                s = s.mid(14);
                s.chop(1);
                blankToEmpty(s);
                if (!s.isEmpty() && !TryStrToInt(s, t.VerSubNumber)) {
                    if (damage) damage->add(AttrPlace(c.compInst, QStringLiteral("SUBVERSION")), s, FieldFault::NotANumber,
                                            QStringLiteral(u"целое число"));
                    return false;
                }
            } else if (named("VERSION")) {
                s = s.mid(11);
                s.chop(1);
                blankToEmpty(s);
                if (!s.isEmpty()) {
                    const QString given = s;
                    const qsizetype point = s.indexOf(QLatin1Char('.'));
                    t.VerDigits = point < 0 ? 0 : static_cast<std::int32_t>(s.size() - point - 1);
                    if (point >= 0) s.remove(point, 1);
                    if (!TryStrToInt(s, t.VerNumber)) {
                        if (damage) damage->add(AttrPlace(c.compInst, QStringLiteral("VERSION")), given,
                                                FieldFault::NotANumber, QStringLiteral(u"число с точкой или без"));
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

bool ReadNetList(const QString& path, bool* refusalNamesFile) {
    if (refusalNamesFile) *refusalNamesFile = true;
    const auto unnamed = [&] {
        if (refusalNamesFile) *refusalNamesFile = false;
        return false;
    };
    // What an ECO file changed belongs to the records read before.
    resetEcoNetlistState();
    // A dangling link is there: the read names it as what it is.
    if (pathKind(path) == PathKind::Absent) {
        dialogs().messageBox(QStringLiteral(u"Файл:") + path + QStringLiteral(u" не найден"), projectCaption(),
                             mb::IconError);
        return false;
    }

    MainSink& sink = mainSink();
    const QString progressText = QStringLiteral(u"Чтение файла ") + path;
    int step = 0;
    auto progress = [&] { sink.showProgress(progressText, ++step, ProgressMax); };

    NetlistTables& t = netlist();
    const TProjectNastr& nastr = model().ProjectNastr;
    t.SourcePath = path;

    try {
        // Through the door: a link, a FIFO or a folder at the name is refused, naming it.
        QFile file;
        QString why;
        if (!openUserFile(path, file, QIODevice::ReadOnly | QIODevice::Unbuffered, &why)) throw ReadFailure{why};
        // A netlist saved as UTF-16 has no line the reader would know; one
        // saved as UTF-8 is told by its lines as they are read.
        const QByteArray head = file.peek(4096);
        if (foreignTextEncoding(head) == QLatin1StringView("UTF-16")) {
            // Zero bytes are also what any binary file holds: UTF-16 only when
            // the text decodes to the netlist's own words.
            reportFaults({isUtf16Netlist(head) ? foreignEncodingMessage(path, QStringLiteral("UTF-16"))
                                               : notANetlistMessage(path)});
            return false;
        }
        ReaderBuffers& buffers = readerBuffers();
        const DropLargeBuffers dropLater{buffers};
        Lines lines(file, buffers.lines);
        progress();  // 1

        // One walk over the file: each line is told by its first token. The
        // components after the header line fill the table; the nets (also
        // those before the header) are named in order; the node lines are
        // gathered and given to the pins once every component is known; the
        // JG and JT blocks are named by every component line. The lists are
        // sized from the file's length: the component table roughly, so it
        // seldom grows; the nets and nodes for about the most a file of the
        // length holds, since a list that grows holds its old block and its
        // new at once, and room reserved costs no memory until it is used.
        const auto guess = [&](qint64 bytesPerItem) {
            return static_cast<std::size_t>(std::min<qint64>(file.size() / bytesPerItem + 16, 1 << 20));
        };
        std::vector<OpisComponent_type> comps;
        comps.reserve(guess(160));
        NameIndex& byName = buffers.byName;
        byName.reset(comps.capacity());
        NetNames nets;
        std::vector<std::uint32_t> netLines;  // the line of each net's head, for a pin given twice
        NodeLines& nodes = buffers.nodes;
        nodes.clear();
        nets.table.reserve(guess(64));
        netLines.reserve(nets.table.capacity());
        nodes.nodes.reserve(guess(16));
        std::vector<TOpisJG> journalGroups;
        std::vector<TOpisJT> journalTrends;
        AttrScratch attrs;
        Prototypes prototypes;
        TextPool pool;
        QStringList faults;  // the schematic's faults, each named where it is
        QSet<QString> missingSaid;
        bool header = false;
        std::size_t headerLine = 0;
        bool closed = false;  // the netlist block's ")" was read
        Line raw;
        while (lines.next(raw)) {
            const Line line = trimmed(raw);
            const Tok tok = classify(line);
            // The netlist block holds component and net blocks and its own
            // ")": any other line there is an item whose block lost its first
            // line (or a bracket too many), and would be read as nothing.
            if (header && (closed || (tok != Tok::Net && tok != Tok::Comp))) {
                if (line.empty()) continue;
                if (tok == Tok::Close && !closed) {
                    closed = true;
                    continue;
                }
                if (tok == Tok::Close) throw ShapeFailure{ShapeFailure::ExtraClose, lines.number()};
                throw ShapeFailure{ShapeFailure::Misplaced, lines.number(), shownItem(line),
                                   closed ? ShapeFailure::AfterEnd : ShapeFailure::NetlistLevel};
            }
            if (tok == Tok::Net) {
                checkHeadLine(line, lines.number());
                if (quoted(line).size() > ShortNameLen) faults << tooLongName(u"цепи", quoted(line), lines.number());
                nets.add(quoted(line), pool);
                netLines.push_back(static_cast<std::uint32_t>(lines.number()));
                gatherNodes(lines, nodes, byName, static_cast<int>(nets.table.size()) - 1, quoted(line), faults);
            } else if (!header) {
                if (has(line, HeaderMark)) {
                    checkHeadLine(line, lines.number());
                    header = true;
                    headerLine = lines.number();
                }
                // Lines before the header the build never reads (a title,
                // a comment, the header block's own texts) stay unread.
                else if (tok == Tok::Comp) addJournalBlock(quoted(line), journalGroups, journalTrends);
            } else if (tok == Tok::Comp) {
                checkHeadLine(line, lines.number());
                const Line name = quoted(line);
                if (name.size() > ShortNameLen) faults << tooLongName(u"компонента", name, lines.number());
                addJournalBlock(name, journalGroups, journalTrends);
                OpisComponent_type& rec = comps.emplace_back();
                rec.compInst = pool.add(cut(name, ShortNameLen));
                // A second component of a name would get none of its nets:
                // the schematic is broken where it names the first twice.
                if (!byName.add(cut(name, ShortNameLen), static_cast<int>(comps.size()) - 1))
                    faults << QStringLiteral(u"компонент %1 объявлен дважды").arg(rec.compInst);
                readComponentBlock(lines, rec, nastr.LengthName, attrs, prototypes, pool, faults);
            }
        }
        if (lines.looksUtf8()) {
            reportFaults({foreignEncodingMessage(path, QStringLiteral("UTF-8"))});
            return false;
        }
        if (const std::size_t at = lines.utf8LineInCp1251()) {
            reportFaults({QStringLiteral(u"Ошибка чтения файла %1: строка %2 сохранена в кодировке UTF-8, а файл "
                                         u"читается в Windows-1251: сохраните ее в кодировке Windows-1251 (ANSI).")
                              .arg(path)
                              .arg(at)});
            return false;
        }
        // A file cut or missing its last ")" may have lost more than the bracket.
        if (header && !closed) throw ShapeFailure{ShapeFailure::OpenBlock, headerLine};
        if (comps.empty() || nets.table.empty()) {
            reportFaults({notANetlistMessage(path)});
            return false;
        }

        t.TblOpisComponentAll = std::move(comps);
        progress();  // 2
        const bool adr32 = nastr.CodAdrShbln != 0;
        auto fillNetTable = [&](auto& table) {
            using Net = typename std::decay_t<decltype(table)>::value_type;
            std::vector<Net> out(nets.table.size());
            for (std::size_t i = 0; i < out.size(); ++i) out[i].NameNet = nets.table[i];  // shared, not copied
            table.swap(out);
        };
        if (adr32) fillNetTable(t.TblNetVar32);
        else fillNetTable(t.TblNetVar16);
        progress();  // 3
        progress();  // 4
        t.TblOpisJG = std::move(journalGroups);
        t.TblOpisJT = std::move(journalTrends);
        progress();  // 5

        // The net of every pin. The JG and JT numbers of the components are
        // worked out once.
        progress();  // 6
        {
            constexpr std::int32_t NoBlock = std::numeric_limits<std::int32_t>::min();
            std::vector<std::pair<std::int32_t, std::int32_t>> blockNumber(t.TblOpisComponentAll.size(), {NoBlock, NoBlock});
            if (!t.TblOpisJG.empty() || !t.TblOpisJT.empty()) {
                for (std::size_t i = 0; i < blockNumber.size(); ++i) {
                    const QString& name = t.TblOpisComponentAll[i].compInst;
                    std::int32_t n = 0;
                    if (numberAfter(name, QLatin1StringView("JG"), n)) blockNumber[i].first = n;
                    if (numberAfter(name, QLatin1StringView("JT"), n)) blockNumber[i].second = n;
                }
            }

            // The pins are given to the components in file order once all
            // are known, so each record's pin list is allocated once.
            ProgressThrottle nodeProgress(sink);
            const QString nodeText = QStringLiteral(u"Разбор node ") + path;
            int nodeCounter = 0;
            std::vector<std::uint32_t> pinCount(t.TblOpisComponentAll.size(), 0);
            for (NodeLines::Node& nd : nodes.nodes) {
                nodeCounter = nodeCounter % NodeProgressMax + 1;
                // Every 16th node is plenty for a bar of 10000 steps.
                if ((nodeCounter & 15) == 1 || nodeCounter == NodeProgressMax)
                    nodeProgress.report(nodeText, nodeCounter, NodeProgressMax);
                if (NodeLines::unresolved(nd)) {
                    const Line inst = nodes.nameOf(nd);
                    nd.comp = byName.find(inst);
                    // A node naming no component: said once for its net and name.
                    if (nd.comp < 0) {
                        const QString line = QStringLiteral(u"net %1: компонент %2 не найден")
                                                 .arg(nets.pinName(nd.net), text(inst));
                        if (!missingSaid.contains(line)) {
                            missingSaid.insert(line);
                            faults << line;
                        }
                        nd.comp = NodeLines::Skipped;
                    }
                }
                if (nd.comp < 0) continue;
                ++pinCount[static_cast<std::size_t>(nd.comp)];
                const auto [jg, jt] = blockNumber[static_cast<std::size_t>(nd.comp)];
                if (jg == NoBlock && jt == NoBlock) continue;
                const QString& net = nets.pinName(nd.net);
                if (jg != NoBlock) {
                    const int j = IndexOpisJG(jg);
                    if (j >= 0 && nd.pin < 32) t.TblOpisJG[static_cast<std::size_t>(j)].PinNet[nd.pin] = net;
                }
                if (jt != NoBlock) {
                    const int j = IndexOpisJT(jt);
                    if (j >= 0 && nd.pin < 97) t.TblOpisJT[static_cast<std::size_t>(j)].PinNet[nd.pin] = net;
                }
            }
            // Every node knows its component now: the name index and the
            // names that waited go before the pin lists take their room, so
            // a large netlist never holds both.
            if (byName.bytes() > ReaderBuffers::KeptBytes) byName = NameIndex{};
            if (nodes.names.capacity() > ReaderBuffers::KeptBytes) {
                nodes.names = std::string{};
                nodes.waiting = std::vector<NodeLines::Waiting>{};
            }
            // The pins given again are found before the pin lists take
            // their room, so the read never holds both.
            const std::vector<std::pair<std::size_t, int>> repeated = repeatedPins(nodes.nodes, pinCount);
            for (std::size_t i = 0; i < pinCount.size(); ++i)  // now where each component's nodes end
                if (const std::uint32_t n = pinCount[i] - (i ? pinCount[i - 1] : 0))
                    t.TblOpisComponentAll[i].reservePins(n);
            // A pin has one net: a second would silently take the pin from
            // the first, and the logic would be wired otherwise than the
            // schematic draws it. The same pin listed twice in one net is
            // one connection.
            // Two net blocks are two nets even where the pins' trimmed names
            // agree ("N_FRM3" and "N_FRM3 "): the compiler tells nets by
            // their names as written, so the nets are told by their blocks.
            auto nextRepeated = repeated.begin();
            for (std::size_t n = 0; n < nodes.nodes.size(); ++n) {
                const NodeLines::Node& nd = nodes.nodes[n];
                if (nd.comp < 0) continue;
                OpisComponent_type& c = t.TblOpisComponentAll[static_cast<std::size_t>(nd.comp)];
                int first = nd.net;  // the net block of the pin's first node
                if (nextRepeated != repeated.end() && nextRepeated->first == n) first = (nextRepeated++)->second;
                if (first != nd.net && nets.table[static_cast<std::size_t>(first)] != nets.table[static_cast<std::size_t>(nd.net)]) {
                    faults << QStringLiteral(u"компонент %1, вывод %2 стоит в двух цепях: net «%3» (строка %4) и net "
                                             u"«%5» (строка %6)")
                                  .arg(c.compInst)
                                  .arg(nd.pin)
                                  .arg(nets.table[static_cast<std::size_t>(first)])
                                  .arg(netLines[static_cast<std::size_t>(first)])
                                  .arg(nets.table[static_cast<std::size_t>(nd.net)])
                                  .arg(netLines[static_cast<std::size_t>(nd.net)]);
                    continue;
                }
                c.setPinNet(nd.pin, nets.pinName(nd.net));
            }
        }
        file.close();
        progress();  // 7
        if (!faults.isEmpty()) {
            reportFaults(QStringList{QStringLiteral(u"Ошибка чтения файла %1:").arg(path)} + faults);
            return false;
        }

        for (OpisComponent_type& c : t.TblOpisComponentAll) c.KindComp = KindOfInstance(c.compInst);
        // An attribute component is told by its prototype (a base list, the
        // firmware identity): one whose prototype line is lost would be read
        // as none of them, and no check after this one sees it.
        for (const OpisComponent_type& c : t.TblOpisComponentAll)
            if (c.KindComp == kind::Attr && c.originalName.isEmpty())
                faults << QStringLiteral(u"компонент %1: нет строки прототипа (originalName)").arg(c.compInst);
        if (!faults.isEmpty()) {
            reportFaults(QStringList{QStringLiteral(u"Ошибка чтения файла %1:").arg(path)} + faults);
            return false;
        }
        progress();  // 8

        // MB1..MBn must form an unbroken run.
        std::array<bool, 256> numbered{};
        for (const OpisComponent_type& c : t.TblOpisComponentAll) {
            if (!c.compInst.startsWith(QLatin1StringView("MB"))) continue;
            std::int32_t n = 0;
            if (TryStrToInt(QStringView(c.compInst).mid(2), n) && n >= 0 && n <= 255) numbered[static_cast<std::size_t>(n)] = true;
        }
        int last = 0;
        for (int n = 1; n <= 255 && numbered[static_cast<std::size_t>(n)]; ++n) {
            numbered[static_cast<std::size_t>(n)] = false;
            last = n;
        }
        t.CountFuncMB = static_cast<std::uint16_t>(last);
        for (bool left : numbered) {
            if (!left) continue;
            dialogs().messageBox(QStringLiteral(u"Порядок функций с префиксом MB нарушен!"), projectCaption(),
                                 mb::IconError);
            return unnamed();
        }

        progress();  // 9
        int base16 = 0;
        for (const OpisComponent_type& c : t.TblOpisComponentAll)
            if (c.originalName == QLatin1StringView("BASE16")) ++base16;
        if (base16 > 1) {
            dialogs().messageBox(QStringLiteral(u"Количество функций с прототипом BASE16 более 1 (") +
                                     QString::number(base16) + QStringLiteral(u")!"),
                                 projectCaption(), mb::IconError);
            return unnamed();
        }

        progress();  // 10
        FieldReport damage = NetlistReport();
        if (!ReadProducerAttr(&damage)) {
            reportFaults(damage.messages());
            return false;
        }
        noteAttributesSpeltAnotherWay(t.TblOpisComponentAll, damage);
        if (!damage.clean()) {
            reportFaults(damage.messages());
            return false;
        }
        progress();  // 11
        logCutNames(t.TblOpisComponentAll, nastr.LengthName);
        logUnknownAttributes(t.TblOpisComponentAll);
    } catch (const ShapeFailure& f) {
        reportShapeFailure(path, f);
        return false;
    } catch (const ReadFailure& failure) {
        reportReadError(path, step, failure.why);
        return false;
    } catch (const std::bad_alloc&) {
        reportReadError(path, step);
        return false;
    }

    QStringList trendFaults;
    ResolveJTConsts(&trendFaults);
    return FormNetToTrend(trendFaults) || unnamed();
}

}  // namespace movra
