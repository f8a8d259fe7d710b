#include "compiler/param_builder.h"
#include "compiler/key_decl.h"

#include <QFileInfo>
#include <QHash>

#include "compiler/number_gaps.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include "core/build_state.h"
#include "core/project_file.h"
#include "core/project_session.h"
#include "core/value_format.h"
#include "compiler/component_model.h"
#include "compiler/eco_netlist_state.h"
#include "compiler/net_compiler.h"
#include "compiler/number_gaps.h"
#include "compiler/plugin_loader.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

constexpr std::uint32_t EditRights = flg::MasterEdit | flg::TechnEdit | flg::UserEdit;  // 0x540
constexpr std::uint32_t ViewRights = flg::MasterView | flg::TechnView | flg::UserView;  // 0x2A0
constexpr std::uint32_t EditType2 = 0x8000u;
constexpr std::uint32_t EditTypeLow2 = 0xC000u;
constexpr std::uint8_t PinModeMask = 0x30;
constexpr std::uint8_t PinModeInput = 0x00;

bool isListProto(const QString& proto) { return proto.contains(u"UST_TEXT") || proto.contains(u"TEK_TEXT"); }

bool inSet(int code, std::initializer_list<int> codes) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

// Display format codes a 32-bit integer parameter may have, and those of a
// 16-bit integer parameter (S16 and plain S32).
bool isS32PairCode(int code) { return inSet(code, {7, 8, 9, 13, 15, 18}); }
bool isIntCode(int code) { return inSet(code, {2, 3, 4, 5, 10, 11, 12, 13, 16, 17}); }

// The format word by the type of pin 1 when the attribute gave a word.
std::uint32_t applyPinTypeToWord(std::uint32_t w, std::uint8_t type, bool pair, bool s16ClearsBase) {
    const int code = flgFormat(w);
    switch (type) {
    case nettype::Float:
        return flgWithFormat(w, 6);
    case nettype::S32:
        if (pair) return flgWithBase(flgWithFormat(w, isS32PairCode(code) ? code : 7), 0);
        w = flgWithFormat(w, isIntCode(code) ? code : 3);
        return flgBase(w) == 0 ? flgWithBase(w, 1) : w;
    case nettype::S16:
        w = flgWithFormat(w, isIntCode(code) ? code : 3);
        return s16ClearsBase ? flgWithBase(w, 0) : w;
    default:
        return w;
    }
}

QString fatalTypeLine(const QString& proto) {
    // The letter before "не" is a Latin c in the message users know.
    return QStringLiteral(u"ОШИБКА - В проекте присутствует параметр ") + proto +
           QStringLiteral(u" c не допустимым типом!");
}

std::uint8_t loadedPinFlag(int comp, int pin) {
    const auto& c = netlist().TblOpisComponentAll[static_cast<std::size_t>(comp)];
    if (c.NumOpisFunc < 0) return 0xFF;  // no function: no input pin
    PluginCallLock lock;
    if (!loadedIFace()) return 0xFF;
    return model().ProjectNastr.CodAdrShbln ? FuncFlagCharAdr32(c.NumOpisFunc, pin) : FuncFlagChar(c.NumOpisFunc, pin);
}

// A value text of a list parameter: everything up to and including its first
// "-" removed and the rest trimmed; a text without "-" whole.
QString listValueText(const QString& s) {
    const qsizetype dash = s.indexOf(u'-');
    return dash < 0 ? s : s.mid(dash + 1).trimmed();
}

// The text components by the net on their pin 1, each list in the order of
// ListTextComp; made on the first list parameter, so that each input pin
// costs one look-up rather than a walk over every text.
class TextsByNet {
public:
    explicit TextsByNet(const std::vector<int>& textComps) : textComps_(textComps) {}
    const std::vector<int>& of(const QString& net) {
        if (!built_) {
            built_ = true;
            byNet_.reserve(qsizetype(textComps_.size()));
            for (int ti : textComps_)
                byNet_[netlist().TblOpisComponentAll[static_cast<std::size_t>(ti)].PinNet(1)].push_back(ti);
        }
        static const std::vector<int> none;
        const auto it = byNet_.constFind(net);
        return it == byNet_.cend() ? none : *it;
    }

private:
    const std::vector<int>& textComps_;
    QHash<QString, std::vector<int>> byNet_;
    bool built_ = false;
};

