/*
 * Fills the two picker lists (current values and setpoints) and the setpoint-menu list from the
 * project's tables, then acts on them through two flags per row: YesIs (already in the target) and
 * YesSel (chosen). MarkPresent sets YesIs from a register-map table or from a SCADA access list,
 * and it clears every row's YesIs first. The selection calls never touch a present row.
 * AddSelectedToTable and AddSelectedToDefaultASU consume the selections: each selected row is
 * cleared and becomes present. The lists therefore need BuildSpisParamR, then MarkPresent for the
 * current target, before any selection is made.
 */
#include "params/regmap_pickers.h"

#include <algorithm>
#include <unordered_set>

#include "core/console_tables.h"
#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "online/microprog_start.h"
#include "params/regmap_detail.h"
#include "platform/cp1251.h"

namespace movra {

using namespace regmap_detail;

namespace {

// The first row of each group and number byte pair, for marks and look-ups
// repeated over a whole list.
class RowIndex {
public:
    // Walks the rows backwards, so the lowest row index of a pair ends up in the table; pairs
    // outside 0..255 are left out, and find gives -1 for them.
    explicit RowIndex(const std::vector<TSpisParamR>& rows) : first_(256 * 256, -1) {
        for (std::size_t i = rows.size(); i-- > 0;) {
            const int k = key(rows[i].Gr, rows[i].NGr);
            if (k >= 0) first_[std::size_t(k)] = int(i);
        }
    }
    int find(int group, int number) const {
        const int k = key(group, number);
        return k < 0 ? -1 : first_[std::size_t(k)];
    }

private:
    static int key(int g, int n) { return g >= 0 && g < 256 && n >= 0 && n < 256 ? g * 256 + n : -1; }
    std::vector<int> first_;
};

// Group in the high 32 bits, the number's 32 bits in the low half, so equal pairs collide and no
// others: group 1, number 2 gives 0x1'00000002.
std::int64_t pairKey(std::int32_t g, std::int32_t n) { return (std::int64_t(g) << 32) ^ std::uint32_t(n); }

std::vector<std::uint16_t>& accessList(PickerKind kind) {
    TDefaultASU& a = consoleTables().DefaultASU;
    return kind == PickerKind::Tek ? a.AdrPrmTek : a.AdrPrmUst;
}

// Round-trips through CP1251, so text compared with NameGr must pass through here as well (see
// SelectByMenuTree).
QString to8bit(const QString& s) { return fromCp1251(toCp1251(s)); }

}  // namespace

std::vector<TSpisParamR>& pickerList(PickerKind kind) {
    return kind == PickerKind::Tek ? regMap().SpisParamTek : regMap().SpisParamUst;
}

// Rows keep the parameter table's order. A parameter whose Kind contains "TEK" goes to the
// current-value list with YesUst 0, and every other one goes to the setpoint list with YesUst 1.
// In a language with no record for the parameter, TextPrm is left empty.
void BuildSpisParamR(int langIndex) {
    RegMapState& s = regMap();
    s.SpisParamTek.clear();
    s.SpisParamUst.clear();
    const auto& tbl = model().TblParam;
    const TListLang* lang = language(langIndex);
    for (std::size_t i = 0; i < tbl.size(); ++i) {
        const TParam& p = tbl[i];
        const int frmt = flgFormat(p.FLGPRM);
        if (frmt == 0) continue;
        const bool tek = p.Kind.contains(QLatin1String("TEK"));
        TSpisParamR r;
        r.Gr = p.IDGR;
        r.NGr = p.IDPRM;
        r.IndexPrm = int(i);
        r.AdrReg = prmCode(r.Gr, r.NGr);
        r.NamePrm = p.Name;
        if (lang) {
            const TParamUni* u = langParam(lang, int(i));
            r.TextPrm = u ? u->FullName : QString();
            r.EdIzm = langUnitText(*lang, p.UNITRAZM);
        } else {
            r.TextPrm = p.FullName;
            r.EdIzm = baseUnitText(p.UNITRAZM);
        }
        r.Stepen = std::uint8_t(flgDecimals(p.FLGPRM));
        r.Frmt = std::uint8_t(frmt);
        r.YesUst = tek ? 0 : 1;
        (tek ? s.SpisParamTek : s.SpisParamUst).push_back(std::move(r));
    }
}

// Only top-level groups (Parent -1) start entries. A menu group gives one entry per non-menu child
// whose Parent is its index, such as "M. A" and "M. B" for children A and B, or its own name when
// it has none. A plain group gives its own name.
void BuildMassGrMenu(TmassR& list) {
    list.clear();
    const auto& groups = model().TblGroup;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const TGroup& g = groups[gi];
        if (g.Parent != -1) continue;
        if (g.IsMenu != 0) {
            bool any = false;
            for (const TGroup& c : groups) {
                if (c.IsMenu != 0 || c.Parent != std::int32_t(gi)) continue;
                list.push_back({to8bit(g.Name + QStringLiteral(". ") + c.Name), c.Gr, {}});
                any = true;
            }
            if (!any) list.push_back({to8bit(g.Name), g.Gr, {}});
        } else {
            list.push_back({to8bit(g.Name), g.Gr, {}});
        }
    }
    // Addresses: from the first language's groups and parameter records; in a
    // project without languages from the group and parameter tables by the
    // same rules (their group and number bytes, format words and names are
    // what the language records copy).
    const auto& ll = langTables().ListLang;
    const std::vector<TGroup>& grp = ll.empty() ? groups : ll.front().GrpUni;
    const std::vector<TParam>& prm = ll.empty() ? model().TblParam : ll.front().PrmUni;
    std::vector<std::vector<std::uint16_t>> byGroup(256);
    for (const TParam& u : prm) {
        // Parameters of format 0 and those whose full name is "-" get no address; the codes stay
        // in table order within their group.
        if (flgFormat(u.FLGPRM) == 0 || u.FullName.trimmed() == QLatin1String("-")) continue;
        byGroup[u.IDGR].push_back(std::uint16_t(prmCode(u.IDGR, u.IDPRM)));
    }
    // Filled backwards so that, for a group number that several entries share, the first entry
    // gets the addresses and the later ones get none.
    std::vector<int> firstEntry(256, -1);
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].NumGr >= 0 && list[i].NumGr < 256) firstEntry[std::size_t(list[i].NumGr)] = int(i);
    for (const TGroup& g : grp) {
        if (g.IsMenu != 0) continue;
        const int e = firstEntry[g.Gr];
        if (e < 0) continue;
        auto& adr = list[std::size_t(e)].AdrPrm;
        adr.insert(adr.end(), byGroup[g.Gr].begin(), byGroup[g.Gr].end());
    }
}

