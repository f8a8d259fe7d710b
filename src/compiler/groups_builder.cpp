/*
 * Builds the project model's group, menu and journal tables from the netlist components, reading
 * numbers from instance names (GRP, MGRP, JRN, MENU, JPRM) and settings from quoted attribute
 * lines through the netlist's key declarations. BuildGroups reads TblParam to learn which group
 * numbers are in use, so parameters must already be built. It then makes one record per used
 * number, appends the menu groups, refuses duplicate NUM values, sorts and renumbers Order, links
 * parents, and fills and links the journal records of the language mode that YesPoliLang selects.
 * BuildMenus fills TblMenuU and BuildJrnPrm/BuildJrnPrmN fill the journal parameter tables. Each
 * stage clears its tables first, and on any error or attribute damage it clears them again and
 * returns failBuildStage's result.
 */
#include "compiler/groups_builder.h"
#include "compiler/key_decl.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

#include "compiler/component_model.h"
#include "compiler/derived_tables.h"
#include "compiler/eco_netlist_state.h"
#include "compiler/journal_params.h"
#include "compiler/net_compiler.h"
#include "platform/delphi_numerics.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

// BuildGroups compares it with flgFormat(p.FLGPRM), so a parameter of this format never makes its
// IDGR appear as a group in use.
constexpr int kFmtJournalRef = 14;  // parameters of this display format belong to no group

// s + piece, cut to n characters.
QString appendCut(const QString& s, const QString& piece, int n) { return shortText(s + piece, n); }

// The integer after the first `prefix` in an instance name.
std::optional<std::int32_t> numberAfter(const QString& inst, QStringView prefix) {
    // The whole remainder after the first match goes to TryStrToInt. When it fails to parse, the
    // result is nullopt. A parsed number is not range-checked here: each caller does that, for
    // example BuildGroups refuses GRP numbers outside 0..99.
    const qsizetype p = inst.indexOf(prefix);
    if (p < 0) return std::nullopt;
    std::int32_t v = 0;
    if (!TryStrToInt(QStringView(inst).mid(p + prefix.size()), v)) return std::nullopt;
    return v;
}

// One entry of a list of numbers read from instance names.
struct NumberedComp {
    std::int32_t number = 0;
    int comp = 0;
};