// The fields of one parameter component; `second` is its second register
// entry when it is a 32-bit parameter. False on a BIT or TXT pin 1.
bool fillParam(int ci, const PinFlagFn& pinFlag, TParam& p, TParam* second,
               FieldReport& damage, QString& fatal, TextsByNet& textsByNet) {
    // Every attribute through the netlist's declaration.
    const auto K = [](const char* key) { return declaredKeyText(netlistAttrKeyDecls(), "Param", key); };
    const auto R = [](const char* key) { return declaredKey(netlistAttrKeyDecls(), "Param", key).range; };
    const OpisComponent_type& c = netlist().TblOpisComponentAll[static_cast<std::size_t>(ci)];
    const QString& proto = c.originalName;
    const AttrLines& attrs = c.ListAttr;

    p = TParam{};
    p.Name = c.compInst;
    p.Kind = shortText(proto, KindLen);
    p.FullName = c.compValue;
    p.CompIndex = ci;
    ReadAttrField(c, K("IDGR"), R("IDGR"), p.IDGR, damage);
    ReadAttrField(c, K("IDPRM"), R("IDPRM"), p.IDPRM, damage);
    // A parameter's number is its group and its place in the group together:
    // half of it would number the parameter 99 in the other half.
    const bool hasGroup = !GetAttrStr(K("IDGR"), attrs).isEmpty();
    const bool hasNumber = !GetAttrStr(K("IDPRM"), attrs).isEmpty();
    if (hasGroup != hasNumber)
        damage.missing(AttrPlace(c.compInst, hasGroup ? K("IDPRM") : K("IDGR")),
                       hasGroup ? QStringLiteral(u"задан только IDGR: номер параметра — это группа и номер в ней вместе")
                                : QStringLiteral(u"задан только IDPRM: номер параметра — это группа и номер в ней вместе"));
    ReadAttrField(c, K("UNITRAZM"), R("UNITRAZM"), p.UNITRAZM, damage);
    ReadAttrField(c, K("VER"), R("VER"), p.VER, damage);

    // The format word.
    const std::uint8_t type = c.PinType(1);
    if (type == nettype::Bit || type == nettype::Txt) {
        fatal = fatalTypeLine(proto);
        return false;
    }
    // -1 stays when the schematic gives no word (or a damaged one).
    std::int64_t given = -1;
    ReadAttrField(c, K("FLGPRM"), R("FLGPRM"), given, damage);
    std::uint32_t w = static_cast<std::uint32_t>(given);
    if (given >= 0) {
        if (proto.startsWith(u"TEK")) w &= ~(EditRights | EditTypeLow2 | flg::NonVolatile);
        w = applyPinTypeToWord(w, type, second != nullptr, true);
    } else {
        w = 0;
        switch (type) {
        case nettype::Float: w = 6; break;
        case nettype::S32: w = second ? 7u : flgWithBase(3, 1); break;
        case nettype::S16: w = 3; break;
        default: break;
        }
        w |= ViewRights;
        if (proto.contains(u"TEK"))
            w &= ~flg::NonVolatile;
        else
            w |= EditRights | EditType2 | flg::NonVolatile;
    }
    if (proto.contains(u"_LIM")) w |= flg::VarLimits;
    if (proto.contains(u"_FORMAT")) w |= flg::VarPowUnit;
    w = flgWithBit(w, flg::VarVisible, proto.contains(u"_VISIBLE"));
    p.FLGPRM = w;

    // Limits, default, ID and VER; the high words go into the second entry.
    // A limit takes the parameter's registers: one word, or two for a 32-bit
    // parameter; a value past them is damage, never its low bits.
    const FieldRange limitRange = second ? kField32 : R("LOWLIM");
    std::int64_t lo = 0, hi = 0, def = 0, id = 0;
    ReadAttrField(c, K("LOWLIM"), limitRange, lo, damage);
    ReadAttrField(c, K("HIGHLIM"), limitRange, hi, damage);
    ReadAttrField(c, K("DEFAULTSET"), limitRange, def, damage);
    ReadAttrField(c, K("ID"), R("ID"), id, damage);
    p.LOWLIM = static_cast<std::uint16_t>(lo);
    p.HIGHLIM = static_cast<std::uint16_t>(hi);
    p.DEFAULTSET = static_cast<std::uint16_t>(def);
    p.ID = static_cast<std::int32_t>(id);

    p.OFSHLP = GetAttrStr(K("OFSHLP"), attrs);
    p.ADDRPAR = shortText(GetAttrStr(K("ADDRPAR"), attrs), AddrParLen);
    ReadAttrField(c, K("SHORTNAME"), R("SHORTNAME"), p.SHORTNAME, damage);

    // Value texts of a list parameter: the text components on its input pins.
    if (isListProto(proto)) {
        p.FLGPRM = flgWithFormat(p.FLGPRM, 1);
        QStringList texts;
        for (int pin = 1; pin <= c.CountPin; ++pin) {
            if ((pinFlag(ci, pin) & PinModeMask) != PinModeInput) continue;
            const QString net = c.PinNet(pin);
            if (net.isEmpty()) continue;
            for (int ti : textsByNet.of(net)) {
                const auto& t = netlist().TblOpisComponentAll[static_cast<std::size_t>(ti)];
                if (p.TextNet.isEmpty()) p.TextNet = net;
                texts << t.compValue;
            }
        }
        const int n = static_cast<int>(texts.size());
        if (n > 0) {
            if (p.HIGHLIM == 0 || p.HIGHLIM > n - 1) p.HIGHLIM = static_cast<std::uint16_t>(std::min(n - 1, 65535));
            if (p.LOWLIM > p.HIGHLIM) p.LOWLIM = 0;
            for (const QString& t : texts) p.Texts.push_back(listValueText(t));
        }
    }

    if (second) {
        *second = TParam{};
        second->Name = c.compInst;
        second->Kind = shortText(proto, KindLen);
        second->CompIndex = ci;
        second->FLGPRM = 0;
        second->IDGR = NoGroup;
        second->IDPRM = NoNumber;
        second->LOWLIM = static_cast<std::uint16_t>(static_cast<std::uint32_t>(lo) >> 16);
        second->HIGHLIM = static_cast<std::uint16_t>(static_cast<std::uint32_t>(hi) >> 16);
        second->DEFAULTSET = static_cast<std::uint16_t>(static_cast<std::uint32_t>(def) >> 16);
        second->ID = p.ID;
        second->VER = p.VER;
    }
    return true;
}

