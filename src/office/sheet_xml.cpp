#include "office/sheet_xml.h"

#include <QXmlStreamReader>

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "office/office_conventions.h"

namespace movra {
namespace {

// What expat is given at a time: about what a stream parser reads ahead.
constexpr int kXmlPiece = 32 << 10;
// A text run (<t>) is kept only this far: its escapes undone, it shrinks at
// most sevenfold ("_x0041_" is one character), so a longer one is past what a
// cell holds whatever it says.
constexpr qsizetype kRunKept = 8 * kCellTextMax;

// The UTF-16 code units of UTF-8 text, as a QString of it counts them: one
// per character, two past U+FFFF.
qsizetype utf16Units(std::string_view s) {
    qsizetype n = 0;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        n += ((b & 0xC0) != 0x80 ? 1 : 0) + (b >= 0xF0 ? 1 : 0);
    }
    return n;
}

QString qtext(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// "B12" -> (12, 2); the fault when the address is none: no column letters
// (Invalid), a column past the sheet's last, or a row number that is no row.
FieldFault cellAddress(std::string_view a, int& row, int& col) {
    std::size_t i = 0;
    col = 0;
    while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
        col = col * 26 + ((a[i] & ~0x20) - 'A' + 1);
        if (col > kSheetColumns) return FieldFault::OutOfRange;
        ++i;
    }
    if (col == 0) return FieldFault::Invalid;
    std::int64_t r = 0;
    const FieldFault fault = parseMarkupField(a.substr(i), kSheetRowNumbers, r);
    row = int(r);
    return fault;
}

// The cells of a sheet from the events of its XML: where a row or a cell
// starts, a value, an inline text of runs (phonetic runs left out), a formula.
// Fed by either parser, it reads as the stream reader always read: a cell's
// value or text is the last one it holds, an element inside a value is
// broken XML, and a cell cut by damage is taken as far as it came, so that
// its own fault is named before the damage.
class SheetReading {
public:
    SheetReading(long long r0, long long c0, long long r1, long long c1, const SheetXmlCell& emit,
                 const std::vector<SheetCell::Typed>& dateStyles)
        : r0_(r0), c0_(c0), r1_(r1), c1_(c1), emit_(emit), dateStyles_(dateStyles) {}

    bool stopped() const { return stopped_; }
    const SheetXmlEnd& end() const { return end_; }
    void stop(SheetXmlEnd::Kind kind, int row = 0, int col = 0) {
        if (stopped_) return;
        stopped_ = true;
        end_.kind = kind;
        end_.row = row;
        end_.col = col;
    }
    // A number or an address that is none, with what is wrong with it.
    void stopOn(SheetXmlEnd::Kind kind, std::string_view value, FieldFault fault, int row = 0, int col = 0) {
        stop(kind, row, col);
        end_.value = qtext(value);
        end_.fault = fault;
    }