// Sorted as the texts of the numbers compare (so "10" before "2"); entries
// with the same text keep their table order.
void sortAsText(std::vector<NumberedComp>& list) {
    // Sorts a permutation of indexes by the decimal text of each number, then rebuilds the list in
    // that order. Example: numbers 2, 10, 1 give texts "2", "10", "1", so the order becomes 1, 10,
    // 2.
    std::vector<std::size_t> idx(list.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::vector<QString> text(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) text[i] = QString::number(list[i].number);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        const int c = QString::compare(text[a], text[b], Qt::CaseSensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // The reordered copy replaces the list in one swap, so the comparator never sees a
    // half-rearranged list.
    std::vector<NumberedComp> out;
    out.reserve(list.size());
    for (std::size_t i : idx) out.push_back(list[i]);
    list.swap(out);
}

// The instance part is cut to 57 characters before the suffix is added, and the whole message is
// then cut to 79.
QString groupNumberError(const QString& inst) {
    return appendCut(shortText(QStringLiteral(u"Группа ") + inst, 57), QStringLiteral(u" имеет неверный номер!"), 79);
}


// The attribute lines of a GRP or MGRP component applied to its group record.
// A value that is not a number of its field is damage; 0 in FLAGS keeps the
// default, as it always has.
void applyGroupAttrs(TGroup& g, const OpisComponent_type& c, FieldReport& damage) {
    // K and R fetch the key text and allowed range declared for "Group", so neither the attribute
    // names nor their limits are written in this function.
    const auto K = [](const char* key) { return declaredKeyText(netlistAttrKeyDecls(), "Group", key); };
    const auto R = [](const char* key) { return declaredKey(netlistAttrKeyDecls(), "Group", key).range; };
    QString v;
    // Every line is tested for every key, so a later line with the same key overrides an earlier
    // one. For example, of two HELP lines the last one wins.
    for (const QString& line : c.ListAttr) {
        if (attrLineValue(line, K("FLAGS"), v)) {
            std::uint8_t f = 0;
            // The default that a 0 keeps comes from groupFromComponent: 7 for a menu group, 15 for
            // any other group.
            if (ReadAttrValue(c, K("FLAGS"), v, R("FLAGS"), f, damage) && f != 0) g.Flags = f;
        }
        if (attrLineValue(line, K("HELP"), v)) g.Help = v.trimmed();
        if (attrLineValue(line, K("VERPO"), v)) ReadAttrValue(c, K("VERPO"), v, R("VERPO"), g.VERPO, damage);
        if (attrLineValue(line, K("NUMFILE"), v)) ReadAttrValue(c, K("NUMFILE"), v, R("NUMFILE"), g.NUMFILE, damage);
        if (attrLineValue(line, K("NUM"), v)) {
            // A negative call number is ignored.
            std::int32_t n = -1;
            // Order stays -1 unless a valid non-negative NUM is read. The rotation in BuildGroups
            // and SortGroups treat -1 as "no order given".
            if (ReadAttrValue(c, K("NUM"), v, R("NUM"), n, damage) && n >= 0) g.Order = n;
        }
    }
}

// A group described by its component: named by the component's value text.
TGroup groupFromComponent(int comp, std::uint8_t gr, bool isMenu, FieldReport& damage) {
    // comp is used unchecked as an index into TblOpisComponentAll, so it must come from a scan of
    // that table, as it does in BuildGroups.
    const OpisComponent_type& c = netlist().TblOpisComponentAll[static_cast<std::size_t>(comp)];
    TGroup g;
    g.Gr = gr;
    g.CompIndex = comp;
    g.HasComp = 1;
    g.IsMenu = isMenu ? 1 : 0;
    g.Parent = -1;
    g.Flags = isMenu ? 7 : 15;
    g.Order = -1;
    // A long group text is reported, as the length before and after the name is set.
    const bool longText = c.compValue.size() > 32;
    if (longText) dialogs().showMessage(QStringLiteral("0 ") + QString::number(g.Name.size()));
    // An empty value text gives the default name "Группа".
    g.Name = c.compValue.isEmpty() ? QStringLiteral(u"Группа") : c.compValue.text();
    if (longText) dialogs().showMessage(QStringLiteral("0 ") + QString::number(g.Name.size()));
    applyGroupAttrs(g, c, damage);
    return g;
}

// A group that no GRP component describes. With HasComp 0 and CompIndex -1 it is skipped by parent
// linking, journal linking and the duplicate-NUM check. Its Order of 0 makes it count as ordered,
// so it sorts ahead of groups with NUM 1 and above, and a tie with NUM 0 is settled by Gr.
TGroup plainGroup(std::uint8_t gr) {
    TGroup g;
    g.Name = QStringLiteral(u"Группа");
    g.Flags = 15;
    g.Gr = gr;
    g.HasComp = 0;
    g.IsMenu = 0;
    g.Parent = -1;
    g.CompIndex = -1;
    g.Order = 0;
    return g;
}

// The journal records of the project's language mode, from the JRN list.
template <typename Rec>
bool fillJrnRecords(const std::vector<NumberedComp>& jrn, std::vector<Rec>& out, QStringList& errors) {
    // Used for both TJrnRec and TJrnRecN. The JRN list arrives already sorted as text, and the
    // output keeps that order.
    const auto K = [](const char* key) { return declaredKeyText(netlistAttrKeyDecls(), "Jrn", key); };
    const auto R = [](const char* key) { return declaredKey(netlistAttrKeyDecls(), "Jrn", key).range; };
    FieldReport damage = NetlistReport();
    const auto& comps = netlist().TblOpisComponentAll;
    out.clear();
    out.reserve(jrn.size());
    for (const NumberedComp& e : jrn) {
        const OpisComponent_type& c = comps[static_cast<std::size_t>(e.comp)];
        // Num is 16 bits wide. An out-of-range entry, such as JRN70000, is reported and skipped,
        // and the loop goes on so that every bad number is listed.
        if (e.number < 0 || e.number > 65535) {
            errors << appendCut(shortText(QStringLiteral(u"Журнальная запись ") + c.compInst, 68),
                                QStringLiteral(u" имеет неверный номер!"), 90);
            continue;
        }
        Rec r;
        r.Num = static_cast<std::uint16_t>(e.number);
        r.CompIndex = e.comp;
        // An empty value text names the record "ЖЗ".
        r.Name = c.compValue.isEmpty() ? QStringLiteral(u"ЖЗ") : c.compValue.text();
        r.Prms.clear();
        r.Help.clear();
        // Flags start from JrnRecFlagsDefault and change only when a FLAGS value is read without
        // fault. The value is read as a 64-bit integer and passed through jrnRecFlags.
        r.Flags = JrnRecFlagsDefault;
        QString v;
        for (const QString& line : c.ListAttr) {
            if (attrLineValue(line, K("HELP"), v)) r.Help = v.trimmed();
            if (attrLineValue(line, K("FLAGS"), v)) {
                std::int64_t n = 0;
                if (ReadAttrValue(c, K("FLAGS"), v, R("FLAGS"), n, damage)) r.Flags = jrnRecFlags(int(n));
            }
        }
        out.push_back(std::move(r));
    }
    // Attribute damage is added after the number errors. The result is true only when neither kind
    // of error occurred.
    errors << damage.messages();
    return errors.isEmpty();
}

// A record is linked to the first group whose component's pin 2 net equals the record component's
// pin 1 net. Records with no such group keep Group untouched. r.Group is an index into groups, so
// the groups must already be in their final order.
template <typename Rec>
void linkJrnRecords(std::vector<Rec>& records, std::vector<TGroup>& groups) {
    const auto& comps = netlist().TblOpisComponentAll;
    auto compOf = [&](int i) -> const OpisComponent_type* {
        return i >= 0 && static_cast<std::size_t>(i) < comps.size() ? &comps[static_cast<std::size_t>(i)] : nullptr;
    };
    for (Rec& r : records) {
        const OpisComponent_type* jc = compOf(r.CompIndex);
        if (!jc) continue;
        const QString net = jc->PinNet(1);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (!groups[g].HasComp) continue;
            const OpisComponent_type* gc = compOf(groups[g].CompIndex);
            if (!gc || gc->PinNet(2) != net) continue;
            r.Group = static_cast<std::int32_t>(g);
            // Keeps bits 0–2 and 6–7 and sets the kind in bits 3–5 to 3. Example: Flags 15 gives
            // (15 & 0xC7) | 0x18 = 31, whose kind is (31 >> 3) & 7 = 3.
            groups[g].Flags = static_cast<std::uint8_t>((groups[g].Flags & 0xC7) | 0x18);
            break;
        }
    }
}

// Journal parameters from the JPRM components, sorted by (IDJRN, IDPRM), with
// the reserve copy.
template <typename Prm>
bool buildJrnPrmTable(std::vector<Prm>& table, std::vector<Prm>& reserve) {
    // Every attribute through the netlist's declaration.
    const auto K = [](const char* key) { return declaredKeyText(netlistAttrKeyDecls(), "JrnParam", key); };
    // Two passes: every JPRM name is checked first, and any bad number fails the stage before a
    // single record is built.
    const auto R = [](const char* key) { return declaredKey(netlistAttrKeyDecls(), "JrnParam", key).range; };
    const auto& comps = netlist().TblOpisComponentAll;
    QStringList errors;
    std::vector<NumberedComp> list;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const OpisComponent_type& c = comps[i];
        if (c.KindComp != kind::JrnParam) continue;
        const auto n = numberAfter(c.compInst, u"JPRM");
        if (!n) {
            errors << appendCut(shortText(QStringLiteral(u"Параметр ") + c.compInst, 59),
                                QStringLiteral(u" имеет неверный номер!"), 81);
            continue;
        }
        list.push_back({*n, static_cast<int>(i)});
    }
    if (!errors.isEmpty()) return failBuildStage(errors);

    // The text sort fixes the order among records that the later (IDJRN, IDPRM) sort finds equal,
    // because that sort is stable.
    sortAsText(list);
    table.clear();
    reserve.clear();
    table.reserve(list.size());
    FieldReport damage = NetlistReport();
    for (const NumberedComp& e : list) {
        const OpisComponent_type& c = comps[static_cast<std::size_t>(e.comp)];
        Prm p;
        p.Name = c.compInst;
        p.FullName = c.compValue;
        p.CompIndex = e.comp;
        // Absent attributes take their defaults; a value that is not a
        // number of its field is damage.
        // 99 is "no journal": a parameter of it is in no journal header.
        std::int64_t jrn = kNoJournal;
        ReadAttrRefField(c, K("IDJRN"), R("IDJRN"), kNoJournal, jrn, damage);
        p.IDJRN = std::uint8_t(jrn);
        p.K = 0.0f;
        ReadAttrFloat(c, K("K"), p.K, damage);
        // Defaults apply when an attribute is absent: IDPRM 99, UNITRAZM as the record holds it,
        // FLGPRM 3. The Journal flag is ORed in on every path, so each journal parameter carries
        // it even when FLGPRM is given.
        p.IDPRM = 99;
        ReadAttrField(c, K("IDPRM"), R("IDPRM"), p.IDPRM, damage);
        ReadAttrField(c, K("UNITRAZM"), R("UNITRAZM"), p.UNITRAZM, damage);
        std::uint32_t flg = 3;
        ReadAttrField(c, K("FLGPRM"), R("FLGPRM"), flg, damage);
        p.FLGPRM = flg | flg::Journal;
        table.push_back(std::move(p));
    }
    errors << damage.messages();
    // reserve was cleared before the loop, so on failure both tables are empty.
    if (!errors.isEmpty()) {
        table.clear();
        return failBuildStage(errors);
    }
    std::stable_sort(table.begin(), table.end(), [](const Prm& a, const Prm& b) {
        if (a.IDJRN != b.IDJRN) return a.IDJRN < b.IDJRN;
        return a.IDPRM < b.IDPRM;
    });
    // On success the reserve copy equals the sorted table.
    reserve = table;
    return true;
}

}  // namespace