bool hasSecondEntry(const std::vector<TParam>& tbl, std::size_t i) {
    return is32BitProto(tbl[i].Kind) && i + 1 < tbl.size();
}

}  // namespace

namespace {

// The parameter table as the netlist alone gives it (no ECO line applied),
// entries in netlist order, for the ECO writer to tell what was changed.
std::vector<TParam>& netlistTable() {
    static std::vector<TParam> t;
    return t;
}
const ProjectStateRegistrar kNetlistParamsUnit{"compiler.netlistParams", session_order::DerivedTables + 1,
                                               [] { netlistTable().clear(); },
                                               [] { return netlistTable().empty(); }};

// The project's ECO member as the build reads it, "" without one.
QString projectEcoFile() {
    const ProjectFileState& pf = projectFileState();
    for (const QString& m : pf.ProjectFileList)
        if (fileExt(m) == QLatin1String(".eco")) return GetFullFileName(pf.ProjectPath, m);
    return QString();
}

}  // namespace

const TParam* netlistParam(int compIndex) {
    for (const TParam& p : netlistTable())
        if (p.CompIndex == compIndex && flgFormat(p.FLGPRM) != 0) return &p;
    return nullptr;
}

const TParam* netlistParamSecond(int compIndex) {
    const auto& t = netlistTable();
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].CompIndex == compIndex && flgFormat(t[i].FLGPRM) != 0)
            return t[i + 1].CompIndex == compIndex && flgFormat(t[i + 1].FLGPRM) == 0 ? &t[i + 1] : nullptr;
    return nullptr;
}

