/*
 * Turns one language row (TListLang) into the binary language-file layout and reads it back, then
 * merges a file that was read into the project's language table. The layout is a run of header
 * texts, then the character set, counts and lengths as 32-bit little-endian words, then one
 * section per table. Within a section each field is written for every item before the next field.
 * Texts are UTF-16LE, each ended by a zero unit. LangWriter and LangReader are the byte-level
 * halves, and langFileBytes and parseLang must walk the sections in the same order. parseLang
 * checks each count against the declared key ranges and the project's current tables; its
 * LangFieldDamage reasons reach the user. LoadLangFile parses into a scratch record first and only
 * on success calls mergeLangRow. mergeLangRow rebuilds the row from the project and carries stored
 * translations over through findKeyed.
 */
#include "lang/lang_file.h"

#include <QFile>
#include <QHash>

#include <optional>
#include <stdexcept>

#include "core/console_tables.h"
#include "lang/lang_data.h"
#include "lang/lang_lookups.h"
#include "lang/text_lists.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// A count of the file: a 32-bit field below 2^31 (the project's own table
// narrows it further).
constexpr FieldRange kLangCount = countRange(0x7FFFFFFF);
// clang-format off
constexpr KeyDecl kLangFileKeys[] = {
    // The file's own name as last written (its folder may be another
    // machine's): the file of the header's language, Language<Abbrev>.lng.
    {"Header", "FileName",       KeyKind::Text},
    // The language, by its names, layout, code page, abbreviation and ISO
    // name: each must name the catalogue's language of the abbreviation.
    {"Header", "NameLang",       KeyKind::Text},
    {"Header", "NameEng",        KeyKind::Text},
    {"Header", "NameNative",     KeyKind::Text},
    {"Header", "KeyboardLayout", KeyKind::Text},
    {"Header", "CodePageAnsi",   KeyKind::Text},
    {"Header", "Abbrev",         KeyKind::Text},
    {"Header", "IsoName",        KeyKind::Text},
    {"Header", "Charset",        KeyKind::Number, kField32},
    {"Header", "CountPrm",       KeyKind::Count, kLangCount},
    {"Header", "CountEdIzm",     KeyKind::Count, kLangCount},
    {"Header", "CountGrp",       KeyKind::Count, kLangCount},
    {"Header", "CountJrn",       KeyKind::Count, kLangCount},
    {"Header", "CountLists",     KeyKind::Count, kLangCount},
    {"Header", "CountMess",      KeyKind::Count, kLangCount},
    {"Header", "CountHeadTab",   KeyKind::Count, kLangCount},
    {"Header", "CountFiltr",     KeyKind::Count, kLangCount},
    {"Header", "CountSlowSost",  KeyKind::Count, kLangCount},
    {"Header", "CountMapeReg",   KeyKind::Count, kLangCount},
    {"Header", "CountTrShut",    KeyKind::Count, kLangCount},
    {"Header", "LenPrmName",     KeyKind::Number, countRange(254)},
    {"Header", "LenSymbol",      KeyKind::Number, countRange(254)},
    {"Header", "LenName",        KeyKind::Number, countRange(254)},
    {"Header", "LenHelp",        KeyKind::Number, countRange(254)},
    {"Header", "LenText",        KeyKind::Number, countRange(254)},
    {"Header", "LenEdIzm",       KeyKind::Number, countRange(254)},
    {"Header", "LenMess",        KeyKind::Number, countRange(254)},
    {"List",    "Count",  KeyKind::Count,  kLangCount},
    {"Group",   "Gr",     KeyKind::Number, countRange(255)},
    {"Group",   "IsMenu", KeyKind::Flag,   countRange(1)},
    {"Journal", "Num",    KeyKind::Number, kFieldU16},
    {"Message", "Count",  KeyKind::Count,  countRange(255)},
    {"Message", "Code",   KeyKind::Number, countRange(255)},
    {"HeadTab", "Count",  KeyKind::Count,  countRange(255)},
};
// clang-format on
constexpr KeyDeclFile kLangFile{"Language<Abbrev>.lng", kLangFileKeys};

// Appends to `out` in file order. Texts become UTF-16LE code units followed by a two-byte zero,
// and numbers become four bytes, least significant first.
class LangWriter {
public:
    void w(const QString& s) {
        for (QChar c : s) {
            // A zero unit inside a text is dropped, because the reader ends a text at the first
            // zero. A text "a\0b" is therefore written as "ab" and keeps every field after it in
            // place.
            if (c.unicode() == 0) continue;
            b(std::uint8_t(c.unicode() & 0xFF));
            b(std::uint8_t(c.unicode() >> 8));
        }
        b(0);
        b(0);
    }
    void d(std::int64_t v) {
        // A negative count or length is refused rather than written as a huge unsigned value.
        // SaveLangFile does not catch this exception, so it reaches SaveLangFile's caller.
        if (v < 0) throw std::range_error("negative number in a language file");
        raw32(std::uint32_t(v));
    }
    // A signed field (a megagroup's number in group is -1, the character set) in two's complement.
    void signed32(std::int32_t v) { raw32(std::uint32_t(v)); }
    void b(std::uint8_t v) { out.append(char(v)); }
    QByteArray out;

private:
    // For example, 0x01020304 is written as the bytes 04 03 02 01, which is the order
    // LangReader::d reassembles.
    void raw32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b(std::uint8_t(v >> (8 * k)));
    }
};

// An index outside the vector, including a negative one, gives an empty text. This lets the writer
// emit as many entries as a count says even when the vector is shorter. The static empty string
// lives for the whole run, so the returned reference stays valid.
template <class V>
const QString& textAt(const V& v, std::int64_t i) {
    static const QString empty;
    return (i >= 0 && std::size_t(i) < v.size()) ? v[std::size_t(i)] : empty;
}

// A value the file holds that its field cannot: the reason, in words for the
// user, names where it stands.
struct LangFieldDamage : std::range_error {
    // The reason is kept as a QString so the Russian text reaches the user unchanged. what() gets
    // the same text converted with toStdString.
    explicit LangFieldDamage(const QString& text) : std::range_error(text.toStdString()), reason(text) {}
    QString reason;
};