// Expects the form `"NAME" "value"`. Example: for `"NUM" "12"`, the quoted name is 5 characters at
// 0, so start is 7, the closing quote is at 9, and the value is "12". The result is true whenever
// the quoted name occurs anywhere in the line, even if the value is cut off or has no closing
// quote; in that case the value is empty. When the name is absent, value is left unchanged.
bool attrLineValue(const QString& line, const QString& name, QString& value) {
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    const qsizetype p = line.indexOf(quoted);
    if (p < 0) return false;
    // The quoted name, the blank and the opening quote of the value.
    const qsizetype start = p + quoted.size() + 2;
    if (start > line.size()) {
        value.clear();
        return true;
    }
    const qsizetype end = line.indexOf(QLatin1Char('"'), start);
    value = end < 0 ? QString() : line.mid(start, end - start);
    return true;
}

// Neither index is checked, so both must be valid positions in groups.
void SwapGroups(std::vector<TGroup>& groups, int a, int b) {
    std::swap(groups[static_cast<std::size_t>(a)], groups[static_cast<std::size_t>(b)]);
}

// Only the entries before the first Order of -1 are sorted, by Order, then Gr, then position. That
// entry and every one after it stay in place at the end, even those with an order. Example: Orders
// 2, 0, 2, -1, 5 become 0, 2, 2, -1, 5. BuildGroups therefore moves all ordered records to the
// front first.
void SortGroups(std::vector<TGroup>& groups) {
    const auto firstUnset =
        std::find_if(groups.begin(), groups.end(), [](const TGroup& g) { return g.Order == -1; });
    std::vector<std::size_t> idx(static_cast<std::size_t>(firstUnset - groups.begin()));
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        const TGroup& x = groups[a];
        const TGroup& y = groups[b];
        if (x.Order != y.Order) return x.Order < y.Order;
        if (x.Gr != y.Gr) return x.Gr < y.Gr;
        return a < b;
    });
    std::vector<TGroup> sorted;
    sorted.reserve(groups.size());
    for (std::size_t i : idx) sorted.push_back(std::move(groups[i]));
    for (auto it = firstUnset; it != groups.end(); ++it) sorted.push_back(std::move(*it));
    groups.swap(sorted);
}