QString paramValuePlace(const TParam& p, std::initializer_list<const char16_t*> attrs) {
    const EcoNetlistState& o = ecoNetlistState();
    // The attributes the ECO file set, by their lines; the rest came from the netlist.
    QStringList ecoLines;
    bool fromNetlist = false, primaryFromEco = false;
    const auto it = o.lines.constFind(p.CompIndex);
    for (const char16_t* a : attrs) {
        const QString name = QString::fromUtf16(a);
        const bool eco = it != o.lines.cend() && it->contains(name);
        if (eco) ecoLines << QStringLiteral(u"строка %1 (%2)").arg(it->value(name)).arg(name);
        else fromNetlist = true;
        if (a == *attrs.begin()) primaryFromEco = eco;
    }
    QString net;
    if (fromNetlist && !NetlistFilePrefix().isEmpty()) {
        const QString comp = p.CompIndex >= 0 ? netlistCompName(p.CompIndex) : p.Name;
        net = QStringLiteral(u"Файл %1: компонент %2").arg(QFileInfo(netlist().SourcePath).fileName(), comp);
        // A parameter the ECO file renamed: its name in the program as well.
        if (comp != p.Name) net += QStringLiteral(u" (%1)").arg(p.Name);
    }
    const QString eco = ecoLines.isEmpty() ? QString()
                                           : QStringLiteral(u"Файл %1: %2")
                                                 .arg(QFileInfo(o.file).fileName(), ecoLines.join(QStringLiteral(", ")));
    if (eco.isEmpty()) return net.isEmpty() ? QString() : net + QStringLiteral(": ");
    if (net.isEmpty()) return eco + QStringLiteral(": ");
    // Both: the file of the value at fault first.
    return primaryFromEco ? eco + QStringLiteral("; ") + net.toLower().left(1) + net.mid(1) + QStringLiteral(": ")
                          : net + QStringLiteral("; ") + eco.left(1).toLower() + eco.mid(1) + QStringLiteral(": ");
}

void NumberSecondEntries(std::vector<TParam>& tbl) {
    for (std::size_t i = 1; i < tbl.size(); ++i) {
        if (flgFormat(tbl[i].FLGPRM) != 0) continue;
        const TParam& prev = tbl[i - 1];
        tbl[i].IDGR = prev.IDGR;
        // An unnumbered entry's partner stays unnumbered; 255 + 1 stays out of range.
        tbl[i].IDPRM = (prev.IDGR == NoGroup && prev.IDPRM == NoNumber)
                           ? NoNumber
                           : static_cast<std::uint8_t>(std::min(prev.IDPRM + 1, 255));
    }
}

bool CheckPrmGroupNumbers(const std::vector<TParam>& tbl, QStringList& messages) {
    const qsizetype before = messages.size();
    std::array<std::array<int, 100>, 100> seen;
    for (auto& g : seen) g.fill(-1);
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        if (p.IDGR > 99 || p.IDPRM > 99) {
            // The group and the number in it are told apart: the drive takes 0..99 of each.
            const bool group = p.IDGR > 99;
            messages << paramValuePlace(p, {group ? u"IDGR" : u"IDPRM"}) +
                            (group ? QStringLiteral(u"У параметра %1 не корректный номер группы IDGR %2 (допустимо 0..99)!")
                                   : QStringLiteral(u"У параметра %1 не корректный номер в группе IDPRM %2 (допустимо 0..99)!"))
                                .arg(p.Name)
                                .arg(group ? p.IDGR : p.IDPRM);
            continue;
        }
        if (p.IDGR == NoGroup && p.IDPRM == NoNumber) continue;
        int& first = seen[p.IDGR][p.IDPRM];
        if (first < 0) {
            first = static_cast<int>(i);
            continue;
        }
        const TParam& q = tbl[static_cast<std::size_t>(first)];
        const bool oneJournalRef = (flgFormat(p.FLGPRM) == 14) != (flgFormat(q.FLGPRM) == 14);
        if (oneJournalRef) continue;
        messages << paramValuePlace(p, {u"IDGR", u"IDPRM"}) + QStringLiteral(u"У параметров ") + p.Name +
                        QStringLiteral(u" и ") + q.Name + QStringLiteral(u" повторяются группа/номер - ") + QString::number(p.IDGR) + u'/' +
                        QString::number(p.IDPRM) + QStringLiteral(u"!");
    }
    return messages.size() == before;
}