bool AdrInDefaultASU(std::uint16_t address, bool current) {
    const auto& l = accessList(current ? PickerKind::Tek : PickerKind::Ust);
    return std::find(l.begin(), l.end(), address) != l.end();
}

// Mode 0 marks only entries whose YesUst matches the picker (0 for Tek, 1 for Ust). A table out of
// range, or any mode other than 0 and 1, leaves every row unmarked. For a pair listed twice, only
// its first row is marked.
void MarkPresent(PickerKind kind, int table, int mode) {
    auto& rows = pickerList(kind);
    for (TSpisParamR& r : rows) r.YesIs = 0;
    const RowIndex index(rows);
    const auto mark = [&](int g, int n) {
        if (const int i = index.find(g, n); i >= 0) rows[std::size_t(i)].YesIs = 1;
    };
    if (mode == 0) {
        const auto& tabs = regMap().MassStrTab;
        if (table < 0 || std::size_t(table) >= tabs.size()) return;
        const std::uint8_t want = kind == PickerKind::Tek ? 0 : 1;
        for (const TSpisParam& e : tabs[std::size_t(table)].SpisParam)
            if (e.YesUst == want) mark(e.Gr, e.NGr);
    } else if (mode == 1) {
        for (const std::uint16_t a : accessList(kind)) mark(prmCodeGroup(a), prmCodeNumber(a));
    }
}