    // `attr(name)`: the unprefixed attribute's value, nullopt when absent.
    template <class Attr>
    void start(std::string_view name, const Attr& attr) {
        if (stopped_) return;
        switch (mode_) {
            case Outside:
                if (name == "row") {
                    // A row without its number follows the one before.
                    std::int64_t r = row_ + 1;
                    if (const auto v = attr("r")) {
                        if (const FieldFault fault = parseMarkupField(*v, kSheetRowNumbers, r); fault != FieldFault::None) {
                            stopOn(SheetXmlEnd::BadRow, *v, fault);
                            return;
                        }
                    }
                    row_ = r;
                    col_ = 0;
                    // Rows come in order: the block is complete.
                    if (row_ > r1_) stop(SheetXmlEnd::Read);
                } else if (name == "c") {
                    // A cell without its address follows the one before.
                    int r = int(row_), c = col_ + 1;
                    if (const auto a = attr("r")) {
                        if (const FieldFault fault = cellAddress(*a, r, c); fault != FieldFault::None) {
                            stopOn(SheetXmlEnd::BadAddress, *a, fault);
                            return;
                        }
                    }
                    col_ = c;
                    if (r > r1_) stop(SheetXmlEnd::Read);
                    else if (r < r0_ || c < c0_ || c > c1_) skip();
                    else openCell(r, c, attr("t"), attr("s"));
                }
                return;
            case Skip:
                ++depth_;
                return;
            case InCell:
                if (name == "v") {
                    mode_ = InV;
                    cached_ = true;
                    collect();
                } else if (name == "is") {
                    mode_ = InIs;
                    isDepth_ = 1;
                    phonetic_ = false;
                    inline_.clear();
                } else if (name == "f") {
                    // The formula's text, and what it shares: a shared
                    // formula's range (its first cell gives the text, the
                    // others name it by "si"), an array formula's range.
                    formula_ = true;
                    mode_ = InF;
                    fDepth_ = 1;
                    const auto t = attr("t");
                    fShared_ = t && *t == "shared";
                    fArray_ = t && *t == "array";
                    fSi_.clear();
                    if (const auto si = attr("si")) fSi_ = std::string(*si);
                    fRef_.clear();
                    if (const auto ref = attr("ref")) fRef_ = std::string(*ref);
                    collect();
                } else {
                    ++depth_;
                }
                return;
            case InF:
                ++fDepth_;
                return;
            case InV:
                // A value holds text alone.
                broken();
                return;
            case InIs:
                ++isDepth_;
                if (name == "rPh") {
                    phonetic_ = true;
                } else if (name == "t" && !phonetic_) {
                    mode_ = InT;
                    tDepth_ = 1;
                    collect();
                }
                return;
            case InT:
                ++tDepth_;
                return;
        }
    }

    void finish(std::string_view name) {
        if (stopped_) return;
        switch (mode_) {
            case Outside:
                if (name == "sheetData") stop(SheetXmlEnd::Read);
                return;
            case Skip:
                if (--depth_ == 0) mode_ = Outside;
                return;
            case InCell:
                if (--depth_ == 0) closeCell();
                return;
            case InV:
                endValue();
                return;
            case InF:
                if (--fDepth_ == 0) {
                    mode_ = InCell;
                    fText_ = units_ <= kRunKept ? collected_ : std::string();
                    fRead_ = units_ <= kRunKept;
                }
                return;
            case InIs:
                --isDepth_;
                if (name == "rPh") phonetic_ = false;
                if (isDepth_ == 0) endInline();
                return;
            case InT:
                if (--tDepth_ == 0) endRun();
                return;
        }
    }

    void text(std::string_view s) {
        if (stopped_ || (mode_ != InV && mode_ != InT && mode_ != InF)) return;
        const qsizetype units = utf16Units(s);
        if (units_ + units <= kRunKept) collected_.append(s);
        units_ += units;
    }

    // The XML ends in damage here: a cell it cuts is taken as far as it came.
    void broken() {
        if (stopped_) return;
        switch (mode_) {
            case InT:
                endRun();
                if (stopped_) return;
                endInline();
                closeCell();
                break;
            case InIs:
                endInline();
                closeCell();
                break;
            case InV:
                endValue();
                if (stopped_) return;
                closeCell();
                break;
            case InCell:
            case InF:
                closeCell();
                break;
            case Outside:
            case Skip:
                break;
        }
        stop(SheetXmlEnd::Damaged);
    }

private:
    enum Mode { Outside, Skip, InCell, InV, InIs, InT, InF };
    enum Type { Plain, Shared, Str, Error, InlineStr, Bool };