// For each group a with a component and a non-empty pin 1 net, Parent becomes the index of the
// first other group whose pin 2 net equals that net. The indexes refer to positions in groups, so
// the call must follow the final sort.
void CheckGroupNames(std::vector<TGroup>& groups, QStringList& errors) {
    const auto& comps = netlist().TblOpisComponentAll;
    auto compOf = [&](const TGroup& g) -> const OpisComponent_type* {
        if (!g.HasComp || g.CompIndex < 0 || static_cast<std::size_t>(g.CompIndex) >= comps.size()) return nullptr;
        return &comps[static_cast<std::size_t>(g.CompIndex)];
    };
    for (std::size_t a = 0; a < groups.size(); ++a) {
        const OpisComponent_type* ac = compOf(groups[a]);
        if (!ac) continue;
        const QString net = ac->PinNet(1);
        if (net.isEmpty()) continue;
        for (std::size_t b = 0; b < groups.size(); ++b) {
            if (b == a) continue;
            const OpisComponent_type* bc = compOf(groups[b]);
            if (!bc) continue;
            const QString parentNet = bc->PinNet(2);
            // A menu group without a pin 2 net is reported only while it is scanned as a candidate
            // parent, and only once, because the error list is searched first. A match at an
            // earlier b stops the scan before later groups are examined.
            if (groups[b].IsMenu && parentNet.isEmpty()) {
                const QString e = QStringLiteral(u"Для ") + bc->compInst + QLatin1Char('/') + bc->originalName +
                                  QStringLiteral(u" не подключен вывод номер 2");
                if (!errors.contains(e)) errors << e;
                continue;
            }
            if (parentNet == net) {
                groups[a].Parent = static_cast<std::int32_t>(b);
                break;
            }
        }
    }
}