namespace {

// A limit or default of entry i as a number ordered as the drive orders it:
// signed for the signed formats, a real for the float format, unsigned for
// the rest; the high word from the second entry of a 32-bit parameter.
double orderedParamValue(const std::vector<TParam>& tbl, std::size_t i, ParamWord field) {
    const int format = flgFormat(tbl[i].FLGPRM);
    const bool pair = is32BitProto(tbl[i].Kind) && hasSecondEntry(tbl, i);
    const std::uint16_t lo = tbl[i].*field;
    const std::uint32_t v = pair ? getParam32(tbl, i, field) : lo;
    switch (format) {
    case int16Frmt: return pair ? double(std::int32_t(v)) : double(std::int16_t(lo));
    case int32Frmt: return double(std::int32_t(v));
    case floatFrmt: return pair ? double(std::bit_cast<float>(v)) : double(lo);
    default: return double(v);
    }
}

QString limitText(double v) { return QString::number(v, 'g', 10); }

// A value as the drive orders it, and as the file wrote it where that reads
// otherwise: "-1 (65535)" where an unsigned field holds -1 as 65535.
QString writtenLimitText(const TParam& p, const char16_t* attr, double ordered) {
    const QString text = limitText(ordered);
    const auto& comps = netlist().TblOpisComponentAll;
    if (p.CompIndex < 0 || std::size_t(p.CompIndex) >= comps.size()) return text;
    const QString w = GetAttrStr(QString::fromUtf16(attr), comps[std::size_t(p.CompIndex)].ListAttr);
    if (w.isEmpty() || w == text) return text;
    return QStringLiteral("%1 (%2)").arg(w, text);
}

}  // namespace

bool CheckParamLimits(const std::vector<TParam>& tbl, QStringList& messages) {
    const qsizetype before = messages.size();
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        const int format = flgFormat(p.FLGPRM);
        // Second entries are checked with their main entry; a journal
        // reference has no value range; variable limits are addresses of the
        // variables that hold them, which the firmware reads.
        if (format == sec2Frmt || format == refJrnFmt || flgVarLimits(p.FLGPRM)) continue;
        // Limits of 0..0 (the whole pair of a 32-bit parameter) are none
        // given: the drive and the rest of the program take any value then.
        const bool pair = is32BitProto(p.Kind) && hasSecondEntry(tbl, i);
        if (p.LOWLIM == 0 && p.HIGHLIM == 0 &&
            (!pair || (tbl[i + 1].LOWLIM == 0 && tbl[i + 1].HIGHLIM == 0)))
            continue;
        const double lo = orderedParamValue(tbl, i, &TParam::LOWLIM);
        const double hi = orderedParamValue(tbl, i, &TParam::HIGHLIM);
        const double def = orderedParamValue(tbl, i, &TParam::DEFAULTSET);
        // A bit pattern that is no number (NaN) has no order: no range can be
        // checked with it, and the drive would compare nothing against it.
        bool nan = false;
        for (const auto& [value, attr] : {std::pair{lo, u"LOWLIM"}, std::pair{hi, u"HIGHLIM"}, std::pair{def, u"DEFAULTSET"}}) {
            if (!std::isnan(value) || (attr == std::u16string_view(u"DEFAULTSET") && isTekKind(p.Kind))) continue;
            messages << paramValuePlace(p, {attr}) +
                            QStringLiteral(u"У параметра %1 значение %2 %3 не число (NaN)!")
                                .arg(p.Name, QString::fromUtf16(attr), writtenLimitText(p, attr, value));
            nan = true;
        }
        if (nan) continue;
        if (lo > hi) {
            messages << paramValuePlace(p, {u"LOWLIM", u"HIGHLIM"}) +
                            QStringLiteral(u"У параметра %1 нижний предел LOWLIM %2 больше верхнего HIGHLIM %3!")
                                .arg(p.Name, limitText(lo), limitText(hi));
        } else if (!isTekKind(p.Kind) && (def < lo || def > hi)) {  // a current value has no default
            messages << paramValuePlace(p, {u"DEFAULTSET", u"LOWLIM", u"HIGHLIM"}) +
                            QStringLiteral(u"У параметра %1 значение по умолчанию DEFAULTSET %2 вне пределов %3..%4!")
                                .arg(p.Name, writtenLimitText(p, u"DEFAULTSET", def), limitText(lo), limitText(hi));
        }
    }
    return messages.size() == before;
}