    void skip() {
        mode_ = Skip;
        depth_ = 1;
    }
    void collect() {
        collected_.clear();
        units_ = 0;
    }
    void openCell(int r, int c, std::optional<std::string_view> type, std::optional<std::string_view> style) {
        mode_ = InCell;
        // A style that is no index is no date style: the cell reads as it stands.
        std::int64_t st = -1;
        dateStyle_ = style && parseMarkupField(*style, FieldRange{0, std::int64_t(dateStyles_.size()) - 1}, st) ==
                                  FieldFault::None
                         ? dateStyles_[std::size_t(st)]
                         : SheetCell::Plain;
        depth_ = 1;
        cellRow_ = r;
        cellCol_ = c;
        type_ = !type             ? Plain
                : *type == "s"         ? Shared
                : *type == "str"       ? Str
                : *type == "e"         ? Error
                : *type == "inlineStr" ? InlineStr
                : *type == "b"         ? Bool
                                       : Plain;
        cached_ = formula_ = inlineText_ = false;
        fShared_ = fArray_ = fRead_ = false;
        fText_.clear();
        valueIsText_ = false;
        valueBytes_.clear();
        valueText_.clear();
    }
    void longText() { stop(SheetXmlEnd::LongText, cellRow_, cellCol_); }
    void endValue() {
        mode_ = InCell;
        if (units_ > kCellTextMax) {
            longText();
            return;
        }
        // A formula's text result carries the same escapes as a string.
        if (type_ == Str || type_ == Error || type_ == InlineStr) {
            valueText_ = undoCellTextEscapes(qtext(collected_));
            valueIsText_ = true;
        } else {
            valueBytes_.swap(collected_);
            valueIsText_ = false;
        }
    }
    void endRun() {
        mode_ = InIs;
        --isDepth_;
        if (units_ > kRunKept) {
            longText();
            return;
        }
        inline_ += undoCellTextEscapes(qtext(collected_));
        if (inline_.size() > kCellTextMax) longText();
    }
    void endInline() {
        mode_ = InCell;
        valueText_ = inline_;
        valueIsText_ = true;
        inlineText_ = true;
    }
    QString value() const { return valueIsText_ ? valueText_ : qtext(valueBytes_); }
    bool valueEmpty() const { return valueIsText_ ? valueText_.isEmpty() : valueBytes_.empty(); }

    void closeCell() {
        mode_ = Outside;
        SheetCell cell;
        if (type_ == Shared) {
            const QByteArray text = valueIsText_ ? valueText_.toUtf8() : QByteArray();
            const std::string_view v =
                valueIsText_ ? std::string_view(text.constData(), std::size_t(text.size())) : std::string_view(valueBytes_);
            // No index at all is an empty cell.
            std::int64_t k = -1;
            if (!blank(v)) {
                if (const FieldFault fault = parseMarkupField(v, kSharedStringIndexes, k); fault != FieldFault::None) {
                    stopOn(SheetXmlEnd::BadShared, v, fault, cellRow_, cellCol_);
                    return;
                }
            }
            emit_(cellRow_, cellCol_, std::move(cell), int(k), nullptr);
            return;
        }
        if (type_ == InlineStr || type_ == Str || type_ == Error || inlineText_) {
            cell.kind = SheetCell::Text;
            cell.text = value();
        } else if (!valueEmpty()) {
            // A value that is no number is kept as the text it is: whoever
            // reads the cell as a number names it with its place.
            const double most = std::numeric_limits<double>::max();
            if (parseMarkupReal(valueBytes_, -most, most, cell.number) == FieldFault::None) {
                cell.kind = SheetCell::Number;
                if (type_ == Bool) cell.typed = SheetCell::Boolean;
                else cell.typed = dateStyle_;
            } else {
                cell.kind = SheetCell::Text;
                cell.text = value();
            }
        }
        if (cell.kind == SheetCell::Text && cell.text.isEmpty()) cell.kind = SheetCell::Empty;
        // A formula whose result the file keeps as a text may give an empty
        // one; any other formula without a value was never worked out.
        cell.noValue = type_ == Error || (formula_ && !inlineText_ && (!cached_ || (valueEmpty() && type_ != Str)));
        // A formula without its result is a kind of its own: kept in the
        // block, never taken for an empty cell nor for a value.
        if (cell.noValue && cell.kind == SheetCell::Empty) cell.kind = SheetCell::NoResult;
        // A formula giving the empty text (="") stays a formula's cell, as an
        // `.xls` keeps it: its kind is decided from its expression.
        if (formula_ && cell.kind == SheetCell::Empty) cell.kind = SheetCell::Text;
        const formula::Tokens* tokens = nullptr;
        if (formula_) {
            tokens = &formulaTokens();
        } else if (const ArrayRange* a = inArray(cellRow_, cellCol_)) {
            // A cell of an array formula's range past its first keeps only
            // the result: the formula is the range's.
            formula_ = true;
            tokens = &a->tokens;
        }
        cell.formula = formula_;
        emit_(cellRow_, cellCol_, std::move(cell), -1, tokens);
    }