void ToggleSelection(PickerKind kind, int row) {
    auto& rows = pickerList(kind);
    if (row < 0 || std::size_t(row) >= rows.size()) return;
    TSpisParamR& r = rows[std::size_t(row)];
    // A present row is forced unselected; any other row flips between 0 and 1.
    r.YesSel = r.YesIs == 1 ? 0 : (r.YesSel == 0 ? 1 : 0);
}

void SetAllSelected(PickerKind kind, bool selected) {
    for (TSpisParamR& r : pickerList(kind))
        if (r.YesIs != 1) r.YesSel = selected ? 1 : 0;
}

// Clears the current selection first, then selects every non-present row whose pair appears in a
// matching menu entry's AdrPrm. Names are compared trimmed, after the 8-bit round trip.
void SelectByMenuTree(PickerKind kind, const QString& tableName, bool firstEntryOnly) {
    SetAllSelected(kind, false);
    auto& rows = pickerList(kind);
    const QString want = to8bit(tableName.trimmed());
    // Rows of each group and number, in list order.
    std::vector<std::vector<int>> byKey;
    bool indexed = false;
    for (const TSpisMassGrMenu& m : regMap().MassGrMenu) {
        if (m.NameGr.trimmed() != want) continue;
        if (!indexed) {
            // The index is built only once some entry matches. Its key is Gr*128+NGr over Gr<512
            // and NGr<128, so it has 65536 slots and an address of any 16-bit value indexes it
            // directly: group 3, number 5 is slot 389. Every row of a pair is selected, not only
            // the first.
            byKey.assign(128 * 512, {});
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].Gr >= 0 && rows[i].Gr < 512 && rows[i].NGr >= 0 && rows[i].NGr < 128)
                    byKey[std::size_t(rows[i].Gr * 128 + rows[i].NGr)].push_back(int(i));
            indexed = true;
        }
        for (const std::uint16_t a : m.AdrPrm)
            for (const int i : byKey[a])
                if (rows[std::size_t(i)].YesIs != 1) rows[std::size_t(i)].YesSel = 1;
        if (firstEntryOnly) break;
    }
}

bool AnySelected(PickerKind kind) {
    const auto& rows = pickerList(kind);
    return std::any_of(rows.begin(), rows.end(), [](const TSpisParamR& r) { return r.YesSel == 1; });
}