namespace {
// Uses the same net test as linkJrnRecords but changes nothing: true when any record's pin 1 net
// equals the group component's pin 2 net.
template <typename Rec>
bool holdsRecords(const std::vector<Rec>& records, const TGroup& group) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto compOf = [&](int i) -> const OpisComponent_type* {
        return i >= 0 && static_cast<std::size_t>(i) < comps.size() ? &comps[static_cast<std::size_t>(i)] : nullptr;
    };
    const OpisComponent_type* gc = group.HasComp ? compOf(group.CompIndex) : nullptr;
    if (!gc) return false;
    return std::any_of(records.begin(), records.end(), [&](const Rec& r) {
        const OpisComponent_type* jc = compOf(r.CompIndex);
        return jc && gc->PinNet(2) == jc->PinNet(1);
    });
}

// A FLAGS attribute that gives a group holding journal records another kind
// than "Журнал" is overridden by the link: said in the log, naming it, so
// the schematic's value is not lost unseen.
void noteJournalKindOverrides(const std::vector<TGroup>& groups) {
    // Reads FLAGS from the component's attributes, not from TGroup::Flags, because linking has
    // already set the kind there to 3.
    const ProjectModel& m = model();
    const auto& comps = netlist().TblOpisComponentAll;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const TGroup& grp = groups[g];
        if (!grp.HasComp || grp.CompIndex < 0 || std::size_t(grp.CompIndex) >= comps.size()) continue;
        const bool holds = m.ProjectNastr.YesPoliLang ? holdsRecords(m.TblJrnRecN, grp) : holdsRecords(m.TblJrnRec, grp);
        if (!holds) continue;
        const OpisComponent_type& c = comps[std::size_t(grp.CompIndex)];
        std::int64_t flags = 0;
        if (parseField(GetAttrStr(declaredKeyText(netlistAttrKeyDecls(), "Group", "FLAGS"), c.ListAttr), kFieldU8, flags) !=
                FieldFault::None ||
            flags <= 0)
            continue;
        // The kind sits in bits 3–5. Example: FLAGS 15 gives kind 1, which is logged as replaced
        // by 3. A FLAGS value that fails to parse or is 0 was never applied, so nothing is logged
        // for it.
        const int kind = (flags >> 3) & 7;
        if (kind == 3) continue;
        mainSink().addLogLine(
            QStringLiteral(u"Группа %1: вид %2 из атрибута FLAGS = \"%3\" заменен видом 3 («Журнал»): к группе "
                           u"подключены журнальные записи.")
                .arg(c.compInst)
                .arg(kind)
                .arg(flags),
            LogBlack);
    }
}
}  // namespace

// Reads the current model tables. An index outside TblGroup gives false.
bool groupHoldsJournalRecords(int g) {
    const ProjectModel& m = model();
    if (g < 0 || std::size_t(g) >= m.TblGroup.size()) return false;
    const TGroup& grp = m.TblGroup[std::size_t(g)];
    return m.ProjectNastr.YesPoliLang ? holdsRecords(m.TblJrnRecN, grp) : holdsRecords(m.TblJrnRec, grp);
}

void LinkJrnRecToGroups(std::vector<TJrnRec>& records, std::vector<TGroup>& groups) {
    linkJrnRecords(records, groups);
}

void LinkJrnRecNToGroups(std::vector<TJrnRecN>& records, std::vector<TGroup>& groups) {
    linkJrnRecords(records, groups);
}