bool CheckParamIDs(const std::vector<TParam>& tbl, QStringList& messages) {
    const qsizetype before = messages.size();
    QHash<std::int32_t, std::size_t> first;
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        // ID 0 is no ID yet; a second entry shares its main entry's ID.
        if (p.ID == 0 || flgFormat(p.FLGPRM) == sec2Frmt) continue;
        const auto it = first.constFind(p.ID);
        if (it == first.cend()) {
            first.insert(p.ID, i);
            continue;
        }
        // Where the ECO file gave the first one this ID (and the netlist the
        // second), the fault is that line's: it is named.
        const TParam& at = ecoSetAttribute(tbl[*it].CompIndex, QStringLiteral("ID")) &&
                                   !ecoSetAttribute(p.CompIndex, QStringLiteral("ID"))
                               ? tbl[*it]
                               : p;
        messages << paramValuePlace(at, {u"ID"}) + QStringLiteral(u"У параметров %1 и %2 одинаковый ID %3!")
                        .arg(tbl[*it].Name, p.Name)
                        .arg(p.ID);
    }
    return messages.size() == before;
}

int ComparePrmClass(const TParam& p) {
    if (flgFormat(p.FLGPRM) == 14) return 5;
    if (p.Kind.contains(u"UST_4BYTE")) return 2;
    if (p.Kind.contains(u"UST")) return 1;
    if (p.Kind.contains(u"TEK_4BYTE")) return 4;
    if (p.Kind.contains(u"TEK")) return 3;
    return 0;
}