// Everything ends with a terminated text, so a file cut anywhere fails a read.
class LangReader {
public:
    // The reader keeps only a reference, so `bytes` must outlive it. parseLang keeps both inside
    // one call.
    explicit LangReader(const QByteArray& bytes) : data_(bytes) {}
    QString w() {
        QString s;
        for (;;) {
            // Each code unit is checked before it is read, so a file that ends inside a text
            // throws instead of reading past the buffer.
            need(2);
            const char16_t u = char16_t(std::uint8_t(data_[pos_]) | (std::uint8_t(data_[pos_ + 1]) << 8));
            pos_ += 2;
            if (u == 0) return s;
            s.append(QChar(u));
        }
    }
    std::uint32_t d() {
        need(4);
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= std::uint32_t(std::uint8_t(data_[pos_ + k])) << (8 * k);
        pos_ += 4;
        return v;
    }
    // A count: within its declared range and at most limit (no limit when
    // limit < 0).
    std::int32_t count(const KeyDecl& k, std::int64_t limit, const char16_t* what) {
        // The offset of the count itself is kept for the message, since d() moves the position on.
        const qsizetype at = pos_;
        const std::uint32_t v = d();
        // The message shows the tighter bound. For example, with 5 project parameters the limit is
        // 10, and a stored 12 is reported as "(10)". With no limit, the declared maximum is shown,
        // or the words for 2^31 - 1 when that is the maximum.
        if (std::int64_t(v) > k.range.max || (limit >= 0 && std::int64_t(v) > limit))
            throw LangFieldDamage(
                QStringLiteral(u"%1 = %2 (байт %3): больше, чем может быть в проекте (%4)")
                    .arg(QString::fromUtf16(what))
                    .arg(v)
                    .arg(at)
                    .arg(limit >= 0                 ? QString::number(std::min(limit, k.range.max))
                         : k.range.max < 0x7FFFFFFF ? QString::number(k.range.max)
                                                    : QStringLiteral(u"не более 2147483647")));
        return std::int32_t(v);
    }
    // A 32-bit field that holds a smaller value: never cut to it unchecked.
    std::uint32_t upTo(const KeyDecl& k, const QString& place) {
        const std::uint32_t v = d();
        if (std::int64_t(v) > k.range.max)
            throw LangFieldDamage(
                QStringLiteral(u"%1 = %2: вне пределов поля (допустимо 0..%3)").arg(place).arg(v).arg(k.range.max));
        return v;
    }
    std::uint8_t b() {
        need(1);
        return std::uint8_t(data_[pos_++]);
    }
    qsizetype remaining() const { return data_.size() - pos_; }

private:
    // The reported byte is the file size, which is where the read broke off.
    void need(qsizetype n) {
        if (pos_ + n > data_.size())
            throw LangFieldDamage(QStringLiteral(u"файл обрывается на байте %1, внутри значения: файл обрезан или поврежден")
                                      .arg(data_.size()));
    }
    const QByteArray& data_;
    qsizetype pos_ = 0;
};

// Some counts have no limit when the project's table is empty: grow with what
// the file really holds (every text takes at least two bytes), never by the count.
std::vector<QString> readRun(LangReader& rd, std::int32_t n) {
    std::vector<QString> v;
    v.reserve(std::size_t(std::min<qsizetype>(std::max(n, 0), rd.remaining() / 2)));
    for (std::int32_t i = 0; i < n; ++i) v.push_back(rd.w());
    return v;
}

// A stored translation is found again by the source text it was made for. A
// blank source text says nothing about which item it was, so it is not
// looked up (one translation would go to every item whose source is blank):
// such a translation stays with its position instead, taken back by the item
// at the same place when that one's source is blank too and its other key
// parts (group, code) agree. So a translation typed for an item without a
// source text survives the save and the build.
bool blankKey(const QString& text) { return text.trimmed().isEmpty(); }
// For a key of a number and a text, blankness depends on the text alone. The number still has to
// agree in sameBlankKey.
template <class Number>
bool blankKey(const QPair<Number, QString>& key) { return blankKey(key.second); }
// A pair of texts is blank only when both halves are blank.
bool blankKey(const QPair<QString, QString>& key) { return blankKey(key.first) && blankKey(key.second); }
bool sameBlankKey(const QString& a, const QString& b) { return blankKey(a) && blankKey(b); }
template <class Number>
bool sameBlankKey(const QPair<Number, QString>& a, const QPair<Number, QString>& b) {
    // A blank-keyed item is taken back by position only when its number (a group or a message
    // code) is the same on both sides.
    return a.first == b.first && blankKey(a) && blankKey(b);
}
bool sameBlankKey(const QPair<QString, QString>& a, const QPair<QString, QString>& b) { return blankKey(a) && blankKey(b); }

template <class Key>
void addKeyed(FirstIndex<Key>& index, const Key& key, int i) {
    // Blank keys never enter the index, so a lookup can never hand one blank-keyed translation to
    // many items.
    if (!blankKey(key)) index.add(key, i);
}
// The stored item for the project's item i with key `key`; storedKey(i) is
// the key of the stored item i, or nothing when the file holds no item i.
// The item at the same place comes first when its key agrees: source texts
// repeat (two parameters of one group with one name), and the first match
// alone would give every repeat the first one's translation.
template <class Key, class StoredKey>
int findKeyed(const FirstIndex<Key>& index, const Key& key, std::size_t i, StoredKey storedKey) {
    const std::optional<Key> stored = storedKey(i);
    if (blankKey(key)) return stored && sameBlankKey(*stored, key) ? int(i) : -1;
    if (stored && *stored == key) return int(i);
    return index.find(key);
}

}  // namespace

// Only ASCII letters pass, and from one to three of them. Letters outside A to Z and a to z, such
// as Cyrillic ones, are refused.
bool isValidLangAbbrev(const QString& a) {
    if (a.isEmpty() || a.size() > 3) return false;
    for (QChar c : a)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return false;
    return true;
}

QString langFileRefusal(const QString& path) {
    return QStringLiteral(u"Ошибка открытия языкового файла ") + path + QStringLiteral(u" !") + QChar(10) + QChar(13) +
           QStringLiteral(u"Недопустимая структура данных, сформируйте языковой файл в проекте!");
}

const KeyDeclFile& langFileKeyDecls() { return kLangFile; }

