#pragma once
// The component model the netlist reader fills and the whole build reads: one
// record per component instance, the journal-group and trend blocks, and the
// net-variable tables of both address widths.
#include <QString>
#include <QStringList>

#include "platform/strict_field.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace movra {

// Fixed capacities of the short texts of the records; a longer text is cut.
constexpr int ShortNameLen = 50;   // names: instances, prototypes, nets
constexpr int PrmOpisLen = 100;    // the description attribute
// Pins are numbered 1..MaxPinNumber; entry 0 is never used.
constexpr int MaxPinNumber = 1023;
constexpr int PinSlots = 1024;

// Component kinds, from the prefix of the instance name.
namespace kind {
constexpr std::uint8_t Param = 1;      // UST, TEK
constexpr std::uint8_t Const = 2;      // CONST
constexpr std::uint8_t Formula = 3;    // FRM
constexpr std::uint8_t TypeMark = 4;   // TYPE
constexpr std::uint8_t Text = 5;       // TEXT
constexpr std::uint8_t Function = 6;   // anything else: a plug-in function block
constexpr std::uint8_t Attr = 7;       // ATR
constexpr std::uint8_t Group = 8;      // GRP
constexpr std::uint8_t Journal = 9;    // JRN
constexpr std::uint8_t MenuGroup = 10; // MGRP
constexpr std::uint8_t JrnParam = 11;  // JPRM
constexpr std::uint8_t Menu = 12;      // MENU
}  // namespace kind

// The kind of a component by the prefix of its instance name.
std::uint8_t KindOfInstance(const QString& compInst);

// A text in 16 bytes where a QString takes 24, for the hundreds of thousands
// of pins and records of a large netlist. The text is shared like a QString's,
// and its length stands in the two characters before it: a text that already
// stands so (the netlist reader writes its net names and attribute lines that
// way) is shared, any other is copied once into a block of its own. It reads
// as the QString it holds.
class CountedText {
public:
    CountedText() = default;
    explicit CountedText(const QString& s);
    CountedText(const CountedText& o) : d_(o.d_), chars_(o.chars_) {
        if (d_) d_->ref();
    }
    CountedText(CountedText&& o) noexcept : d_(std::exchange(o.d_, nullptr)), chars_(std::exchange(o.chars_, nullptr)) {}
    CountedText& operator=(const CountedText& o) {
        CountedText copy(o);
        swap(copy);
        return *this;
    }
    CountedText& operator=(CountedText&& o) noexcept {
        CountedText taken(std::move(o));
        swap(taken);
        return *this;
    }
    ~CountedText() { release(); }

    bool isEmpty() const { return size() == 0; }
    qsizetype size() const { return d_ ? lengthBefore(chars_) : 0; }
    const char16_t* chars() const { return chars_; }
    QString text() const { return d_ ? share(chars_, size()) : QString(); }
    // A piece of the text, n characters from `at`, sharing its block.
    QString share(const char16_t* at, qsizetype n) const;
    operator QString() const { return text(); }  // NOLINT: reads as the QString it holds
    friend bool operator==(const CountedText& a, const QString& b) {
        return QStringView(a.chars_, a.size()) == QStringView(b);
    }
    // The two characters before a text that give its length.
    static qsizetype lengthBefore(const char16_t* chars) {
        return static_cast<qsizetype>((static_cast<std::uint32_t>(chars[-2]) << 16) | chars[-1]);
    }
    static void putLength(char16_t* chars, qsizetype n) {
        chars[-2] = static_cast<char16_t>(static_cast<std::uint32_t>(n) >> 16);
        chars[-1] = static_cast<char16_t>(n & 0xFFFF);
    }

private:
    void swap(CountedText& o) noexcept {
        std::swap(d_, o.d_);
        std::swap(chars_, o.chars_);
    }
    void release();
    QTypedArrayData<char16_t>* d_ = nullptr;
    const char16_t* chars_ = nullptr;
};

// One pin that has a net or a type. Only such pins are stored, so a record
// costs memory in proportion to the pins it uses, not to the 1023 possible.
struct ComponentPin {
    std::uint16_t pin = 0;
    std::uint8_t type = 0;
    CountedText net;
};