    // The expression of the cell's formula: its own text, its shared
    // range's (moved from the range's first cell), or none read (Unread).
    const formula::Tokens& formulaTokens() {
        tokens_.clear();
        bool ok = false;
        if (fRead_ && !blank(fText_)) {
            ok = formula::parseFormulaText(fText_, cellRow_, cellCol_, tokens_);
            if (ok && fShared_ && !fSi_.empty()) shared_[fSi_] = {cellRow_, cellCol_, tokens_};
            if (ok && fArray_) {
                ArrayRange a{cellRow_, cellCol_, cellRow_, cellCol_, tokens_};
                const std::size_t colon = fRef_.find(':');
                int r = 0, c = 0;
                if (colon != std::string::npos && cellAddress(std::string_view(fRef_).substr(colon + 1), r, c) == FieldFault::None &&
                    r >= cellRow_ && c >= cellCol_) {
                    a.r1 = r;
                    a.c1 = c;
                }
                arrays_.push_back(std::move(a));
            }
        } else if (fShared_ && !fSi_.empty()) {
            if (const auto m = shared_.find(fSi_); m != shared_.end()) {
                tokens_ = formula::movedTokens(m->second.tokens, cellRow_ - m->second.row, cellCol_ - m->second.col);
                ok = true;
            }
        }
        if (!ok) {
            tokens_.assign(1, formula::Token{});  // Unread: of no known kind
        }
        return tokens_;
    }
    struct SharedFormula {
        int row, col;
        formula::Tokens tokens;
    };
    struct ArrayRange {
        int r0, c0, r1, c1;
        formula::Tokens tokens;
    };
    const ArrayRange* inArray(int r, int c) const {
        for (const ArrayRange& a : arrays_)
            if (r >= a.r0 && r <= a.r1 && c >= a.c0 && c <= a.c1) return &a;
        return nullptr;
    }

    const long long r0_, c0_, r1_, c1_;
    const SheetXmlCell& emit_;
    const std::vector<SheetCell::Typed>& dateStyles_;
    SheetCell::Typed dateStyle_ = SheetCell::Plain;  // what the cell's style shows a number as
    bool stopped_ = false;
    SheetXmlEnd end_;
    Mode mode_ = Outside;
    long long row_ = 0;
    int col_ = 0;
    int depth_ = 0;  // inside the skipped element or the cell
    // The cell being read.
    int cellRow_ = 0, cellCol_ = 0;
    Type type_ = Plain;
    bool cached_ = false, formula_ = false, inlineText_ = false;
    // Its formula: the text, shared or array, the shared index and range.
    bool fShared_ = false, fArray_ = false, fRead_ = false;
    int fDepth_ = 0;
    std::string fText_, fSi_, fRef_;
    formula::Tokens tokens_;
    std::map<std::string, SharedFormula> shared_;
    std::vector<ArrayRange> arrays_;
    // Its value: the bytes of a <v> as they stand, or a text.
    bool valueIsText_ = false;
    std::string valueBytes_;
    QString valueText_;
    // An inline text: the depth inside <is> and inside the run, the runs so far.
    int isDepth_ = 0, tDepth_ = 0;
    bool phonetic_ = false;
    QString inline_;
    // The text of the <v> or <t> being read, and its length in UTF-16 units.
    std::string collected_;
    qsizetype units_ = 0;
};

// Names come as "namespace local" (or the local name alone): the reading
// goes by local names, as a namespace-aware reader gives them.
std::string_view localName(const XML_Char* name) {
    const char* blank = std::strrchr(name, ' ');
    return blank ? std::string_view(blank + 1) : std::string_view(name);
}

struct ExpatFeed {
    XML_Parser parser;
    SheetReading& reading;