// TblParam must already be filled, because it decides which group numbers exist.
bool BuildGroups() {
    ProjectModel& m = model();
    const auto& comps = netlist().TblOpisComponentAll;
    const bool poliLang = m.ProjectNastr.YesPoliLang != 0;
    // Every build makes these tables afresh; a build that stops early leaves none.
    m.TblGroup.clear();
    // Only the journal table of the current language mode is cleared; the other one is left as it
    // was.
    if (poliLang) m.TblJrnRecN.clear();
    else m.TblJrnRec.clear();

    // The group numbers of the GRP and MGRP components.
    QStringList errors;
    FieldReport damage = NetlistReport();
    std::vector<NumberedComp> grp, mgrp;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const OpisComponent_type& c = comps[i];
        if (c.KindComp == kind::Group) {
            const auto n = numberAfter(c.compInst, u"GRP");
            // GRP numbers stay within 0..99 so that their two-digit texts sort numerically.
            if (!n || *n < 0 || *n > 99) errors << groupNumberError(c.compInst);
            else grp.push_back({*n, static_cast<int>(i)});
        } else if (c.KindComp == kind::MenuGroup) {
            const auto n = numberAfter(c.compInst, u"MGRP");
            // A menu group's number must fit the group field of its record.
            if (!n || *n < 0 || *n > 255) errors << groupNumberError(c.compInst);
            else mgrp.push_back({*n, static_cast<int>(i)});
        }
    }
    // Any bad number stops the stage before a single group is built.
    if (!errors.isEmpty()) return failBuildStage(errors);

    // The groups the parameters use, each with its two-digit text, by which they sort.
    struct GroupInUse {
        QString text;
        int number;
    };
    std::vector<GroupInUse> inUse;
    const auto used = [&](int number) {
        return std::any_of(inUse.begin(), inUse.end(), [number](const GroupInUse& g) { return g.number == number; });
    };
    for (const TParam& p : m.TblParam) {
        // A parameter is skipped only when both its group and its number are unset; one with just
        // one of them unset still marks its IDGR as in use.
        if (p.IDGR == NoGroup && p.IDPRM == NoNumber) continue;
        if (flgFormat(p.FLGPRM) == kFmtJournalRef) continue;
        // The number is zero-padded to two digits, so 5 becomes "05" and sorts before "12".
        if (!used(int(p.IDGR))) inUse.push_back({QStringLiteral("%1").arg(int(p.IDGR), 2, 10, QLatin1Char('0')), int(p.IDGR)});
    }
    // With no group in use, the user is told so, yet the stage returns true. TblGroup and the
    // current journal table are then left empty.
    if (inUse.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не задана привязка параметров к группам!"), QStringLiteral(u"Ошибка"),
                             mb::Ok | mb::IconError);
        return true;
    }
    // As text, which for numbers up to 99 is numeric order.
    std::stable_sort(inUse.begin(), inUse.end(), [](const GroupInUse& a, const GroupInUse& b) {
        return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
    });

    // One group per group in use.
    if (grp.empty()) {
        // Without GRP components, each number in use becomes a plain group, in sorted order.
        for (const GroupInUse& g : inUse) m.TblGroup.push_back(plainGroup(static_cast<std::uint8_t>(g.number)));
    } else {
        sortAsText(grp);
        for (const NumberedComp& e : grp) {
            // Every GRP number must be one that some parameter uses. The reverse is not required:
            // a used number without a GRP component becomes a plain group.
            if (!used(e.number))
                errors << QStringLiteral(u"Группа ") + QString::number(e.number) +
                              QStringLiteral(u" отсутствует в системе параметров!");
        }
        if (!errors.isEmpty()) return failBuildStage(errors);
        for (const GroupInUse& g : inUse) {
            const int gr = g.number;
            // The sort keeps equal numbers in table order: the first is the first component.
            int comp = -1;
            for (const NumberedComp& e : grp)
                if (e.number == gr) {
                    comp = e.comp;
                    break;
                }
            m.TblGroup.push_back(comp < 0 ? plainGroup(static_cast<std::uint8_t>(gr))
                                          : groupFromComponent(comp, static_cast<std::uint8_t>(gr), false, damage));
        }
    }

    // The menu groups after the others, in table order.
    for (const NumberedComp& e : mgrp)
        m.TblGroup.push_back(groupFromComponent(e.comp, static_cast<std::uint8_t>(e.number), true, damage));
    if (!damage.clean()) {
        m.TblGroup.clear();
        return failBuildStage(damage.messages());
    }

    // Two groups of one kind with one order number: which goes first in the
    // setpoint tree is nobody's choice (a change file written again without
    // one group's line leaves the other's number on it). Refused, naming both
    // and where each number comes from.
    {
        // The key holds IsMenu above bit 32 and Order in the low bits, so a group and a menu group
        // may share a NUM. Example: menu NUM 4 gives 0x100000004. Each later duplicate is reported
        // against the first record with that key.
        QHash<qint64, std::size_t> byOrder;  // kind and NUM -> the first record
        for (std::size_t i = 0; i < m.TblGroup.size(); ++i) {
            const TGroup& gr = m.TblGroup[i];
            if (!gr.HasComp || gr.Order < 0 || gr.CompIndex < 0 || std::size_t(gr.CompIndex) >= comps.size()) continue;
            const qint64 key = (qint64(gr.IsMenu) << 32) | qint64(gr.Order);
            const auto seen = byOrder.constFind(key);
            if (seen == byOrder.cend()) {
                byOrder.insert(key, i);
                continue;
            }
            const auto where = [&](int ci) {
                // When ecoAttrLinePlace gives no place, the number is reported as coming from the
                // schematic ("в схеме").
                const QString place = ecoAttrLinePlace(ci, QStringLiteral("NUM"));
                return QStringLiteral(u"%1: %2").arg(comps[std::size_t(ci)].compInst,
                                                   place.isEmpty() ? QStringLiteral(u"в схеме") : place);
            };
            const int a = m.TblGroup[*seen].CompIndex;
            errors << QStringLiteral(u"Группы %1 и %2 имеют одинаковый порядковый номер NUM = %3 (%4; %5): их порядок в "
                                     u"дереве уставок не определен. Задайте им разные NUM.")
                          .arg(comps[std::size_t(a)].compInst, comps[std::size_t(gr.CompIndex)].compInst)
                          .arg(gr.Order)
                          .arg(where(a), where(gr.CompIndex));
        }
        if (!errors.isEmpty()) {
            m.TblGroup.clear();
            return failBuildStage(errors);
        }
    }

    // Records with an order to the front, then sorted; Order becomes the position.
    std::vector<TGroup>& g = m.TblGroup;
    // Moves each record with an Order to the front. Trace: A(-1), B(3), C(-1), D(1) becomes B, A,
    // C, D and then D, B, A, C. Ordered records come first, in reverse order of appearance, and
    // the unordered ones keep their relative order.
    for (std::size_t i = 1; i < g.size(); ++i)
        if (g[i].Order != -1) std::rotate(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(i), g.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    SortGroups(g);
    // Order is overwritten with the 1-based position, so the NUM values are lost from here on.
    // That is why the duplicate check must run before this line.
    for (std::size_t i = 0; i < g.size(); ++i) g[i].Order = static_cast<std::int32_t>(i + 1);

    // Parents.
    CheckGroupNames(g, errors);
    if (!errors.isEmpty()) return failBuildStage(errors);

    // The journal records.
    std::vector<NumberedComp> jrn;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const OpisComponent_type& c = comps[i];
        if (c.KindComp != kind::Journal) continue;
        // A journal record without a net on pin 1 can never be linked to a group, so it is
        // refused. The message is cut step by step at 54, 55, 105 and 132 characters.
        if (c.PinNet(1).isEmpty()) {
            QString e = appendCut(QStringLiteral(u"Для "), c.compInst, 54);
            e = appendCut(e, QStringLiteral("/"), 55);
            e = appendCut(e, c.originalName, 105);
            e = appendCut(e, QStringLiteral(u" не подключен вывод номер 1"), 132);
            errors << e;
            continue;
        }
        // Any integer is accepted here; fillJrnRecords refuses numbers outside 0..65535.
        const auto n = numberAfter(c.compInst, u"JRN");
        if (!n) {
            errors << appendCut(shortText(QStringLiteral(u"Журнальная запись ") + c.compInst, 68),
                                QStringLiteral(u" имеет неверный номер!"), 90);
            continue;
        }
        jrn.push_back({*n, static_cast<int>(i)});
    }
    if (!errors.isEmpty()) return failBuildStage(errors);

    // As text, so 10 comes before 2.
    sortAsText(jrn);
    // Linking follows the group sort and renumbering, so each record's Group index is the group's
    // final position.
    if (poliLang) {
        if (!fillJrnRecords(jrn, m.TblJrnRecN, errors)) {
            m.TblJrnRecN.clear();
            return failBuildStage(errors);
        }
        LinkJrnRecNToGroups(m.TblJrnRecN, g);
    } else {
        if (!fillJrnRecords(jrn, m.TblJrnRec, errors)) {
            m.TblJrnRec.clear();
            return failBuildStage(errors);
        }
        LinkJrnRecToGroups(m.TblJrnRec, g);
    }
    // Must follow linking, since it reports the FLAGS kinds that linking replaced.
    noteJournalKindOverrides(g);
    return true;
}