// The write order here must mirror parseLang step for step. A field added, moved or skipped on one
// side shifts every value after it on the other, and parseLang then reports damage or trailing
// bytes.
QByteArray langFileBytes(const TListLang& r) {
    LangWriter o;
    const TLangPageHead& h = r.PageHead;
    o.w(r.FileName);
    o.w(h.NameLang);
    o.w(h.NameEng);
    o.w(h.NameNative);
    o.w(h.KeyboardLayout);
    o.w(h.CodePageAnsi);
    o.w(h.Abbrev);
    o.w(h.IsoName);
    o.signed32(h.Charset);  // any 32-bit value the file held round-trips
    // The list count comes from the vector's size rather than a stored count, so the header always
    // matches the lists written below it.
    const std::int64_t lists = std::int64_t(r.ListTextUni.MListUni.size());
    // These 18 words follow the header order that parseLang reads: eleven counts, then seven text
    // lengths. A negative value throws through d().
    for (std::int64_t v : {std::int64_t(r.CountPrm), std::int64_t(r.CountEdIzm), std::int64_t(r.CountGrp),
                           std::int64_t(r.CountJrn), lists, std::int64_t(r.CountMess), std::int64_t(r.CountHeadTab),
                           std::int64_t(r.CountFiltr), std::int64_t(r.CountSlowSost), std::int64_t(r.CountMapeReg),
                           std::int64_t(r.CountTrShut), std::int64_t(r.LenPrmName), std::int64_t(r.LenSymbol),
                           std::int64_t(r.LenName), std::int64_t(r.LenHelp), std::int64_t(r.LenText),
                           std::int64_t(r.LenEdIzm), std::int64_t(r.LenMess)})
        o.d(v);
    // Parameters.
    const std::int64_t np = r.CountPrm;
    // Indexes past PrmUni yield a default parameter, so the file always holds CountPrm entries per
    // field.
    auto prm = [&](std::int64_t i) -> const TParamUni& {
        static const TParamUni none;
        return (i < std::int64_t(r.PrmUni.size())) ? r.PrmUni[std::size_t(i)] : none;
    };
    // The section is written only for a positive count, which is the same test parseLang applies
    // before reading it.
    if (np > 0) {
        for (std::int64_t i = 0; i < np; ++i) o.w(prm(i).Name);
        for (std::int64_t i = 0; i < np; ++i) o.w(textAt(r.PrmNameSrc, i));
        for (std::int64_t i = 0; i < np; ++i) o.b(prm(i).IDGR);
        for (std::int64_t i = 0; i < np; ++i) o.b(prm(i).IDPRM);
        for (std::int64_t i = 0; i < np; ++i) o.w(prm(i).FullName);
        for (std::int64_t i = 0; i < np; ++i) o.w(prm(i).OFSHLP);
        for (std::int64_t i = 0; i < np; ++i) o.w(textAt(r.PrmHelpSrc, i));
    }
    // Text lists.
    for (const TTextUni& t : r.ListTextUni.MListUni) {
        // Each list carries its own value count, because lists differ in length. The reader bounds
        // each one by twice the project's parameter count.
        const std::int64_t n = std::int64_t(t.Texts.size());
        o.d(n);
        o.b(t.Gr);
        o.b(t.InGr);
        o.w(t.Name);
        for (std::int64_t m = 0; m < n; ++m) o.w(t.Texts[std::size_t(m)]);
        for (std::int64_t m = 0; m < n; ++m) o.w(textAt(t.TextsSrc, m));
    }
    // Units.
    if (r.CountEdIzm > 0) {
        for (std::int64_t i = 0; i < r.CountEdIzm; ++i) o.w(textAt(r.EdIzmText, i));
        for (std::int64_t i = 0; i < r.CountEdIzm; ++i) o.w(textAt(r.EdIzmTextSrc, i));
        for (std::int64_t i = 0; i < r.CountEdIzm; ++i) o.w(textAt(r.EdIzmCode, i));
    }
    // Groups.
    if (r.CountGrp > 0) {
        static const TGroupUni noGroup;
        auto g = [&](std::int64_t i) -> const TGroupUni& {
            return i < std::int64_t(r.GrpUni.size()) ? r.GrpUni[std::size_t(i)] : noGroup;
        };
        // The group number is written as a full word, but the reader accepts only 0 to 255 here.
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.d(g(i).Gr);
        // The menu flag is written as exactly 0 or 1, because the reader's range for IsMenu is 0
        // to 1.
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.d(g(i).IsMenu != 0 ? 1 : 0);
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.w(g(i).Name);
        // The parent may be negative, so it is written with its bits as they are. The reader casts
        // it back to int32.
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.signed32(g(i).Parent);
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.w(textAt(r.GrpNameSrc, i));
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.w(g(i).Help);
        for (std::int64_t i = 0; i < r.CountGrp; ++i) o.w(textAt(r.GrpHelpSrc, i));
    }
    // Journal records.
    if (r.CountJrn > 0) {
        static const TJrnRecNUni noJrn;
        auto j = [&](std::int64_t i) -> const TJrnRecNUni& {
            return i < std::int64_t(r.JrnUni.size()) ? r.JrnUni[std::size_t(i)] : noJrn;
        };
        // The record number is written as a full word, but the reader accepts only 16-bit values.
        for (std::int64_t i = 0; i < r.CountJrn; ++i) o.d(j(i).Num);
        for (std::int64_t i = 0; i < r.CountJrn; ++i) o.w(j(i).Name);
        for (std::int64_t i = 0; i < r.CountJrn; ++i) o.w(textAt(r.JrnNameSrc, i));
        for (std::int64_t i = 0; i < r.CountJrn; ++i) o.w(j(i).Help);
        for (std::int64_t i = 0; i < r.CountJrn; ++i) o.w(textAt(r.JrnHelpSrc, i));
    }
    // Messages in this language and in the source language.
    for (const TMasMessPultUni* mp : {&r.MessPult, &r.MessPultSrc}) {
        const std::int64_t n = mp->Count;
        o.d(n);
        // Missing items are written as code 0 with an empty text, so each block still holds Count
        // entries.
        for (std::int64_t i = 0; i < n; ++i) o.d(i < std::int64_t(mp->Items.size()) ? mp->Items[std::size_t(i)].Code : 0);
        for (std::int64_t i = 0; i < n; ++i)
            o.w(i < std::int64_t(mp->Items.size()) ? mp->Items[std::size_t(i)].Text : QString());
    }
    // Column heads.
    for (const TMasHeadTableUni* ht : {&r.HeadTab, &r.HeadTabSrc}) {
        const std::int64_t n = ht->Count;
        static const THeadTableLUni noHead;
        auto e = [&](std::int64_t i) -> const THeadTableLUni& {
            return i < std::int64_t(ht->Items.size()) ? ht->Items[std::size_t(i)] : noHead;
        };
        o.d(n);
        for (std::int64_t i = 0; i < n; ++i) o.w(e(i).Key);
        for (std::int64_t i = 0; i < n; ++i) o.w(e(i).Heading);
        for (std::int64_t i = 0; i < n; ++i) o.w(e(i).FullName);
    }
    // Pairs of texts.
    auto pair = [&](std::int32_t n, const std::vector<QString>& a, const std::vector<QString>& b) {
        if (n <= 0) return;
        for (std::int64_t i = 0; i < n; ++i) o.w(textAt(a, i));
        for (std::int64_t i = 0; i < n; ++i) o.w(textAt(b, i));
    };
    pair(r.CountFiltr, r.FiltrName, r.FiltrNameSrc);
    pair(r.CountSlowSost, r.SlowSostName, r.SlowSostNameSrc);
    pair(r.CountMapeReg, r.MapeRegName, r.MapeRegNameSrc);
    pair(r.CountTrShut, r.TrShutText, r.TrShutTextSrc);
    // Fixed texts.
    for (const QString& s : r.DopInf) o.w(s);
    return o.out;
}