    void stopIfDone() {
        if (reading.stopped()) XML_StopParser(parser, XML_FALSE);
    }
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
        auto& f = *static_cast<ExpatFeed*>(data);
        if (f.reading.stopped()) return;
        f.reading.start(localName(name), [atts](const char* want) -> std::optional<std::string_view> {
            for (const XML_Char** a = atts; *a; a += 2)
                if (std::strcmp(*a, want) == 0) return std::string_view(a[1]);
            return std::nullopt;
        });
        f.stopIfDone();
    }
    static void XMLCALL onEnd(void* data, const XML_Char* name) {
        auto& f = *static_cast<ExpatFeed*>(data);
        if (f.reading.stopped()) return;
        f.reading.finish(localName(name));
        f.stopIfDone();
    }
    static void XMLCALL onText(void* data, const XML_Char* s, int len) {
        auto& f = *static_cast<ExpatFeed*>(data);
        f.reading.text(std::string_view(s, std::size_t(len)));
    }
    static void XMLCALL onDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        auto& f = *static_cast<ExpatFeed*>(data);
        if (f.reading.stopped()) return;
        f.reading.stop(SheetXmlEnd::DocumentType);
        f.stopIfDone();
    }
};

void readWithExpat(QIODevice& dev, SheetReading& reading) {
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, ' '), &XML_ParserFree);
    if (!parser) {
        reading.broken();
        return;
    }
    ExpatFeed feed{parser.get(), reading};
    XML_SetUserData(parser.get(), &feed);
    XML_SetElementHandler(parser.get(), &ExpatFeed::onStart, &ExpatFeed::onEnd);
    XML_SetCharacterDataHandler(parser.get(), &ExpatFeed::onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), &ExpatFeed::onDocumentType);
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kXmlPiece);
        if (!buffer) {
            reading.broken();
            return;
        }
        // A device that stops giving (past its limit, damaged) ends the XML.
        const qint64 got = dev.read(static_cast<char*>(buffer), kXmlPiece);
        if (got < 0) {
            reading.broken();
            return;
        }
        if (XML_ParseBuffer(parser.get(), int(got), got == 0) != XML_STATUS_OK) {
            reading.broken();  // nothing when the reading itself stopped
            return;
        }
        if (got == 0 || reading.stopped()) return;
    }
}

void readWithQt(QIODevice& dev, SheetReading& reading) {
    QXmlStreamReader x(&dev);
    std::vector<QByteArray> held;
    held.reserve(4);
    while (!reading.stopped() && !x.atEnd()) {
        switch (x.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QByteArray name = x.name().toUtf8();
                const QXmlStreamAttributes attrs = x.attributes();
                held.clear();
                reading.start(std::string_view(name.constData(), std::size_t(name.size())),
                              [&](const char* want) -> std::optional<std::string_view> {
                                  const QLatin1StringView q(want);
                                  if (!attrs.hasAttribute(q)) return std::nullopt;
                                  held.push_back(attrs.value(q).toUtf8());
                                  return std::string_view(held.back().constData(), std::size_t(held.back().size()));
                              });
                break;
            }
            case QXmlStreamReader::EndElement: {
                const QByteArray name = x.name().toUtf8();
                reading.finish(std::string_view(name.constData(), std::size_t(name.size())));
                break;
            }
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference: {
                const QByteArray text = x.text().toUtf8();
                reading.text(std::string_view(text.constData(), std::size_t(text.size())));
                break;
            }
            default:
                break;
        }
    }
    if (x.hasError()) reading.broken();
}

}  // namespace

