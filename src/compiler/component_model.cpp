#include "compiler/component_model.h"
#include "compiler/eco_netlist_state.h"
#include "core/project_session.h"

#include "platform/delphi_numerics.h"

#include <functional>
#include "platform/strict_field.h"
#include "platform/text_trim.h"
#include "platform/workstation.h"

#include <cfloat>

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace movra {

namespace {

// The value of the first line whose own name field (the quoted text it
// starts with) is `name`: the text between the next two double quotes,
// trimmed. Found is false when no line is named so. A value that happens to
// be the name ("NOTE" "PRODUCT") is no line of it.
template <class Lines>
QString attrValue(const QString& name, const Lines& attrs, bool& found, QString* asWritten = nullptr) {
    const QString key = QLatin1Char('"') + name + QLatin1Char('"');
    found = false;
    for (const QString& line : attrs) {
        if (!line.startsWith(key)) continue;
        const qsizetype at = 0;
        found = true;
        QStringView rest = QStringView(line).mid(at + key.size());
        const qsizetype open = rest.indexOf(QLatin1Char('"'));
        if (open < 0) return QString();
        rest = rest.mid(open + 1);
        const qsizetype close = rest.indexOf(QLatin1Char('"'));
        if (close < 0) return QString();
        if (asWritten) *asWritten = rest.left(close).toString();
        return trimBlanks(rest.left(close)).toString();
    }
    return QString();
}

}  // namespace

std::uint8_t KindOfInstance(const QString& compInst) {
    struct Prefix {
        const char16_t* text;
        qsizetype size;
        std::uint8_t kind;
    };
    // Tested in this order; the first prefix that starts the name wins.
    static const Prefix prefixes[] = {
        {u"UST", 3, kind::Param},   {u"TEK", 3, kind::Param},     {u"CONST", 5, kind::Const},
        {u"FRM", 3, kind::Formula}, {u"TYPE", 4, kind::TypeMark}, {u"TEXT", 4, kind::Text},
        {u"ATR", 3, kind::Attr},    {u"GRP", 3, kind::Group},     {u"MGRP", 4, kind::MenuGroup},
        {u"MENU", 4, kind::Menu},   {u"JRN", 3, kind::Journal},   {u"JPRM", 4, kind::JrnParam},
    };
    if (compInst.isEmpty()) return kind::Function;
    const char16_t first = compInst.front().unicode();
    for (const Prefix& p : prefixes)
        if (p.text[0] == first && compInst.startsWith(QStringView(p.text, p.size))) return p.kind;
    return kind::Function;
}

const QString& ProtoName::none() {
    static const QString empty;
    return empty;
}

const QString* ProtoName::kept(const QString& s) {
    if (s.isEmpty()) return nullptr;
    // Nodes of an unordered_set stay where they are as it grows: the pointers
    // handed out stay valid. Netlists may be read on more than one thread.
    struct Hash {
        std::size_t operator()(const QString& t) const { return qHash(t); }
    };
    // Never destroyed: a record read at exit still finds its name.
    static std::mutex lock;
    static auto* names = new std::unordered_set<QString, Hash>;
    const std::lock_guard<std::mutex> hold(lock);
    return &*names->insert(s).first;
}

const QString& RareText::none() {
    static const QString empty;
    return empty;
}

// ---- attribute lines ----

AttrLines& AttrLines::operator=(const QStringList& lines) {
    qsizetype room = 0;
    for (const QString& l : lines) room += Room(l.size());
    if (room == 0) {
        kept_ = CountedText();
        return *this;
    }
    // A block of its own with the length before the lines.
    QString block(room + 2, Qt::Uninitialized);
    QString::DataPointer& b = block.data_ptr();
    char16_t* at = b.data() + 2;
    CountedText::putLength(at, room);
    b.d_ptr()->ref();
    const QString kept(QString::DataPointer(b.d_ptr(), at, room));
    for (const QString& l : lines) {
        char16_t* chars = put(at, l.size());
        std::copy_n(reinterpret_cast<const char16_t*>(l.constData()), l.size(), chars);
        at += Room(l.size());
    }
    kept_ = CountedText(kept);
    return *this;
}

AttrLines& AttrLines::operator<<(const QString& line) {
    QStringList lines = toList();
    lines << line;
    return *this = lines;
}

QString AttrLines::const_iterator::operator*() const {
    // The line shares the record's text: no copy is made.
    return lines_->kept_.share(at_ + 2, lengthAt(at_));
}

qsizetype AttrLines::size() const {
    qsizetype n = 0;
    for (auto it = begin(), e = end(); it != e; ++it) ++n;
    return n;
}

bool AttrLines::contains(const QString& line) const {
    for (const QString& l : *this)
        if (l == line) return true;
    return false;
}

QStringList AttrLines::toList() const {
    QStringList out;
    for (const QString& l : *this) out << l;
    return out;
}

bool operator==(const AttrLines& a, const QStringList& b) {
    qsizetype i = 0;
    for (const QString& l : a)
        if (i >= b.size() || l != b[i++]) return false;
    return i == b.size();
}

// ---- pins ----

void PinList::reset(std::size_t n) {
    std::destroy_n(data_, size_);
    ::operator delete(data_);
    data_ = n ? static_cast<ComponentPin*>(::operator new(n * sizeof(ComponentPin))) : nullptr;
    size_ = 0;
    cap_ = static_cast<std::uint32_t>(n);
}

PinList& PinList::operator=(const PinList& o) {
    if (this == &o) return *this;
    reset(o.size_);
    std::uninitialized_copy_n(o.data_, o.size_, data_);
    size_ = o.size_;
    return *this;
}

void PinList::reserve(std::size_t n) {
    if (n <= cap_) return;
    PinList grown;
    grown.reset(n);
    std::uninitialized_move_n(data_, size_, grown.data_);
    grown.size_ = size_;
    *this = std::move(grown);
}

ComponentPin* PinList::insert(ComponentPin* at, ComponentPin pin) {
    const std::size_t i = static_cast<std::size_t>(at - data_);
    if (size_ == cap_) reserve(cap_ ? std::size_t(cap_) * 2 : 4);
    ComponentPin* pos = data_ + i;
    if (i == size_) {
        ::new (static_cast<void*>(pos)) ComponentPin(std::move(pin));
    } else {
        ::new (static_cast<void*>(data_ + size_)) ComponentPin(std::move(data_[size_ - 1]));
        std::move_backward(pos, data_ + size_ - 1, data_ + size_);
        *pos = std::move(pin);
    }
    ++size_;
    return pos;
}

CountedText::CountedText(const QString& s) {
    if (s.isEmpty()) return;
    QString::DataPointer& sd = const_cast<QString&>(s).data_ptr();  // read only
    const qsizetype n = s.size();
    // Shared when the length stands before the text in its own block (the
    // block cannot change while it is shared, so neither can the length).
    if (sd.d_ptr() && sd.freeSpaceAtBegin() >= 2 && lengthBefore(sd.data()) == n) {
        d_ = sd.d_ptr();
        d_->ref();
        chars_ = sd.data();
        return;
    }
    QString own(n + 2, Qt::Uninitialized);
    char16_t* chars = reinterpret_cast<char16_t*>(own.data()) + 2;
    std::copy_n(reinterpret_cast<const char16_t*>(s.constData()), n, chars);
    putLength(chars, n);
    QString::DataPointer& od = own.data_ptr();
    d_ = od.d_ptr();
    d_->ref();  // kept past `own`
    chars_ = chars;
}

QString CountedText::share(const char16_t* at, qsizetype n) const {
    d_->ref();
    return QString(QString::DataPointer(d_, const_cast<char16_t*>(at), n));
}

void CountedText::release() {
    if (!d_) return;
    // Handed to a QString's own pointer, which frees the block with its last share.
    QString::DataPointer give(std::exchange(d_, nullptr), const_cast<char16_t*>(chars_), 0);
    chars_ = nullptr;
}

ComponentPin* OpisComponent_type::find(int p) {
    auto it = std::lower_bound(pins_.begin(), pins_.end(), p,
                               [](const ComponentPin& cp, int v) { return cp.pin < v; });
    return it != pins_.end() && it->pin == p ? &*it : nullptr;
}

const ComponentPin* OpisComponent_type::find(int p) const {
    return const_cast<OpisComponent_type*>(this)->find(p);
}

ComponentPin& OpisComponent_type::slot(int p) {
    auto it = std::lower_bound(pins_.begin(), pins_.end(), p,
                               [](const ComponentPin& cp, int v) { return cp.pin < v; });
    if (it != pins_.end() && it->pin == p) return *it;
    ComponentPin cp;
    cp.pin = static_cast<std::uint16_t>(p);
    return *pins_.insert(it, std::move(cp));
}

QString OpisComponent_type::PinNet(int p) const {
    const ComponentPin* cp = find(p);
    return cp ? cp->net.text() : QString();
}

std::uint8_t OpisComponent_type::PinType(int p) const {
    const ComponentPin* cp = find(p);
    return cp ? cp->type : 0;
}

void OpisComponent_type::setPinNet(int p, const QString& net) {
    if (p < 1 || p > MaxPinNumber) return;
    if (net.isEmpty()) {
        if (ComponentPin* cp = find(p)) cp->net = CountedText();
        return;
    }
    slot(p).net = CountedText(net.size() > ShortNameLen ? net.left(ShortNameLen) : net);
}

void OpisComponent_type::setPinType(int p, std::uint8_t type) {
    if (p < 1 || p > MaxPinNumber) return;
    if (type == 0 && !find(p)) return;
    slot(p).type = type;
}

void OpisComponent_type::renamePinNets(const QString& from, const QString& to) {
    const CountedText cut(to.size() > ShortNameLen ? to.left(ShortNameLen) : to);
    for (ComponentPin& cp : pins_)
        if (cp.net == from) cp.net = cut;
}

// ---- tables ----

NetlistTables& netlist() {
    static NetlistTables tables;
    return tables;
}

void resetNetlist() { netlist() = NetlistTables{}; }

QString CutStrNoDash(const QString& s, int n) {
    if (s.size() > n && !s.contains(QLatin1Char('-'))) return s.left(std::max(n, 0));
    return s;
}

int IndexOpisJG(int n) {
    const auto& t = netlist().TblOpisJG;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].Number == n) return static_cast<int>(i);
    return -1;
}