// A text most records leave empty: a pointer's room in the record, and the
// text apart when there is one. A netlist holds tens of thousands of records;
// most have no value and no description. It reads as a QString and takes
// one; empty and null texts are both kept as none.
class RareText {
public:
    RareText() = default;
    RareText(const QString& s) { assign(s); }  // NOLINT: taken wherever a QString is
    RareText(const RareText& o) { assign(o.text()); }
    RareText(RareText&&) noexcept = default;
    RareText& operator=(const RareText& o) {
        if (this != &o) assign(o.text());
        return *this;
    }
    RareText& operator=(RareText&&) noexcept = default;
    RareText& operator=(const QString& s) {
        assign(s);
        return *this;
    }
    const QString& text() const { return p_ ? *p_ : none(); }
    operator const QString&() const { return text(); }  // NOLINT: reads as the QString it holds
    bool isEmpty() const { return !p_; }
    qsizetype size() const { return text().size(); }
    friend bool operator==(const RareText& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const RareText& a, const RareText& b) { return a.text() == b.text(); }

private:
    static const QString& none();
    void assign(const QString& s) {
        if (s.isEmpty()) p_.reset();
        else if (p_) *p_ = s;
        else p_ = std::make_unique<QString>(s);
    }
    std::unique_ptr<QString> p_;
};

// A prototype name: a netlist uses a few dozen prototypes for tens of
// thousands of components, so every name is kept once for the life of the
// program and a record holds only a pointer to it (8 bytes where a QString
// takes 24). A name once kept is never dropped, so no record, copy or later
// netlist can point at a text that is gone. It reads as the QString it holds;
// empty and null texts are both kept as none.
class ProtoName {
public:
    ProtoName() = default;
    ProtoName(const QString& s) : p_(kept(s)) {}  // NOLINT: taken wherever a QString is
    ProtoName& operator=(const QString& s) {
        p_ = kept(s);
        return *this;
    }
    const QString& text() const { return p_ ? *p_ : none(); }
    operator const QString&() const { return text(); }  // NOLINT: reads as the QString it holds
    bool isEmpty() const { return !p_; }
    qsizetype size() const { return text().size(); }
    QString left(qsizetype n) const { return text().left(n); }
    bool startsWith(const QString& s) const { return text().startsWith(s); }
    bool contains(const QString& s) const { return text().contains(s); }
    friend bool operator==(const ProtoName& a, const ProtoName& b) { return a.p_ == b.p_; }
    friend bool operator==(const ProtoName& a, const QString& b) { return a.text() == b; }
    friend bool operator==(const ProtoName& a, QLatin1StringView b) { return a.text() == b; }

private:
    static const QString& none();
    // The one kept text of s (nullptr for an empty s).
    static const QString* kept(const QString& s);
    const QString* p_ = nullptr;
};

// A component's pins, in pin order: a vector's list in 16 bytes of the
// record instead of 24 (a pointer and two counts).
class PinList {
public:
    PinList() = default;
    PinList(const PinList& o) { *this = o; }
    PinList(PinList&& o) noexcept
        : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), cap_(std::exchange(o.cap_, 0)) {}
    PinList& operator=(const PinList& o);
    PinList& operator=(PinList&& o) noexcept {
        PinList taken(std::move(o));
        std::swap(data_, taken.data_);
        std::swap(size_, taken.size_);
        std::swap(cap_, taken.cap_);
        return *this;
    }
    ~PinList() { reset(0); }

    ComponentPin* begin() { return data_; }
    ComponentPin* end() { return data_ + size_; }
    const ComponentPin* begin() const { return data_; }
    const ComponentPin* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    std::span<const ComponentPin> view() const { return {data_, size_}; }
    // Room for n pins in all.
    void reserve(std::size_t n);
    ComponentPin* insert(ComponentPin* at, ComponentPin pin);
    void clear() { reset(0); }

private:
    // Drops every pin and keeps room for n.
    void reset(std::size_t n);
    ComponentPin* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
};

// The attribute lines of a component, in file order, kept in one text: each
// line after its length (two characters, high half first) and before a zero
// character. A record then needs no list of its own, a heap block of 48
// bytes beside its lines (most components carry a single line); a line
// read from it is a QString that shares the record's text and, like any,
// ends with its end mark. It reads and takes a QStringList's lines.
class AttrLines {
public:
    AttrLines() = default;
    explicit AttrLines(const QStringList& lines) { *this = lines; }
    AttrLines& operator=(const QStringList& lines);
    // Adds a line at the end.
    AttrLines& operator<<(const QString& line);

    bool isEmpty() const { return kept_.isEmpty(); }
    qsizetype size() const;
    bool contains(const QString& line) const;
    QStringList toList() const;
    friend bool operator==(const AttrLines& a, const QStringList& b);
    friend bool operator==(const AttrLines& a, const AttrLines& b) {
        return QStringView(a.kept_.chars(), a.kept_.size()) == QStringView(b.kept_.chars(), b.kept_.size());
    }

    class const_iterator {
    public:
        const_iterator(const AttrLines& lines, const char16_t* at) : lines_(&lines), at_(at) {}
        QString operator*() const;
        const_iterator& operator++() {
            at_ += Room(lengthAt(at_));
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const AttrLines* lines_;
        const char16_t* at_;
    };
    const_iterator begin() const { return {*this, kept_.chars()}; }
    const_iterator end() const { return {*this, kept_.chars() + kept_.size()}; }