SheetXmlEnd readSheetXml(QIODevice& dev, SheetXmlParser parser, long long r0, long long c0, long long r1, long long c1,
                         const SheetXmlCell& cell, const std::vector<SheetCell::Typed>& dateStyles) {
    SheetReading reading(r0, c0, r1, c1, cell, dateStyles);
    if (parser == SheetXmlParser::Expat) readWithExpat(dev, reading);
    else readWithQt(dev, reading);
    return reading.stopped() ? reading.end() : SheetXmlEnd{};
}

namespace {

// Whether the "e" or "E" at `i` is a scientific number's exponent ("0.00E+00",
// "0.0e0", "##0E-0"): a digit place or a sign beside it. Elsewhere it is the
// year of an era ("e", "ggge").
bool exponentAt(const QString& code, qsizetype i) {
    const auto digitPlace = [](QChar c) { return c == u'0' || c == u'#' || c == u'?' || c == u'.' || c == u'+' || c == u'-'; };
    return (i > 0 && digitPlace(code[i - 1])) || (i + 1 < code.size() && digitPlace(code[i + 1]));
}

// What a number format's code shows a number as: a date (a day, month, year
// or era letter, with or without a time), a time of day (hours, minutes or
// seconds alone), an elapsed time ("[h]", "[mm]", "[ss]"), or the number
// (Plain). Letters in quoted texts, escapes and [colour] blocks are shown as
// they stand; an "m" beside hours or seconds is minutes.
SheetCell::Typed numberFormatShows(const QString& code) {
    bool quoted = false, date = false, time = false, elapsed = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;  // the next character is shown as it stands
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && QStringLiteral("hms").contains(inside[0]) &&
                std::all_of(inside.cbegin(), inside.cend(), [&](QChar c) { return c == inside[0]; }))
                elapsed = true;
            i = end;
        } else if (code.mid(i, 7).compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0) {
            i += 6;  // the general format's name, no letter of a date
        } else if (QStringLiteral("dDyYgG").contains(ch)) {
            date = true;
        } else if ((ch == u'e' || ch == u'E') && !exponentAt(code, i)) {
            date = true;  // a year of the era, unless it is a number's exponent
        } else if (QStringLiteral("hHsS").contains(ch)) {
            time = true;
        } else if (ch == u'm' || ch == u'M') {
            month = true;
        }
    }
    if (date || (month && !time && !elapsed)) return SheetCell::Date;
    if (elapsed) return SheetCell::Elapsed;
    return time ? SheetCell::Time : SheetCell::Plain;
}

// The built-in number formats that show a date or a time.
SheetCell::Typed dateFormatId(int id) {
    if (id == 46) return SheetCell::Elapsed;  // [h]:mm:ss
    if ((id >= 18 && id <= 21) || id == 45 || id == 47) return SheetCell::Time;
    const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
    return date ? SheetCell::Date : SheetCell::Plain;
}

}  // namespace

std::vector<SheetCell::Typed> dateCellStyles(const QByteArray& stylesXml) {
    std::vector<SheetCell::Typed> styles;
    std::map<int, SheetCell::Typed> custom;
    QXmlStreamReader x(stylesXml);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isEndElement() && x.name() == u"cellXfs") inCellXfs = false;
        if (!x.isStartElement()) continue;
        const QXmlStreamAttributes a = x.attributes();
        // A format number that is none names no date format.
        const auto formatId = [&] {
            const QByteArray text = a.value(QStringLiteral("numFmtId")).toUtf8();
            std::int64_t id = -1;
            if (parseMarkupField(std::string_view(text.constData(), std::size_t(text.size())), FieldRange{0, 65535}, id) !=
                FieldFault::None)
                id = -1;
            return int(id);
        };
        if (x.name() == u"numFmt") {
            custom[formatId()] = numberFormatShows(a.value(QStringLiteral("formatCode")).toString());
        } else if (x.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && x.name() == u"xf") {
            const int id = formatId();
            const auto it = custom.find(id);
            styles.push_back(it != custom.end() ? it->second : dateFormatId(id));
            // A style part stated past any sheet's use is read no further.
            if (styles.size() > 65536) break;
        }
    }
    return styles;
}

}  // namespace movra