int IndexOpisJT(int n) {
    const auto& t = netlist().TblOpisJT;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].Number == n) return static_cast<int>(i);
    return -1;
}

// ---- attribute readers ----

namespace {

// An attribute's value text read as a real, as GetAttrFloat reads it.
bool floatValue(QString v, float& out) {
    if (v.isEmpty()) return false;
    // A point or a comma, whichever the workstation that drew the schematic
    // used, and the workstation's own separator: a netlist reads the same on
    // every workstation. Two different separators in one value are no number.
    const QChar sep = workstation().decimalSeparator;
    const bool other = sep != QLatin1Char('.') && sep != QLatin1Char(',') && v.contains(sep);
    if (int(v.contains(QLatin1Char('.'))) + int(v.contains(QLatin1Char(','))) + int(other) > 1) return false;
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    if (sep != QLatin1Char('.')) v.replace(sep, QLatin1Char('.'));
    // Infinity, NaN and a number past what a float holds are no value.
    double d = 0;
    if (parseRealField(v, -double(FLT_MAX), double(FLT_MAX), d) != FieldFault::None) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

template <class Lines>
bool GetAttrFloat(const QString& name, const Lines& attrs, float& out) {
    bool found = false;
    return floatValue(attrValue(name, attrs, found), out);
}

template <class Lines>
void GetAttrStr(const QString& name, const Lines& attrs, QString& out) {
    bool found = false;
    out = attrValue(name, attrs, found);
}

template <class Lines>
QString GetAttrStr(const QString& name, const Lines& attrs) {
    QString out;
    GetAttrStr(name, attrs, out);
    return out;
}

template bool GetAttrFloat(const QString&, const QStringList&, float&);
template bool GetAttrFloat(const QString&, const AttrLines&, float&);
template void GetAttrStr(const QString&, const QStringList&, QString&);
template void GetAttrStr(const QString&, const AttrLines&, QString&);
template QString GetAttrStr(const QString&, const QStringList&);
template QString GetAttrStr(const QString&, const AttrLines&);

QString AttrPlace(const QString& compInst, const QString& name) {
    return QStringLiteral(u"компонент %1, атрибут %2").arg(compInst, name);
}

FieldReport NetlistReport() { return FieldReport(netlist().SourcePath); }

QString NetlistFilePrefix() {
    const QString& path = netlist().SourcePath;
    return path.isEmpty() ? QString() : QStringLiteral(u"Файл %1: ").arg(QFileInfo(path).fileName());
}

namespace {

// An attribute written with no value: the schematic editor leaves a blank
// field out, so an empty value is damage, never the default.
bool emptyAttr(const OpisComponent_type& c, const QString& name, const QString& value, FieldReport& report) {
    if (!value.isEmpty()) return false;
    report.add(AttrPlace(c.compInst, name), value, FieldFault::NotANumber, QStringLiteral(u"пустое значение"));
    return true;
}

// The component's index in the netlist's table, -1 for a component held
// elsewhere (a test's own record).
int heldIndex(const OpisComponent_type& c) {
    const auto& comps = netlist().TblOpisComponentAll;
    const std::less<const OpisComponent_type*> before;
    const bool held = !comps.empty() && !before(&c, comps.data()) && before(&c, comps.data() + comps.size());
    return held ? int(&c - comps.data()) : -1;
}

}  // namespace

bool ReadAttrValue(const OpisComponent_type& c, const QString& name, const QString& value, FieldRange range,
                   std::int64_t& out, FieldReport& report) {
    const QString v = trimBlanks(value);
    if (emptyAttr(c, name, v, report)) return false;
    // The place text only for a damage: most values read well.
    const FieldFault f = parseField(v, range, out);
    if (f == FieldFault::None) return true;
    // A value the applied ECO file set is named at the file's line.
    noteAttrDamageAt(report, heldIndex(c), name, AttrPlace(c.compInst, name), v, f,
                     f == FieldFault::OutOfRange ? fieldRangeText(range) : QString());
    return false;
}

QString NoneSpeltOtherwise(const QString& text, std::int64_t value, std::int64_t none) {
    // Only as the program writes it: " 99" or "99 " is none spelt another way too.
    if (value != none || text == QString::number(none)) return {};
    return QStringLiteral(u"читается как %1, а %1 значит «ссылки нет»: ссылка пропала бы из сборки без слова; "
                          u"напишите %1 так, как его пишет программа, или номер того, на что ссылается атрибут")
        .arg(none);
}

bool ReadAttrRefValue(const OpisComponent_type& c, const QString& name, const QString& value, FieldRange range,
                      std::int64_t none, std::int64_t& out, FieldReport& report) {
    std::int64_t v = out;
    if (!ReadAttrValue(c, name, value, range, v, report)) return false;
    // Named as the file holds it, blanks and all.
    if (const QString why = NoneSpeltOtherwise(value, v, none); !why.isEmpty()) {
        noteAttrDamageAt(report, heldIndex(c), name, AttrPlace(c.compInst, name), value, FieldFault::Invalid, why);
        return false;
    }
    out = v;
    return true;
}

bool ReadAttrRefField(const OpisComponent_type& c, const QString& name, FieldRange range, std::int64_t none,
                      std::int64_t& out, FieldReport& report) {
    bool found = false;
    QString asWritten;
    const QString v = attrValue(name, c.ListAttr, found, &asWritten);
    if (!found) return true;
    // The none value is judged as the file writes it, blanks and all.
    return ReadAttrRefValue(c, name, found && !v.isNull() ? asWritten : v, range, none, out, report);
}

bool ReadAttrField(const OpisComponent_type& c, const QString& name, FieldRange range, std::int64_t& out,
                   FieldReport& report) {
    bool found = false;
    const QString v = attrValue(name, c.ListAttr, found);
    if (!found) return true;
    return ReadAttrValue(c, name, v, range, out, report);
}

bool ReadAttrFloat(const OpisComponent_type& c, const QString& name, float& out, FieldReport& report) {
    bool found = false;
    const QString v = attrValue(name, c.ListAttr, found);
    if (!found) return true;
    if (emptyAttr(c, name, v, report)) return false;
    float f = 0.0f;
    if (!floatValue(v, f)) {
        report.add(AttrPlace(c.compInst, name), v, FieldFault::NotANumber);
        return false;
    }
    if (!std::isfinite(f)) {
        report.add(AttrPlace(c.compInst, name), v, FieldFault::OutOfRange,
                   QStringLiteral(u"не помещается в 32-битное вещественное число"));
        return false;
    }
    out = f;
    return true;
}

namespace {
const ProjectStateRegistrar kNetlistUnit{"compiler.netlist", session_order::Netlist, resetNetlist, [] {
    const NetlistTables& t = netlist();
    return t.TblOpisComponentAll.empty() && t.TblOpisJG.empty() && t.TblOpisJT.empty() && t.TblNetVar16.empty() &&
           t.TblNetVar32.empty() && t.CountFuncMB == 0;
}};
}  // namespace

}  // namespace movra