bool BuildMenus() {
    // Keys and ranges come from the "Menu" declarations, just as the group keys come from "Group".
    const auto K = [](const char* key) { return declaredKeyText(netlistAttrKeyDecls(), "Menu", key); };
    const auto R = [](const char* key) { return declaredKey(netlistAttrKeyDecls(), "Menu", key).range; };
    ProjectModel& m = model();
    const auto& comps = netlist().TblOpisComponentAll;
    m.TblMenuU.clear();
    QStringList errors;
    std::vector<int> menus;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const OpisComponent_type& c = comps[i];
        if (c.KindComp != kind::Menu) continue;
        const auto n = numberAfter(c.compInst, u"MENU");
        // Only a failed parse or a number of 0 is refused. The number is not stored, and menus
        // keep their table order.
        if (!n || *n == 0) {
            errors << appendCut(shortText(QStringLiteral(u"Меню ") + c.compInst, 55),
                                QStringLiteral(u" имеет неверный номер!"), 77);
            continue;
        }
        menus.push_back(static_cast<int>(i));
    }
    if (!errors.isEmpty()) return failBuildStage(errors);

    m.TblMenuU.reserve(menus.size());
    FieldReport damage = NetlistReport();
    for (int ci : menus) {
        const OpisComponent_type& c = comps[static_cast<std::size_t>(ci)];
        TMenuU u;
        u.CompIndex = ci;
        QString v;
        // The leading quote ties the match to the start of a quoted key, so "LINK" inside a value
        // does not count.
        const QString link = QLatin1Char('"') + K("LINK");
        for (const QString& line : c.ListAttr) {
            u.Name = c.compInst;
            // 0 in FLAGS or LEVEL keeps the field as it is.
            if (attrLineValue(line, K("FLAGS"), v)) {
                std::uint8_t n = 0;
                if (ReadAttrValue(c, K("FLAGS"), v, R("FLAGS"), n, damage) && n != 0) u.Flags = n;
            }
            if (attrLineValue(line, K("LEVEL"), v)) {
                std::uint8_t n = 0;
                if (ReadAttrValue(c, K("LEVEL"), v, R("LEVEL"), n, damage) && n != 0) u.LEVEL = n;
            }
            if (attrLineValue(line, K("HELP"), v)) u.Help = v.trimmed();
            // LINK and one more character: a linked parameter code.
            for (qsizetype p = line.indexOf(link); p >= 0; p = line.indexOf(link, p + 1)) {
                if (p + link.size() + 1 >= line.size() || line.at(p + link.size() + 1) != QLatin1Char('"')) continue;
                const QString name = line.mid(p + 1, link.size());
                if (!attrLineValue(line, name, v)) continue;
                // The links are LINK1…LINK9: another character there (LINK0,
                // LINKx) is a key the program never writes.
                if (const QChar at = name.back(); at < QLatin1Char('1') || at > QLatin1Char('9')) {
                    noteAttrDamageAt(damage, ci, name, AttrPlace(c.compInst, name), v.trimmed(), FieldFault::Invalid,
                                     QStringLiteral(u"ключ записан не так, как его пишет программа (%1…%2), и не прочитан")
                                         .arg(K("LINK") + QLatin1Char('1'), K("LINK") + QLatin1Char('9')));
                    break;
                }
                // A code (group * 128 + number) that names no parameter of
                // its own would link the menu to nothing, or to half of a
                // 32-bit parameter; 12771 is "none".
                std::int64_t n = -1;
                if (!ReadAttrRefValue(c, name, v, R("LINK"), NoPrmCode, n, damage) || n == NoPrmCode) break;
                // ParamCodeFault returns a non-empty reason when the code is unusable, and that
                // reason is reported as damage.
                if (const QString why = ParamCodeFault(std::uint16_t(n)); !why.isEmpty()) {
                    noteAttrDamageAt(damage, ci, name, AttrPlace(c.compInst, name), v.trimmed(), FieldFault::Invalid,
                                     why);
                    break;
                }
                // One parameter linked twice from one menu is one link given twice.
                if (std::find(u.Links.begin(), u.Links.end(), std::uint16_t(n)) != u.Links.end()) {
                    noteAttrDamageAt(damage, ci, name, AttrPlace(c.compInst, name), v.trimmed(), FieldFault::Invalid,
                                     QStringLiteral(u"параметр с кодом %1 уже связан с этим меню другой строкой LINK").arg(n));
                    break;
                }
                // Each line gives at most one link, because the loop breaks after it. Links keep
                // the order of the attribute lines.
                u.Links.push_back(static_cast<std::uint16_t>(n));
                break;
            }
        }
        m.TblMenuU.push_back(std::move(u));
    }
    // Any damage in any menu empties the whole menu table.
    if (!damage.clean()) {
        m.TblMenuU.clear();
        return failBuildStage(damage.messages());
    }
    return true;
}

// Fills TblJrnPrm and its reserve copy TblJrnPrmRes.
bool BuildJrnPrm() {
    ProjectModel& m = model();
    return buildJrnPrmTable(m.TblJrnPrm, m.TblJrnPrmRes);
}

// Fills TblJrnPrmN and its reserve copy TblJrnPrmNRes, by the same rules as BuildJrnPrm.
bool BuildJrnPrmN() {
    ProjectModel& m = model();
    return buildJrnPrmTable(m.TblJrnPrmN, m.TblJrnPrmNRes);
}

}  // namespace movra