int ComparePrm(const TParam& a, const TParam& b) {
    const int ca = ComparePrmClass(a), cb = ComparePrmClass(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (a.IDGR != b.IDGR) return a.IDGR < b.IDGR ? -1 : 1;
    if (a.IDPRM != b.IDPRM) return a.IDPRM < b.IDPRM ? -1 : 1;
    return 0;
}

int ComparePrm(int i, int j) {
    const auto& t = model().TblParam;
    return ComparePrm(t[static_cast<std::size_t>(i)], t[static_cast<std::size_t>(j)]);
}

void SortParams(std::vector<TParam>& tbl) {
    // The order is a strict weak ordering on (class, group, number); a stable
    // sort keeps equal entries in table order, as adjacent swaps would.
    std::stable_sort(tbl.begin(), tbl.end(), [](const TParam& a, const TParam& b) { return ComparePrm(a, b) < 0; });
}

void SwapParams(std::vector<TParam>& tbl, std::size_t i, std::size_t j) { std::swap(tbl[i], tbl[j]); }

std::uint16_t BaseIDVariantMask(int indexProj) {
    return (indexProj >= 0 && indexProj < 16) ? std::uint16_t(1u << indexProj) : std::uint16_t(0);
}

void CopyParamToBaseID(const TParam& p, int indexProj, TBaseIDParam& b) {
    b.ID = p.ID;
    b.Flags = p.FLGPRM;
    b.Min = p.LOWLIM;
    b.Max = p.HIGHLIM;
    b.Mask = p.SHORTNAME;
    b.Version = p.VER;
    b.Name = p.FullName;
    b.VariantMask = BaseIDVariantMask(indexProj);
}

void FillBaseIDNet(const std::vector<TParam>& tbl, int indexProj, std::vector<TBaseIDParam>& out) {
    out.assign(tbl.size(), TBaseIDParam{});
    for (std::size_t i = 0; i < tbl.size(); ++i) CopyParamToBaseID(tbl[i], indexProj, out[i]);
}

bool BuildParamTable(const ParamStageInput& in, QStringList& messages) {
    // The ECO lines go into the netlist's records first, as the schematic
    // editor would take them in: the table reads them as its own attributes.
    if (in.ecoList) applyEcoList(*in.ecoList, in.ecoFile);
    auto& comps = netlist().TblOpisComponentAll;
    const PinFlagFn pinFlag = in.pinFlag ? in.pinFlag : PinFlagFn(loadedPinFlag);
    // The tables of an earlier build go first, so a failure leaves none behind.
    model().TblParam.clear();
    baseID().BaseIDNet.clear();
    netlistTable().clear();

    // Allocation: every parameter needs its pin 1; a 32-bit one takes two entries.
    std::size_t count = 0;
    bool unconnected = false;
    for (int ci : in.prmComps) {
        const auto& c = comps[static_cast<std::size_t>(ci)];
        if (c.PinNet(1).isEmpty()) {
            messages << QStringLiteral(u"compInst: ") + c.compInst +
                            QStringLiteral(u" не определена первая ножка - не возможно выделить память!");
            unconnected = true;
        }
        count += is32BitProto(c.originalName) ? 2 : 1;
    }
    if (unconnected) return false;

    std::vector<TParam> tbl(count);
    FieldReport damage = NetlistReport();
    std::size_t k = 0;
    TextsByNet textsByNet(in.textComps);
    for (int ci : in.prmComps) {
        const bool pair = is32BitProto(comps[static_cast<std::size_t>(ci)].originalName);
        QString fatal;
        if (!fillParam(ci, pinFlag, tbl[k], pair ? &tbl[k + 1] : nullptr, damage, fatal, textsByNet)) {
            messages = QStringList{fatal};
            return false;
        }
        k += pair ? 2 : 1;
    }

    // The same table from the netlist alone, for the ECO writer. A value of
    // the netlist the ECO file replaces is read too: damage in the netlist is
    // damage, whatever the file puts over it.
    std::vector<TParam> own = tbl;
    FieldReport netlistDamage = NetlistReport();
    if (ecoNetlistState().applied) {
        FieldReport& ignored = netlistDamage;
        std::size_t j = 0;
        for (int ci : in.prmComps) {
            OpisComponent_type& c = comps[static_cast<std::size_t>(ci)];
            const bool pair = is32BitProto(c.originalName);
            const AttrLines attrs = c.ListAttr;
            const RareText value = c.compValue;
            c.ListAttr = netlistCompAttrs(ci);
            c.compValue = netlistCompValue(ci);
            QString fatal;
            fillParam(ci, pinFlag, own[j], pair ? &own[j + 1] : nullptr, ignored, fatal, textsByNet);
            c.ListAttr = attrs;
            c.compValue = value;
            j += pair ? 2 : 1;
        }
    }
    NumberSecondEntries(own);
    netlistTable() = std::move(own);

    NumberSecondEntries(tbl);

    messages << damage.messages();
    for (const QString& m : netlistDamage.messages())
        if (!messages.contains(m)) messages << m;
    if (!damage.clean() || !netlistDamage.clean()) return false;
    const bool numbersOk = CheckPrmGroupNumbers(tbl, messages);
    const bool idsOk = CheckParamIDs(tbl, messages);
    const bool limitsOk = CheckParamLimits(tbl, messages);
    if (!numbersOk || !idsOk || !limitsOk) return false;

    SortParams(tbl);
    FillBaseIDNet(tbl, model().ProjectNastr.IndexProj, baseID().BaseIDNet);
    model().TblParam = std::move(tbl);
    ++buildState().ParamTablesMade;
    return true;
}

void PreparePrmNumGaps() {
    BuildState& s = buildState();
    s.PrmNumGapsText = GetPrmNumGapsText();
    s.PrmNumGaps = s.PrmNumGapsText.trimmed().isEmpty() ? 0 : 1;
}

bool BuildParamTable(QStringList& messages, const PinFlagFn& pinFlag) {
    ParamStageInput in;
    in.pinFlag = pinFlag;
    in.prmComps = netCompiler().ListPrmComp;
    in.textComps = netCompiler().ListTextComp;
    const BuildState& b = buildState();
    // The build applied its ECO list to the netlist when it read it.
    in.ecoList = b.EcoListLoaded && !ecoNetlistState().applied ? &b.EcoList : nullptr;
    if (in.ecoList) in.ecoFile = projectEcoFile();
    return BuildParamTable(in, messages);
}

// ---------------------------------------------------------------------------
// Numbering gaps.

void SplitPrmNumbers(QStringList& ust, QStringList& tek) {
    ust.clear();
    tek.clear();
    for (const auto& c : netlist().TblOpisComponentAll) {
        const QString& n = c.compInst;
        // Which of the four marks the name holds anywhere, in one pass over
        // it rather than four searches: a netlist holds ~100,000 names.
        bool ustD = false, tekD = false, ust3 = false, tek3 = false;
        const QChar* ch = n.constData();
        const qsizetype len = n.size();
        for (qsizetype i = 0; i + 2 < len; ++i) {
            const bool u = ch[i] == u'U' && ch[i + 1] == u'S' && ch[i + 2] == u'T';
            const bool t = ch[i] == u'T' && ch[i + 1] == u'E' && ch[i + 2] == u'K';
            const bool d = i + 3 < len && ch[i + 3] == u'D';
            ust3 |= u;
            tek3 |= t;
            ustD |= u && d;
            tekD |= t && d;
        }
        // The characters removed are always the first ones of the name.
        if (ustD) ust << n.mid(4);
        else if (tekD) tek << n.mid(4);
        else if (ust3) ust << n.mid(3);
        else if (tek3) tek << n.mid(3);
    }
}

namespace {
int numberOrZero(const QString& s) {
    std::int32_t v = 0;
    return TryStrToInt(s, v) ? v : 0;
}

bool numUsed(const QStringList& list, int n) {
    for (const QString& s : list)
        if (numberOrZero(s) == n) return true;
    return false;
}

void appendGaps(const QStringList& list, const QString& prefix, QStringList& items) {
    std::vector<qint64> used;
    used.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list) used.push_back(numberOrZero(s));
    items << missingNumberRuns(std::move(used), 1, MaxPrmNumbers(list), prefix, MaxPrmGapsListed);
}
}  // namespace