void SaveLangFile(const QString& path, int row) {
    const auto& langs = langTables().ListLang;
    // The row is checked before the bytes are built, and a failed write becomes a runtime_error
    // carrying the writer's message.
    if (row < 0 || std::size_t(row) >= langs.size()) throw std::out_of_range("no such language row");
    const QByteArray bytes = langFileBytes(langs[std::size_t(row)]);
    QString error;
    if (!writeFileAtomic(path, bytes, &error)) throw std::runtime_error(error.toStdString());
}

// The reader itself; *damage gets the reason in words for the user when a
// value stands past its field or the file goes on past its end.
static bool parseLang(const QByteArray& bytes, TListLang& s, QString* why, QString* damage) {
    const ProjectModel& m = model();
    const ConsoleTables& c = consoleTables();
    const LangTables& t = langTables();
    // The count limits are taken from the project as it is now, at twice each table's size.
    const std::int64_t nParams = std::int64_t(m.TblParam.size());
    // An empty project table sets no limit instead of a limit of zero. For example, 0 head-table
    // rows give -1 (unbounded), while 12 rows give a limit of 12.
    auto limitOf = [](std::size_t n) { return n == 0 ? std::int64_t(-1) : std::int64_t(n); };
    try {
        LangReader rd(bytes);
        // Fetches the declaration of a Header key in kLangFile, and the declared range of each
        // count comes from it.
        const auto K = [](const char* key) -> const KeyDecl& { return declaredKey(kLangFile, "Header", key); };
        TLangPageHead& h = s.PageHead;
        // The header's texts in their order in the stream.
        const std::pair<const char*, QString*> texts[] = {
            {"FileName", &s.FileName},     {"NameLang", &h.NameLang},         {"NameEng", &h.NameEng},
            {"NameNative", &h.NameNative}, {"KeyboardLayout", &h.KeyboardLayout}, {"CodePageAnsi", &h.CodePageAnsi},
            {"Abbrev", &h.Abbrev},         {"IsoName", &h.IsoName}};
        // The header texts are read in the order the writer emits them.
        for (const auto& [key, field] : texts) {
            (void)K(key);
            *field = rd.w();
            // The abbreviation names the file a save writes: letters only.
            if (field == &h.Abbrev && !isValidLangAbbrev(h.Abbrev))
                throw LangFieldDamage(
                    QStringLiteral(u"сокращение языка \"%1\" должно состоять из 1-3 латинских букв").arg(h.Abbrev));
        }
        (void)K("Charset");
        // Read as a raw word and cast to int32, so the two's-complement value the writer stored
        // comes back unchanged.
        h.Charset = std::int32_t(rd.d());
        // For example, a project with 40 parameters accepts up to 80 here.
        s.CountPrm = rd.count(K("CountPrm"), 2 * nParams, u"число параметров");
        s.CountEdIzm = rd.count(K("CountEdIzm"), 2 * std::int64_t(m.TblEdIzm.size()), u"число единиц измерения");
        s.CountGrp = rd.count(K("CountGrp"), 2 * std::int64_t(m.TblGroup.size()), u"число групп");
        s.CountJrn = rd.count(K("CountJrn"), 2 * std::int64_t(m.TblJrnRecN.size()), u"число записей журнала");
        const std::int32_t nLists = rd.count(K("CountLists"), 2 * nParams, u"число текстовых списков");
        // When the project has no messages the limit is 0, so any nonzero stored count is refused.
        // The value read here is replaced at 742 by the count of the translated block.
        s.CountMess = rd.count(K("CountMess"), t.MasMessPult.Count, u"число сообщений");
        s.CountHeadTab = rd.count(K("CountHeadTab"), limitOf(c.HeadTable.size()), u"число заголовков столбцов");
        s.CountFiltr = rd.count(K("CountFiltr"), kFiltrCount, u"число фильтров");
        s.CountSlowSost = rd.count(K("CountSlowSost"), limitOf(c.NameSlowSostSU.size()), u"число слов состояния");
        s.CountMapeReg = rd.count(K("CountMapeReg"), limitOf(t.NameStrTabW.size()), u"число карт регистров");
        s.CountTrShut = rd.count(K("CountTrShut"), limitOf(c.NameWindLng.size()), u"число текстов поиска неисправностей");
        const std::pair<const char*, std::int32_t*> lengths[] = {
            {"LenPrmName", &s.LenPrmName}, {"LenSymbol", &s.LenSymbol}, {"LenName", &s.LenName}, {"LenHelp", &s.LenHelp},
            {"LenText", &s.LenText},       {"LenEdIzm", &s.LenEdIzm},   {"LenMess", &s.LenMess}};
        // The lengths have no project limit; only the declared range of 0 to 254 applies.
        for (const auto& [key, len] : lengths) *len = rd.count(K(key), -1, u"длина текста");
        // Parameters.
        const std::size_t np = std::size_t(s.CountPrm);
        // The table is sized before the field loops, which each fill every element. A count of
        // zero empties it.
        s.PrmUni.assign(np, TParamUni{});
        if (np > 0) {
            for (TParamUni& p : s.PrmUni) p.Name = rd.w();
            s.PrmNameSrc = readRun(rd, s.CountPrm);
            for (TParamUni& p : s.PrmUni) p.IDGR = rd.b();
            for (TParamUni& p : s.PrmUni) p.IDPRM = rd.b();
            for (TParamUni& p : s.PrmUni) p.FullName = rd.w();
            for (TParamUni& p : s.PrmUni) p.OFSHLP = rd.w();
            s.PrmHelpSrc = readRun(rd, s.CountPrm);
        }
        // Text lists.
        s.ListTextUni.MListUni.assign(std::size_t(nLists), TTextUni{});
        for (TTextUni& l : s.ListTextUni.MListUni) {
            // Each list's value count is bounded by twice the parameter count. The number of lists
            // is kept only as the size of MListUni.
            const std::int32_t n = rd.count(declaredKey(kLangFile, "List", "Count"), 2 * nParams, u"число значений списка");
            l.Gr = rd.b();
            l.InGr = rd.b();
            l.Name = rd.w();
            l.Texts = readRun(rd, n);
            l.TextsSrc = readRun(rd, n);
        }
        // Units.
        if (s.CountEdIzm > 0) {
            s.EdIzmText = readRun(rd, s.CountEdIzm);
            s.EdIzmTextSrc = readRun(rd, s.CountEdIzm);
            s.EdIzmCode = readRun(rd, s.CountEdIzm);
        }
        // Groups.
        s.GrpUni.assign(std::size_t(s.CountGrp), TGroupUni{});
        if (s.CountGrp > 0) {
            // Each group number goes through upTo before it is narrowed to a byte. The place text
            // names the group's index for the message.
            for (std::size_t i = 0; i < s.GrpUni.size(); ++i)
                s.GrpUni[i].Gr = std::uint8_t(rd.upTo(declaredKey(kLangFile, "Group", "Gr"), QStringLiteral(u"группа %1: номер группы").arg(i)));
            for (std::size_t i = 0; i < s.GrpUni.size(); ++i)
                s.GrpUni[i].IsMenu = std::uint8_t(rd.upTo(declaredKey(kLangFile, "Group", "IsMenu"), QStringLiteral(u"группа %1: признак меню").arg(i)));
            for (TGroupUni& g : s.GrpUni) g.Name = rd.w();
            // The cast restores a negative parent written by signed32.
            for (TGroupUni& g : s.GrpUni) g.Parent = std::int32_t(rd.d());
            s.GrpNameSrc = readRun(rd, s.CountGrp);
            for (TGroupUni& g : s.GrpUni) g.Help = rd.w();
            s.GrpHelpSrc = readRun(rd, s.CountGrp);
        }
        // Journal records.
        s.JrnUni.assign(std::size_t(s.CountJrn), TJrnRecNUni{});
        if (s.CountJrn > 0) {
            for (std::size_t i = 0; i < s.JrnUni.size(); ++i)
                s.JrnUni[i].Num = std::uint16_t(rd.upTo(declaredKey(kLangFile, "Journal", "Num"), QStringLiteral(u"запись журнала %1: номер").arg(i)));
            for (TJrnRecNUni& j : s.JrnUni) j.Name = rd.w();
            s.JrnNameSrc = readRun(rd, s.CountJrn);
            for (TJrnRecNUni& j : s.JrnUni) j.Help = rd.w();
            s.JrnHelpSrc = readRun(rd, s.CountJrn);
        }
        // Messages.
        for (TMasMessPultUni* mp : {&s.MessPult, &s.MessPultSrc}) {
            // No project limit applies, but the declared range keeps n at or below 255, so the
            // byte-wide Count holds it exactly.
            const std::int32_t n = rd.count(declaredKey(kLangFile, "Message", "Count"), -1, u"число сообщений группы");
            mp->Count = std::uint8_t(n);
            mp->Items.assign(std::size_t(n), TDescriptorMessPultUni{});
            for (std::size_t i = 0; i < mp->Items.size(); ++i)
                mp->Items[i].Code = std::uint8_t(rd.upTo(declaredKey(kLangFile, "Message", "Code"), QStringLiteral(u"сообщение %1: код").arg(i)));
            for (auto& e : mp->Items) e.Text = rd.w();
        }
        // The header count becomes the translated block's own count, since the blocks are what the
        // rest of the code indexes.
        s.CountMess = s.MessPult.Count;
        // Column heads.
        for (TMasHeadTableUni* ht : {&s.HeadTab, &s.HeadTabSrc}) {
            const std::int32_t n = rd.count(declaredKey(kLangFile, "HeadTab", "Count"), -1, u"число заголовков группы");
            ht->Count = std::uint8_t(n);
            ht->Items.assign(std::size_t(n), THeadTableLUni{});
            for (auto& e : ht->Items) e.Key = rd.w();
            for (auto& e : ht->Items) e.Heading = rd.w();
            for (auto& e : ht->Items) e.FullName = rd.w();
        }
        s.CountHeadTab = s.HeadTab.Count;
        // Pairs of texts: filters, status words, register maps, troubleshooting.
        auto pair = [&](std::int32_t n, std::vector<QString>& a, std::vector<QString>& b) {
            if (n <= 0) return;
            a = readRun(rd, n);
            b = readRun(rd, n);
        };
        pair(s.CountFiltr, s.FiltrName, s.FiltrNameSrc);
        pair(s.CountSlowSost, s.SlowSostName, s.SlowSostNameSrc);
        pair(s.CountMapeReg, s.MapeRegName, s.MapeRegNameSrc);
        pair(s.CountTrShut, s.TrShutText, s.TrShutTextSrc);
        // Fixed texts.
        for (QString& d : s.DopInf) d = rd.w();
        // The file ends there: bytes after it mean a count the file does not
        // match (a lowered filter count reads everything after it shifted).
        if (rd.remaining() != 0)
            throw LangFieldDamage(QStringLiteral(u"после конца данных еще %1 байт: число записей в заголовке не "
                                                 u"соответствует файлу")
                                      .arg(rd.remaining()));
    } catch (const LangFieldDamage& e) {
        // LangFieldDamage is caught before std::exception, from which it derives. Reversing the
        // two handlers would lose the damage text.
        if (why) *why = e.reason;
        if (damage) *damage = e.reason;
        return false;
    } catch (const std::exception& e) {
        // Other failures, such as a failed allocation, give only `why`; `damage` stays empty.
        if (why) *why = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// The public form, without the damage text that LoadLangFile shows to the user.
bool parseLangFile(const QByteArray& bytes, TListLang& s, QString* why) { return parseLang(bytes, s, why, nullptr); }

// Rebuilds row `row` of ListLang from the project's tables and carries over the translations `s`
// holds. The row must already exist; the index is not checked here. Counts always come from the
// project, not the file. For the source language every text is the project's own. For any other
// language each translation is cleared, then filled from `s` where a stored item matches.
void mergeLangRow(const TListLang& s, int row) {
    const ProjectModel& m = model();
    const ConsoleTables& c = consoleTables();
    const LangTables& t = langTables();
    TListLang& r = langTables().ListLang[std::size_t(row)];
    // Clamps a count below at 0 and above at the table size. For example, a table of 10 with a
    // count of -3 gives 0.
    auto upTo = [](std::size_t table, std::int32_t count) { return std::min(table, std::size_t(std::max(count, 0))); };

    // a to e: counts, page head, limits and array sizes from the project.
    r.CountPrm = std::int32_t(m.TblParam.size());
    r.CountEdIzm = std::int32_t(m.TblEdIzm.size());
    r.ListTextUni.MListUni.clear();
    BuildListTextUni(m.TblParam, r.ListTextUni);
    r.CountGrp = std::int32_t(m.TblGroup.size());
    r.CountJrn = std::int32_t(m.TblJrnRecN.size());
    r.FileName = s.FileName;
    {
        // The layout handle and the Shown flag belong to the window rather than the file, so they
        // survive the replacement of the page head.
        const std::uint32_t layout = r.PageHead.LayoutHandle;
        const std::uint8_t shown = r.PageHead.Shown;
        r.PageHead = s.PageHead;
        r.PageHead.LayoutHandle = layout;
        r.PageHead.Shown = shown;
        r.PageHead.RowLang = row;
    }
    const bool source = isSourceLanguage(r);
    const bool translate = !source;
    r.CountMess = t.MasMessPult.Count;
    r.MessPult.Count = t.MasMessPult.Count;
    r.MessPultSrc.Count = t.MasMessPult.Count;
    // Capped at 255, the most heads the file's HeadTab count range accepts.
    r.CountHeadTab = std::int32_t(std::min<std::size_t>(c.HeadTable.size(), 255));
    r.CountFiltr = kFiltrCount;
    r.CountSlowSost = std::int32_t(c.NameSlowSostSU.size());
    r.CountMapeReg = std::int32_t(t.NameStrTabW.size());
    r.CountTrShut = std::int32_t(c.NameWindLng.size());
    CopyLangTextLengths(r, s);
    ReserveListLang(r, false);
    // The loops below index PrmUni, GrpUni, JrnUni, the Src arrays and the message and head items
    // up to the counts set above, without checks. The counts and this sizing must therefore come
    // before them.
    r.MessPultSrc.Items.resize(std::size_t(r.CountMess));

    // Parameters: names by group and source full name, helps by group and source help.
    {
        FirstIndex<QPair<int, QString>> byName, byHelp;
        // The component a stored item was made for names it best: a
        // parameter moved in the table keeps its own translation even when
        // another of its group has the same source text.
        FirstIndex<QString> byInst;
        // The indexes are filled only when translating. For the source language they stay empty
        // and only the project's texts are copied.
        if (translate)
            for (std::size_t k = 0; k < s.PrmUni.size(); ++k) {
                addKeyed(byName, {s.PrmUni[k].IDGR, textAt(s.PrmNameSrc, std::int64_t(k))}, int(k));
                addKeyed(byHelp, {s.PrmUni[k].IDGR, textAt(s.PrmHelpSrc, std::int64_t(k))}, int(k));
                if (!s.PrmUni[k].Name.isEmpty()) byInst.add(s.PrmUni[k].Name, int(k));
            }
        const std::size_t n = upTo(m.TblParam.size(), r.CountPrm);
        for (std::size_t i = 0; i < n; ++i) {
            const TParam& p = m.TblParam[i];
            TParamUni& u = r.PrmUni[i];
            // The entry is reset first, so nothing from the row's previous content survives
            // ParamToParamUni.
            u = TParamUni{};
            ParamToParamUni(p, u);
            r.PrmNameSrc[i] = p.FullName;
            r.PrmHelpSrc[i] = p.OFSHLP;
            if (!translate) continue;
            // The translation starts empty, so a parameter with no stored match shows no text
            // instead of its source text.
            u.FullName.clear();
            u.OFSHLP.clear();
            // Builds the storedKey function for findKeyed: the stored group paired with the stored
            // source text of one column, or nothing past either table.
            const auto stored = [&s](const std::vector<QString>& src) {
                return [&s, &src](std::size_t k) -> std::optional<QPair<int, QString>> {
                    if (k >= s.PrmUni.size() || k >= src.size()) return std::nullopt;
                    return QPair<int, QString>{s.PrmUni[k].IDGR, src[k]};
                };
            };
            const int inst = p.Name.isEmpty() ? -1 : byInst.find(p.Name);
            const auto find = [&](const FirstIndex<QPair<int, QString>>& index, const QPair<int, QString>& key,
                                  const std::vector<QString>& src) {
                const auto storedKey = stored(src);
                // The instance match wins only when that stored item has the same group and source
                // text. For example, a parameter moved from position 3 to 5 keeps item 3's
                // translation even if item 5 has the same text.
                if (inst >= 0 && !blankKey(key) && storedKey(std::size_t(inst)) == key) return inst;
                return findKeyed(index, key, i, storedKey);
            };
            if (const int k = find(byName, {p.IDGR, p.FullName}, s.PrmNameSrc); k >= 0)
                u.FullName = s.PrmUni[std::size_t(k)].FullName;
            if (const int k = find(byHelp, {p.IDGR, p.OFSHLP}, s.PrmHelpSrc); k >= 0)
                u.OFSHLP = s.PrmUni[std::size_t(k)].OFSHLP;
        }
    }
    // Text lists: the project's, then the values of every stored list of the same name.
    {
        auto& lists = r.ListTextUni.MListUni;
        const auto& src = t.ListText.MListUni;
        // The table is grown but never shrunk, so lists past the catalogue's that BuildListTextUni
        // produced remain.
        lists.resize(std::max(lists.size(), src.size()));
        QHash<QString, std::size_t> byName;
        for (std::size_t j = 0; j < src.size(); ++j) {
            lists[j] = src[j];
            // Translated values are emptied, but their number stays equal to the source values'.
            if (translate) lists[j].Texts.assign(lists[j].TextsSrc.size(), QString());
            // With duplicate list names the first list takes every stored list of that name.
            if (!byName.contains(src[j].Name)) byName.insert(src[j].Name, j);
        }
        if (translate)
            for (const TTextUni& k : s.ListTextUni.MListUni) {
                const auto it = byName.constFind(k.Name);
                if (it == byName.cend()) continue;
                TTextUni& l = lists[*it];
                for (std::size_t v = 0; v < l.Texts.size() && v < k.Texts.size(); ++v) l.Texts[v] = k.Texts[v];
            }
    }
    // Units match by position.
    {
        const std::size_t n = upTo(m.TblEdIzm.size(), r.CountEdIzm);
        for (std::size_t i = 0; i < n; ++i) {
            r.EdIzmCode[i] = m.TblEdIzm[i].Ident;
            r.EdIzmText[i] = m.TblEdIzm[i].Text;
            r.EdIzmTextSrc[i] = m.TblEdIzm[i].Text;
            // The stored unit at the same position gives the translation. A position past the
            // stored table leaves it empty.
            if (translate) r.EdIzmText[i] = i < s.EdIzmText.size() ? s.EdIzmText[i] : QString();
        }
    }
    // Groups match by group number and kind; the stored record replaces the group.
    {
        // The key is the group number with the menu flag reduced to 0 or 1. The first stored group
        // of each key is the one found.
        FirstIndex<QPair<int, int>> byKey;
        if (translate)
            for (std::size_t k = 0; k < s.GrpUni.size(); ++k) byKey.add({s.GrpUni[k].Gr, s.GrpUni[k].IsMenu ? 1 : 0}, int(k));
        const std::size_t n = upTo(m.TblGroup.size(), r.CountGrp);
        for (std::size_t i = 0; i < n; ++i) {
            const TGroup& g = m.TblGroup[i];
            TGroupUni& u = r.GrpUni[i];
            u = g;
            r.GrpNameSrc[i] = g.Name;
            r.GrpHelpSrc[i] = g.Help;
            if (!translate) continue;
            u.Name.clear();
            u.Help.clear();
            if (const int k = byKey.find({g.Gr, g.IsMenu ? 1 : 0}); k >= 0) {
                const TGroupUni& f = s.GrpUni[std::size_t(k)];
                u = TGroupUni{f.Name, 0, f.Help, 0, f.Gr, f.IsMenu, f.Parent, 0, 0, 0, 0};
            }
        }
    }
    // Journal records match by key; the stored record replaces the record.
    {
        // The key is the record number. The first stored record of each number is the one found.
        FirstIndex<int> byKey;
        if (translate)
            for (std::size_t k = 0; k < s.JrnUni.size(); ++k) byKey.add(s.JrnUni[k].Num, int(k));
        const std::size_t n = upTo(m.TblJrnRecN.size(), r.CountJrn);
        for (std::size_t i = 0; i < n; ++i) {
            const TJrnRecN& j = m.TblJrnRecN[i];
            TJrnRecNUni& u = r.JrnUni[i];
            u = j;
            r.JrnNameSrc[i] = j.Name;
            r.JrnHelpSrc[i] = j.Help;
            if (!translate) continue;
            u.Name.clear();
            u.Help.clear();
            if (const int k = byKey.find(j.Num); k >= 0) {
                const TJrnRecNUni& f = s.JrnUni[std::size_t(k)];
                u = TJrnRecNUni{f.Num, f.Name, 0, {}, 0, f.Help, 0};
            }
        }
    }
    // Messages match by source code and source text.
    if (t.MasMessPult.Count > 0) {
        FirstIndex<QPair<int, QString>> byKey;
        if (translate)
            for (std::size_t k = 0; k < s.MessPultSrc.Items.size() && k < s.MessPult.Items.size(); ++k)
                addKeyed(byKey, {s.MessPultSrc.Items[k].Code, s.MessPultSrc.Items[k].Text}, int(k));
        const std::size_t n = upTo(t.MasMessPult.Items.size(), r.CountMess);
        for (std::size_t i = 0; i < n; ++i) {
            const TDescriptorMessPultUni& d = t.MasMessPult.Items[i];
            // Both copies start as the project's message, and the translated copy's text is
            // cleared below.
            r.MessPult.Items[i] = d;
            r.MessPultSrc.Items[i] = d;
            if (!translate) continue;
            r.MessPult.Items[i].Text.clear();
            const auto stored = [&s](std::size_t k) -> std::optional<QPair<int, QString>> {
                if (k >= s.MessPultSrc.Items.size() || k >= s.MessPult.Items.size()) return std::nullopt;
                return QPair<int, QString>{s.MessPultSrc.Items[k].Code, s.MessPultSrc.Items[k].Text};
            };
            if (const int k = findKeyed(byKey, {d.Code, d.Text}, i, stored); k >= 0)
                r.MessPult.Items[i].Text = s.MessPult.Items[std::size_t(k)].Text;
        }
    }
    // Column heads match by source key and source full name.
    if (!c.HeadTable.empty()) {
        // A failure while building heads is logged and stops only this section; the heads filled
        // before it stay.
        try {
            FirstIndex<QPair<QString, QString>> byKey;
            if (translate)
                for (std::size_t k = 0; k < s.HeadTabSrc.Items.size() && k < s.HeadTab.Items.size(); ++k)
                    addKeyed(byKey, {s.HeadTabSrc.Items[k].Key, s.HeadTabSrc.Items[k].FullName}, int(k));
            FirstIndex<QString> params;
            // The first parameter of each name is the one a head uses for its unit.
            for (std::size_t p = 0; p < m.TblParam.size(); ++p) params.add(m.TblParam[p].Name, int(p));
            const std::size_t n = upTo(c.HeadTable.size(), r.CountHeadTab);
            for (std::size_t i = 0; i < n; ++i) {
                const THeadTable& h = c.HeadTable[i];
                const int p = params.find(h.Name);
                THeadTableLUni& e = r.HeadTab.Items[i];
                THeadTableLUni& es = r.HeadTabSrc.Items[i];
                // Key and FullName are the same in both entries. Only the heading differs, built
                // for this row in one and for row 0 in the other.
                e = {h.Name, p >= 0 ? HeadingWithUnit(h.NameColumn, p, row) : h.NameColumn, h.NamePrm};
                es = {h.Name, p >= 0 ? HeadingWithUnit(h.NameColumn, p, 0) : h.NameColumn, h.NamePrm};
                if (!translate) continue;
                // The heading alone is cleared, so a head without a stored match keeps its key and
                // full name but shows an empty heading.
                e.Heading.clear();
                const auto stored = [&s](std::size_t k) -> std::optional<QPair<QString, QString>> {
                    if (k >= s.HeadTabSrc.Items.size() || k >= s.HeadTab.Items.size()) return std::nullopt;
                    return QPair<QString, QString>{s.HeadTabSrc.Items[k].Key, s.HeadTabSrc.Items[k].FullName};
                };
                if (const int k = findKeyed(byKey, {es.Key, es.FullName}, i, stored); k >= 0)
                    e.Heading = s.HeadTab.Items[std::size_t(k)].Heading;
            }
        } catch (const std::exception& e) {
            // The heads filled so far stay; the rest of the row is still merged.
            mainSink().addLogLine(QStringLiteral(u"Заголовки столбцов не перенесены: ") + QString::fromLocal8Bit(e.what()),
                                  LogBlack);
        } catch (...) {
            mainSink().addLogLine(QStringLiteral(u"Заголовки столбцов не перенесены: неизвестная ошибка"), LogBlack);
        }
    }
    // Filters, status words, register maps, troubleshooting texts match by source text.
    auto pairs = [&](const std::vector<QString>& project, std::size_t count, std::vector<QString>& text,
                     std::vector<QString>& textSrc, const std::vector<QString>& sText, const std::vector<QString>& sSrc) {
        // The text vectors grow to `count` but never shrink, so entries past the project's table
        // keep their earlier content.
        text.resize(std::max(text.size(), count));
        textSrc.resize(std::max(textSrc.size(), count));
        FirstIndex<QString> byKey;
        if (translate)
            for (std::size_t k = 0; k < sSrc.size() && k < sText.size(); ++k) addKeyed(byKey, sSrc[k], int(k));
        const std::size_t n = std::min(project.size(), count);
        for (std::size_t i = 0; i < n; ++i) {
            // Both vectors start as the project text, and textSrc[i] then serves as the lookup
            // key.
            text[i] = textSrc[i] = project[i];
            if (!translate) continue;
            text[i].clear();
            const auto stored = [&](std::size_t k) -> std::optional<QString> {
                if (k >= sSrc.size() || k >= sText.size()) return std::nullopt;
                return sSrc[k];
            };
            if (const int k = findKeyed(byKey, textSrc[i], i, stored); k >= 0) text[i] = sText[std::size_t(k)];
        }
    };
    {
        std::vector<QString> filters;
        // The filter names come from FiltrTrend. Only the first kFiltrCount of them fill entries,
        // and with fewer filters the later entries are left as they were.
        for (const TFiltr& f : c.FiltrTrend) filters.push_back(f.Name);
        pairs(filters, std::size_t(kFiltrCount), r.FiltrName, r.FiltrNameSrc, s.FiltrName, s.FiltrNameSrc);
    }
    pairs(c.NameSlowSostSU, std::size_t(r.CountSlowSost), r.SlowSostName, r.SlowSostNameSrc, s.SlowSostName,
          s.SlowSostNameSrc);
    pairs(t.NameStrTabW, std::size_t(r.CountMapeReg), r.MapeRegName, r.MapeRegNameSrc, s.MapeRegName, s.MapeRegNameSrc);
    pairs(c.NameWindLng, std::size_t(r.CountTrShut), r.TrShutText, r.TrShutTextSrc, s.TrShutText, s.TrShutTextSrc);
    // Fixed texts.
    r.DopInf = translate ? s.DopInf : t.DopInfSrc;
}

// Throws when the file cannot be read. Returns false after showing a message when the content is
// refused. Returns true once the row is merged. ListLang is changed only after a successful parse.
bool LoadLangFile(const QString& path, int row) {
    QByteArray bytes;
    QString why;
    if (readUserFile(path, bytes, &why) != ReadOutcome::Read) {
        const PathKind kind = pathKind(path);
        // The reader's reason is added only for a path that is neither absent nor a regular file.
        // A missing file or an unreadable regular file is named by its path alone.
        throw std::runtime_error((QStringLiteral(u"Не открыт языковой файл ") + path +
                                  (kind == PathKind::Absent || kind == PathKind::Regular ? QString() : u'\n' + why))
                                     .toStdString());
    }
    const QString progress = QStringLiteral(u"Загрузка подключенного языка ") + QString::number(row);
    mainSink().showProgress(progress, 1, 50);
    noteFileLoaded(path, bytes);  // its save asks before replacing another program's change
    TListLang s;
    s.PageHead.RowLang = row;
    QString damage;
    // A negative row is refused with the same message before any parsing, and `damage` is then
    // empty.
    if (row < 0 || !parseLang(bytes, s, nullptr, &damage)) {
        // The refusal names what is wrong and where: a value past its field,
        // a count the project cannot hold, a file cut inside a value.
        dialogs().messageBox(langFileRefusal(path) + (damage.isEmpty() ? QString() : QStringLiteral("\n") + damage),
                             mainCaption(), mb::Ok | mb::IconError);
        return false;
    }
    mainSink().showProgress(progress, 25, 50);
    auto& langs = langTables().ListLang;
    // Grows the table so that mergeLangRow's unchecked index is valid. Rows added here start
    // default-constructed.
    if (std::size_t(row) >= langs.size()) langs.resize(std::size_t(row) + 1);
    mergeLangRow(s, row);
    mainSink().showProgress(progress, 50, 50);
    return true;
}

}  // namespace movra