    // The kept form, for a reader that writes it in place: the room a line of
    // n characters takes, and the writing of one line at `at` (returns past it).
    static constexpr qsizetype Room(qsizetype n) { return n + 3; }
    static char16_t* put(char16_t* at, qsizetype n) {
        at[0] = static_cast<char16_t>(static_cast<std::uint32_t>(n) >> 16);
        at[1] = static_cast<char16_t>(n & 0xFFFF);
        at[2 + n] = u'\0';
        return at + 2;  // where the line's characters go
    }
    // Takes a text written so by whole lines, with its length before it as a
    // CountedText keeps it.
    static AttrLines fromKept(const QString& kept) {
        AttrLines a;
        a.kept_ = CountedText(kept);
        return a;
    }

private:
    static qsizetype lengthAt(const char16_t* at) {
        return static_cast<qsizetype>((static_cast<std::uint32_t>(at[0]) << 16) | at[1]);
    }
    CountedText kept_;
};

// One component instance of the netlist.
struct OpisComponent_type {
    QString compInst;       // at most 50 characters
    ProtoName originalName; // at most 50 characters
    RareText compValue;     // cut to the name length (LengthName) unless it holds "-"
    RareText compValueFull; // the whole value when the cut shortened it, else empty
    RareText PrmOpis;       // at most 100 characters
    AttrLines ListAttr;
    // The numbers after the texts, widest first: a large netlist holds many
    // records, and this order leaves no padding between the fields.
    std::int32_t NumOpisFunc = -1;
    std::int32_t ConstValue = 0;
    std::int32_t ConstIndex = 0;
    std::int32_t AdrRam = 0;
    std::int32_t AdrNV = 0;
    std::int32_t AdrMicroProg = 0;
    std::uint16_t SizeRam = 0;
    std::uint16_t SizeNV = 0;
    std::uint16_t CountPin = 0;
    std::uint8_t KindComp = 0;
    std::uint8_t OrderMark = 0;