int MaxPrmNumbers(const QStringList& list) {
    int max = 0;
    for (const QString& s : list) max = std::max(max, numberOrZero(s));
    return max;
}

bool UstNumUsed(const QStringList& ust, int n) { return numUsed(ust, n); }
bool TekNumUsed(const QStringList& tek, int n) { return numUsed(tek, n); }

QString GetPrmNumGapsText() {
    QStringList ust, tek;
    SplitPrmNumbers(ust, tek);
    QStringList items;
    appendGaps(ust, QStringLiteral(u"UST"), items);
    appendGaps(tek, QStringLiteral(u"TEK"), items);
    return items.join(QStringLiteral(u", "));
}

// ---------------------------------------------------------------------------

QString WordsToHexLine(const QString& text, int count) {
    const QByteArray bytes = toCp1251(text);
    QStringList words;
    for (qsizetype k = 0; k < bytes.size(); k += 2) {
        const auto hi = static_cast<std::uint8_t>(bytes[k]);
        const auto lo = k + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[k + 1]) : std::uint8_t(0);
        words << QStringLiteral(u"0x") + IntToHex((std::uint32_t(hi) << 8) | lo, 4);
    }
    const int n = static_cast<int>(words.size());
    if (n > count) return words.join(QStringLiteral(u", ")) + QStringLiteral(u", ");
    while (words.size() < count) words << QStringLiteral(u"0x0000");
    return words.join(QStringLiteral(u", "));
}

bool JrnKeyExists(unsigned key) {
    const ProjectModel& m = model();
    if (m.ProjectNastr.YesPoliLang) {
        for (const TJrnRecN& r : m.TblJrnRecN)
            if (r.Num == key) return true;
    } else {
        for (const TJrnRec& r : m.TblJrnRec)
            if (r.Num == key) return true;
    }
    return false;
}

bool is32BitProto(const QString& proto) { return proto.contains(u"UST_4BYTE") || proto.contains(u"TEK_4BYTE"); }

}  // namespace movra