// A table out of range returns before any row is touched. Otherwise, every selected row is
// unselected and made present, even when its pair is already in the table. Only pairs that are new
// to the table are appended, and because the set grows as rows are added, a pair that two rows
// share goes in once.
void AddSelectedToTable(PickerKind kind, int table, int langIndex, ReadProgressView* progress) {
    ProgressScope ps(progress, QStringLiteral(u"Заполнение данных таблицы"));
    auto& tabs = regMap().MassStrTab;
    if (table < 0 || std::size_t(table) >= tabs.size()) return;
    TStr_tab& t = tabs[std::size_t(table)];
    auto& rows = pickerList(kind);
    const auto& tbl = model().TblParam;
    const ParamIndexSnapshot index(tbl);
    const TListLang* lang = language(langIndex);
    const ListCounts counts(lang);
    std::unordered_set<std::int64_t> present;
    for (const TSpisParam& e : t.SpisParam) present.insert(pairKey(e.Gr, e.NGr));
    const QString label = QStringLiteral(u"Заполнение данных таблицы ") + t.NameTab;
    try {
        for (std::size_t ri = 0; ri < rows.size(); ++ri) {
            TSpisParamR& r = rows[ri];
            if (r.YesSel == 1) {
                r.YesSel = 0;
                r.YesIs = 1;
                if (present.insert(pairKey(r.Gr, r.NGr)).second) {
                    const int p = index.indexGrNum(r.Gr, r.NGr);
                    TSpisParam e;
                    e.Gr = r.Gr;
                    e.NGr = r.NGr;
                    e.IndexPrm = r.IndexPrm;
                    e.NamePrm = r.NamePrm;
                    e.Frmt = r.Frmt;
                    // The write flag follows the picker kind: 1 for setpoints, 0 for current
                    // values.
                    e.YesWr = r.YesUst;
                    e.YesFill = 1;
                    QString listName;
                    // When no parameter has this group and number, the descriptive fields keep
                    // their defaults and the text list name stays empty.
                    if (p >= 0) {
                        const TParam& P = tbl[std::size_t(p)];
                        if (lang) {
                            const TParamUni* u = langParam(lang, p);
                            // A language with no record for the parameter gives the defaults of an
                            // empty record.
                            const TParamUni& U = u ? *u : TParamUni{};
                            e.TextPrm = U.FullName;
                            e.MinPrm = float(U.LOWLIM);
                            e.MaxPrm = float(U.HIGHLIM);
                            e.IndexEdIzm = U.UNITRAZM;
                            e.EdIzm = langUnitText(*lang, U.UNITRAZM);
                            e.Stepen = std::uint8_t(flgDecimals(U.FLGPRM));
                            e.NameFrmt = GetFrmtNamePrmW(lang->PrmUni, p);
                            e.NameText = U.TextNet;
                            e.HelpPrm = U.OFSHLP;
                        } else {
                            e.TextPrm = P.FullName;
                            e.MinPrm = float(P.LOWLIM);
                            e.MaxPrm = float(P.HIGHLIM);
                            e.IndexEdIzm = P.UNITRAZM;
                            e.EdIzm = baseUnitText(P.UNITRAZM);
                            e.Stepen = std::uint8_t(flgDecimals(P.FLGPRM));
                            e.NameFrmt = GetFrmtNamePrm(tbl, p);
                            e.NameText = P.TextNet;
                            e.HelpPrm = P.OFSHLP;
                        }
                        listName = e.NameText;
                    }
                    fillValueTexts(e, langIndex, lang, counts, listName);
                    // Always 1 and 0 here, because the row was just changed above.
                    e.YesIs = r.YesIs;
                    e.YesSel = r.YesSel;
                    e.Rezerv = r.Rezerv;
                    e.AdrReg = r.AdrReg;
                    e.YesUst = r.YesUst;
                    t.SpisParam.push_back(std::move(e));
                }
            }
            // One progress step per picker row, selected or not.
            ps.step(label, std::int64_t(ri + 1), std::int64_t(rows.size()));
        }
    } catch (...) {
        // The entries added before the error stay.
    }
}

// Codes go to the end of the access list in row order, and codes already listed are skipped. The
// matching count field follows the list's size after every row.
void AddSelectedToDefaultASU(PickerKind kind, ReadProgressView* progress) {
    ProgressScope ps(progress, QStringLiteral(u"Заполнение данных таблицы"));
    auto& rows = pickerList(kind);
    auto& list = accessList(kind);
    TDefaultASU& asu = consoleTables().DefaultASU;
    std::uint16_t& count = kind == PickerKind::Tek ? asu.CountTek : asu.CountUst;
    std::unordered_set<std::uint16_t> listed(list.begin(), list.end());
    const QString label = QStringLiteral(u"Заполнение данных таблицы DefaultASU");
    for (std::size_t ri = 0; ri < rows.size(); ++ri) {
        TSpisParamR& r = rows[ri];
        if (r.YesSel == 1) {
            r.YesSel = 0;
            // A row is marked present even when the list is full; the MarkPresent call at the end
            // recomputes the marks from the list, so a row that was not added ends unmarked.
            r.YesIs = 1;
            const auto a = std::uint16_t(prmCode(r.Gr, r.NGr));
            // The count is a 16-bit field: a list that is full takes no more.
            if (list.size() < 65535 && listed.insert(a).second) list.push_back(a);
        }
        count = std::uint16_t(list.size());
        ps.step(label, std::int64_t(ri + 1), std::int64_t(rows.size()));
    }
    MarkPresent(kind, -1, 1);
}

}  // namespace movra