    // The value as written in the schematic, before the cut to the name length.
    const QString& wholeValue() const { return compValueFull.isEmpty() ? compValue.text() : compValueFull.text(); }
    // The net on pin p ("" when none, or p outside 1..1023).
    QString PinNet(int p) const;
    // The type expected on pin p (0 when never set).
    std::uint8_t PinType(int p) const;
    // Setters; p outside 1..1023 is ignored. A net is cut to 50 characters.
    void setPinNet(int p, const QString& net);
    void setPinType(int p, std::uint8_t type);
    // The stored pins in ascending pin order (those with a net or a type).
    std::span<const ComponentPin> pins() const { return pins_.view(); }
    // Replaces the net name on every pin that carries `from`.
    void renamePinNets(const QString& from, const QString& to);
    // Room for n pins, so filling them allocates once.
    void reservePins(std::size_t n) { pins_.reserve(n); }
    // Drops every pin net and type.
    void clearPins() { pins_.clear(); }

private:
    ComponentPin* find(int p);
    const ComponentPin* find(int p) const;
    ComponentPin& slot(int p);
    PinList pins_;  // sorted by pin
};

// A journal-group block JG<n>: events on pins 1..31.
struct TOpisJG {
    QString Name;  // at most 50 characters
    std::int32_t Number = 0;
    std::array<QString, 32> PinNet;
};

// A trend block JT<n>: pins 1..96; the last three arrays are filled when the
// events are derived from the netlist.
struct TOpisJT {
    QString Name;  // at most 50 characters
    std::int32_t Number = 0;
    std::array<QString, 97> PinNet;
    std::array<QString, 97> PinConstName;
    std::array<std::int32_t, 97> PinPrmAdr{};
    std::array<std::int32_t, 97> PinEventCode{};
};

// Net type codes.
namespace nettype {
constexpr std::uint8_t Float = 0;
constexpr std::uint8_t S32 = 1;
constexpr std::uint8_t S16 = 2;
constexpr std::uint8_t Bit = 3;
constexpr std::uint8_t Txt = 4;
constexpr std::uint8_t Untyped = 255;
}  // namespace nettype

// One net variable; Addr is the work-memory address width of the project.
template <typename Addr>
struct TNetVarOf {
    QString NameNet;  // at most 50 characters
    std::uint8_t TypeNet = nettype::Untyped;
    std::uint8_t ReadyNet = 0;
    std::int32_t IdxConstNet = 0;
    std::int32_t IdxFrmNet = 0;
    Addr AdrNet = 0;
    std::int32_t OrderTypeNet = 0;
};
using TNetVar = TNetVarOf<std::uint16_t>;       // 16-bit addressing
using TNetVarAdr32 = TNetVarOf<std::uint32_t>;  // 32-bit addressing

// The tables the netlist reader fills, owned for the whole run.
struct NetlistTables {
    std::vector<OpisComponent_type> TblOpisComponentAll;
    std::vector<TOpisJG> TblOpisJG;
    std::vector<TOpisJT> TblOpisJT;
    std::vector<TNetVar> TblNetVar16;
    std::vector<TNetVarAdr32> TblNetVar32;
    // n when the function blocks MB1..MBn form an unbroken run; 0 without MB1.
    std::uint16_t CountFuncMB = 0;
    // The firmware identity from the attribute components (set by every read;
    // the identification window edits it; the image and the ECO file carry it).
    QString VendorName;
    QString ProductCode;
    std::int32_t VerNumber = 0;     // the version without its point
    std::int32_t VerSubNumber = 0;
    std::int32_t VerDigits = 0;     // digits of VerNumber after the point
    // The netlist these tables were read from, named by damage reports.
    QString SourcePath;
};

NetlistTables& netlist();
// Back to the start-up state: every table empty.
void resetNetlist();

// The first n characters of s when s is longer than n and holds no "-";
// otherwise s unchanged.
QString CutStrNoDash(const QString& s, int n);

// Index of the first TblOpisJG / TblOpisJT record with number n, or -1.
int IndexOpisJG(int n);
int IndexOpisJT(int n);

// The value of a named attribute among a component's attribute lines.
// GetAttrFloat reads a real kept as a 32-bit float: true only when the value
// was found, non-empty and parsed, `out` untouched otherwise. (A number of a
// field is read with ReadAttrField, which names damage.)
// `attrs` is a QStringList or a component's AttrLines.
template <class Lines>
bool GetAttrFloat(const QString& name, const Lines& attrs, float& out);
// The trimmed value, or "" when the attribute is absent or empty.
template <class Lines>
void GetAttrStr(const QString& name, const Lines& attrs, QString& out);
template <class Lines>
QString GetAttrStr(const QString& name, const Lines& attrs);

// Strict reading of a numeric attribute: an attribute that is absent keeps
// `out`; a value that is empty (the schematic editor leaves a blank field
// out rather than writing it empty), not a number of the field, or past it,
// is damage noted in `report` at the component and the attribute, and `out`
// is kept. True unless damaged. The damage is never turned into a default:
// the build fails on it.
bool ReadAttrField(const OpisComponent_type& c, const QString& name, FieldRange range, std::int64_t& out,
                   FieldReport& report);
// The same for a value already taken from an attribute line.
bool ReadAttrValue(const OpisComponent_type& c, const QString& name, const QString& value, FieldRange range,
                   std::int64_t& out, FieldReport& report);
template <class T>
bool ReadAttrField(const OpisComponent_type& c, const QString& name, FieldRange range, T& out, FieldReport& report) {
    std::int64_t v = static_cast<std::int64_t>(out);
    if (!ReadAttrField(c, name, range, v, report)) return false;
    out = static_cast<T>(v);
    return true;
}
template <class T>
bool ReadAttrValue(const OpisComponent_type& c, const QString& name, const QString& value, FieldRange range, T& out,
                   FieldReport& report) {
    std::int64_t v = static_cast<std::int64_t>(out);
    if (!ReadAttrValue(c, name, value, range, v, report)) return false;
    out = static_cast<T>(v);
    return true;
}
// A reference attribute whose value `none` means that it names nothing (a
// journal parameter's IDJRN 99, "no journal"; a menu's LINK 12771, "no
// parameter"): read as ReadAttrValue, and a text that reads as `none` but is
// not spelt as the program writes it ("099", "+99", "0x63") is damage, for
// the reference would drop out of every output without a word.
// Why `text`, read as `value`, is damage for a reference whose `none` means
// that it names nothing: it reads as `none` but is not spelt as the program
// writes it. Empty otherwise.
QString NoneSpeltOtherwise(const QString& text, std::int64_t value, std::int64_t none);
bool ReadAttrRefValue(const OpisComponent_type& c, const QString& name, const QString& value, FieldRange range,
                      std::int64_t none, std::int64_t& out, FieldReport& report);
bool ReadAttrRefField(const OpisComponent_type& c, const QString& name, FieldRange range, std::int64_t none,
                      std::int64_t& out, FieldReport& report);
// A real attribute (a point or a comma as GetAttrFloat reads it); a value that
// is no number, or past what a 32-bit float holds, is damage.
bool ReadAttrFloat(const OpisComponent_type& c, const QString& name, float& out, FieldReport& report);
// "компонент UST1, атрибут HIGHLIM": the place of an attribute in a report.
QString AttrPlace(const QString& compInst, const QString& name);
// An empty report on the netlist last read.
FieldReport NetlistReport();
// "Файл demo.net: ", the netlist last read, before a message about it; empty
// when none was read.
QString NetlistFilePrefix();

}  // namespace movra
