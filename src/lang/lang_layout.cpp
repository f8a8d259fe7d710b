/*
 * Lays out each language section of ListLang for a console target: it fills the header, every area
 * pointer and each text vector from the project data. Positions are byte offsets kept in pos. A
 * pointer stores pos divided by a unit that langPointerUnit takes from the target, after pos has
 * moved up to a unit boundary. ReserveSectionTexts sizes the vectors that the layout loops then
 * write by index. FindGroupTextPnt and FindGroupTextPnt32 read only the first language's layout
 * results, so before a layout they find no entries and return their not-found values.
 */
#include "lang/lang_layout.h"

#include <QHash>

#include <stdexcept>

#include "core/console_tables.h"

namespace movra {

namespace {

// Length in characters of a text: U+0000 counts as no character.
std::uint16_t textLength(const QString& s) {
    // Iterates UTF-16 units, so a surrogate pair counts as two; the result must fit 16 bits.
    qsizetype n = 0;
    for (QChar c : s)
        if (c.unicode() != 0) ++n;
    if (n > 0xFFFF) throw std::range_error("language text longer than 65535 characters");
    return std::uint16_t(n);
}

// The entries both the declared count and the vector allow: count 5 with 3 items gives 3, and a
// negative count gives 0.
template <class V>
std::size_t counted(std::int32_t count, const V& v) {
    return std::min(std::size_t(std::max(count, 0)), v.size());
}

}  // namespace

// Rounds pos/divisor to the nearest whole number, with ties going to the even one: 5/2 gives 2,
// 7/2 gives 4, 7/4 gives 2.
std::uint32_t roundHalfEven(std::int64_t pos, std::int64_t divisor) {
    std::int64_t q = pos / divisor;
    const std::int64_t r2 = 2 * (pos % divisor);
    if (r2 > divisor || (r2 == divisor && (q & 1))) ++q;
    return std::uint32_t(q);
}

// Zero and negative values stay as they are; 13 becomes 16 and 16 stays 16.
void AlignUp4(std::int32_t& v) {
    if (v > 0) v = (v + 3) & ~3;
}

int langPointerUnit(int target) { return 2 * target; }

// Rounds up to a multiple of unit for a non-negative pos: 250 with unit 4 gives 252.
std::int64_t alignToUnit(std::int64_t pos, std::int64_t unit) { return (pos + unit - 1) / unit * unit; }

// Each preset vector holds count slots made of U+0000 characters, which textLength counts as
// empty. Groups are split by IsMenu among the first counted entries only. Status slots are twice
// LengthMess, matching the layout's two message slots.
void ReserveSectionTexts(TListLang& r, std::int64_t listItems, std::int64_t helpEntries) {
    const TProjectNastr& n = model().ProjectNastr;
    TSectionLanguage& s = r.SectionLang;
    auto preset = [](std::vector<QString>& v, std::size_t count, std::int32_t slot) {
        // A negative slot length gives empty strings.
        v.assign(count, QString(qsizetype(std::max(slot, 0)), QChar(0)));
    };
    std::size_t groups = 0, megagroups = 0;
    for (std::size_t g = 0; g < counted(r.CountGrp, r.GrpUni); ++g) (r.GrpUni[g].IsMenu ? megagroups : groups) += 1;
    preset(s.TxtPrm, std::size_t(std::max(r.CountPrm, 0)), r.LenPrmName);
    preset(s.TxtGrp, groups, r.LenName);
    preset(s.TxtMGrp, megagroups, r.LenName);
    preset(s.TxtHelp, std::size_t(helpEntries), n.LengthHelp);
    preset(s.TxtTxt, std::size_t(listItems), n.LengthName);
    preset(s.TxtEdIzm, r.EdIzmText.size(), n.LengthEdIzm);
    preset(s.TxtJrn, std::size_t(std::max(r.CountJrn, 0)), n.LengthMess);
    preset(s.TxtMessP, std::size_t(std::max(r.CountMess, 0)), n.LengthMess);
    preset(s.TxtColumnHead, r.HeadTab.Items.size(), n.LengthName);
    preset(s.TxtColumnSymName, r.HeadTab.Items.size(), n.LengthName);
    preset(s.TxtCheckBox, r.FiltrName.size(), n.LengthName);
    preset(s.TxtSostStatus, r.SlowSostName.size(), 2 * n.LengthMess);
    s.TxtNameEventUL.assign(r.TrShutText.size(), QString());
    r.SectPntPrm.assign(std::size_t(std::max(r.CountPrm, 0)), TSectPntPrm{});
    r.SectPntGrp.assign(std::size_t(std::max(r.CountGrp, 0)), TSectPnt{});
    r.SectPntJrn.assign(std::size_t(std::max(r.CountJrn, 0)), TSectPnt{});
    r.SectPntMess.assign(std::size_t(std::max(r.CountMess, 0)), TSectPnt{});
    r.SectHelpPrm.assign(std::size_t(std::max(r.CountPrm, 0)), 0);
    r.SectHelpGrp.assign(std::size_t(std::max(r.CountGrp, 0)), 0);
    r.SectHelpJrn.assign(std::size_t(std::max(r.CountJrn, 0)), 0);
}

void LayoutLangSections(int target) {
    // An unknown target throws before any language is touched.
    if (target != LangTargetGeneric && target != LangTargetTms) throw std::invalid_argument("unknown console target");
    const TProjectNastr& n = model().ProjectNastr;
    const ConsoleTables& c = consoleTables();
    // Bytes per character; every slot length below is multiplied by it.
    const std::int64_t cs = n.YesUnicod ? 2 : 1;
    const std::int64_t unit = langPointerUnit(target);
    for (TListLang& r : langTables().ListLang) {
        THeadOfLanguage& h = r.SectionLang.Head;
        const std::size_t nPrm = counted(r.CountPrm, r.PrmUni);
        const std::size_t nGrp = counted(r.CountGrp, r.GrpUni);
        const std::size_t nJrn = counted(r.CountJrn, r.JrnUni);
        // The smaller of the declared message count and the items present.
        const std::size_t nMess = std::min<std::size_t>(r.MessPult.Count, r.MessPult.Items.size());
        // One help text per parameter, group and journal record, in that order, as the help calls
        // below use them; LengthPntHelpMass is 16-bit.
        const std::int64_t q = std::int64_t(nPrm + nGrp + nJrn);
        if (q > 0xFFFF) throw std::range_error("more than 65535 help texts in a language section");
        std::int64_t pos = 0;
        // A pointer counts whole units, so it can only name a unit boundary:
        // wherever one is taken (the end of the header, a block, a list, a
        // text that has its own pointer) the position first moves up to the
        // next boundary, and the section writer writes zero bytes there.
        // Texts found by their index (list values, units, column heads,
        // filters, status words, route-window texts) keep their slots packed.
        auto ptr = [&] {
            pos = alignToUnit(pos, unit);
            return std::uint32_t(pos / unit);
        };

        // Header.
        h.PntHelpMass.assign(std::size_t(q), TPntLen{});
        h.Name = r.PageHead.NameLang;
        // This rewrites PageHead itself, not only the header copy.
        if (r.PageHead.NameNative == QStringLiteral(u"русский")) r.PageHead.NameNative = QStringLiteral(u"Русский");
        h.NameLocal = r.PageHead.NameNative;
        h.CodPageAnsi = r.PageHead.CodePageAnsi;
        h.Acronym = r.PageHead.Abbrev;
        h.LengthPntHelpMass = std::uint16_t(q);
        h.HelpMassTag = 5;
        // Header size in bytes: 88 character slots, 60 fixed bytes, then 6 bytes per help entry
        // and per message entry. With cs 2, q 10 and 4 messages it is 176+60+60+24=320.
        pos = 88 * cs + 60 + 6 * q + 6 * std::int64_t(nMess);
        // Area pointers are counted from the section start; per-item pointers below are relative
        // to their area.
        h.PntTxtPrm = ptr();
        // Room for every section's texts, list items counted first.
        std::int64_t listItems = 0;
        for (const TTextUni& t : r.ListTextUni.MListUni) listItems += std::int64_t(t.Texts.size());
        // Must follow the header, because the help count q and listItems size the vectors the
        // loops below index.
        ReserveSectionTexts(r, listItems, q);
        TSectionLanguage& s = r.SectionLang;
        // Parameter names.
        for (std::size_t i = 0; i < nPrm; ++i) {
            s.TxtPrm[i] = r.PrmUni[i].FullName;
            // Each name starts on a boundary: with LenPrmName 5, cs 1 and unit 4, the second
            // name's relative pointer is 2 (byte 8).
            r.SectPntPrm[i].Text = ptr() - h.PntTxtPrm;
            // Stays 0 unless a list below is carried by this parameter.
            r.SectPntPrm[i].List = 0;
            pos += r.LenPrmName * cs;
        }
        // Group names, then megagroup names.
        for (int mega = 0; mega < 2; ++mega) {
            const std::uint32_t area = ptr();
            (mega ? h.PntTxtMGrp : h.PntTxtGrp) = area;
            std::vector<QString>& texts = mega ? s.TxtMGrp : s.TxtGrp;
            std::size_t k = 0;
            for (std::size_t g = 0; g < nGrp; ++g) {
                if ((r.GrpUni[g].IsMenu != 0) != bool(mega)) continue;
                texts[k++] = r.GrpUni[g].Name;
                r.SectPntGrp[g].Text = ptr() - area;
                pos += r.LenName * cs;
            }
        }
        // Helps: parameters, groups (slots rounded up to 4 bytes), journal records.
        h.PntTxtHelp = ptr();
        std::size_t hIdx = 0;
        // Records the help's pointer relative to PntTxtHelp and its real length, then returns the
        // running index that SectHelpPrm, SectHelpGrp and SectHelpJrn store.
        auto help = [&](const QString& text, std::int64_t slot) {
            h.PntHelpMass[hIdx] = {ptr() - h.PntTxtHelp, textLength(text)};
            s.TxtHelp[hIdx] = text;
            pos += slot;
            return std::uint16_t(hIdx++);
        };
        const std::int64_t helpSlot = std::int64_t(n.LengthHelp) * cs;
        // With LengthHelp 15 and cs 1, group help slots take 16 bytes.
        std::int32_t groupHelpSlot = std::int32_t(helpSlot);
        AlignUp4(groupHelpSlot);
        for (std::size_t i = 0; i < nPrm; ++i) r.SectHelpPrm[i] = help(r.PrmUni[i].OFSHLP, helpSlot);
        for (std::size_t g = 0; g < nGrp; ++g) r.SectHelpGrp[g] = help(r.GrpUni[g].Help, groupHelpSlot);
        for (std::size_t j = 0; j < nJrn; ++j) r.SectHelpJrn[j] = help(r.JrnUni[j].Help, helpSlot);
        // List texts: a list is laid out when a parameter carries its name.
        h.PntTxtTxt = ptr();
        {
            // Maps each list name to the parameters whose TextNet names it. A list with no carrier
            // takes no space and no TxtTxt slots, and parameters sharing a list share its pointer.
            QHash<QString, std::vector<std::size_t>> carriers;
            for (std::size_t i = 0; i < nPrm; ++i) carriers[r.PrmUni[i].TextNet].push_back(i);
            std::size_t k = 0;
            for (const TTextUni& t : r.ListTextUni.MListUni) {
                const auto it = carriers.constFind(t.Name);
                if (it == carriers.cend()) continue;
                const std::uint32_t listPtr = ptr() - h.PntTxtTxt;
                for (const QString& v : t.Texts) {
                    s.TxtTxt[k++] = v;
                    pos += std::int64_t(n.LengthName) * cs;
                }
                for (std::size_t i : *it) r.SectPntPrm[i].List = listPtr;
            }
        }
        // Units, found by their index.
        h.PntTxtEdIzm = ptr();
        for (std::size_t u = 0; u < r.EdIzmText.size(); ++u) {
            s.TxtEdIzm[u] = r.EdIzmText[u];
            pos += std::int64_t(n.LengthEdIzm) * cs;
        }
        // Journal names.
        h.PntTxtJrn = ptr();
        for (std::size_t j = 0; j < nJrn; ++j) {
            r.SectPntJrn[j].Text = ptr() - h.PntTxtJrn;
            s.TxtJrn[j] = r.JrnUni[j].Name;
            pos += std::int64_t(n.LengthMess) * cs;
        }
        // Messages.
        h.PntTxtMessP = ptr();
        h.PntMessPultMass.assign(nMess, TPntLen{});
        // nMess may exceed CountMess, which sized these vectors.
        if (s.TxtMessP.size() < nMess) s.TxtMessP.resize(nMess);
        if (r.SectPntMess.size() < nMess) r.SectPntMess.resize(nMess);
        for (std::size_t m = 0; m < nMess; ++m) {
            const std::uint32_t rel = ptr() - h.PntTxtMessP;
            r.SectPntMess[m].Text = rel;
            s.TxtMessP[m] = r.MessPult.Items[m].Text;
            h.PntMessPultMass[m] = {rel, textLength(r.MessPult.Items[m].Text)};
            pos += std::int64_t(n.LengthMess) * cs;
        }
        // Column heads, then their symbolic names.
        h.PntTextColumnHead = ptr();
        // With no column heads, both areas are empty and their pointers are equal.
        const std::size_t nHead = r.CountHeadTab > 0 ? r.HeadTab.Items.size() : 0;
        for (std::size_t k = 0; k < nHead; ++k) {
            s.TxtColumnHead[k] = r.HeadTab.Items[k].Heading;
            pos += std::int64_t(n.LengthName) * cs;
        }
        h.PntTextColumnSymName = ptr();
        for (std::size_t k = 0; k < nHead; ++k) {
            s.TxtColumnSymName[k] = r.HeadTab.Items[k].Key;
            pos += std::int64_t(n.LengthName) * cs;
        }
        // Filter names.
        h.PntTextCheckBox = ptr();
        if (r.CountFiltr > 0)
            for (std::size_t f = 0; f < r.FiltrName.size(); ++f) {
                s.TxtCheckBox[f] = r.FiltrName[f];
                pos += std::int64_t(n.LengthName) * cs;
            }
        // Status-word texts, two message slots each.
        h.PntTextSostStatus = ptr();
        if (r.CountSlowSost > 0)
            for (std::size_t k = 0; k < r.SlowSostName.size(); ++k) {
                s.TxtSostStatus[k] = r.SlowSostName[k];
                pos += 2 * std::int64_t(n.LengthMess) * cs;
            }
        // Troubleshooting texts, five per window: title, help, three buttons.
        h.PntTextNameEventUL = ptr();
        if (r.CountTrShut > 0)
            for (std::size_t k = 0; k < r.TrShutText.size(); ++k) {
                s.TxtNameEventUL[k] = r.TrShutText[k];
                // The place in the window picks the slot: 0 is the title, 1 the help, 2 to 4 the
                // buttons; k 7 is a button.
                const std::size_t p = k % 5;
                pos += std::int64_t(p == 0 ? c.DlNameWind : p == 1 ? c.DlHelpWind : c.DlNameKnWind) * cs;
            }
        // Padding and the size: the section ends on a unit boundary, so SectSize leads
        // exactly to the next section.
        if (alignToUnit(pos, unit) > std::int64_t(0xFFFFFFFFu))
            throw std::range_error("language section larger than 4 GiB");
        // In units; the byte check above keeps the aligned end within 32 bits.
        h.SectSize = ptr();
    }
}

// Searches the first language for the first matching group, of either IsMenu kind. For a
// megagroup, number is ignored and Parent must be -1. Returns the group's help index, or 0xFFFF
// when there is no language or no match, or the layout has not filled SectHelpGrp.
std::uint16_t FindGroupTextPnt(std::uint8_t group, std::uint8_t number, bool megagroup) {
    const auto& langs = langTables().ListLang;
    if (langs.empty()) return 0xFFFF;
    const TListLang& r = langs.front();
    for (std::size_t g = 0; g < r.GrpUni.size(); ++g) {
        const TGroupUni& u = r.GrpUni[g];
        const bool match = megagroup ? (u.Gr == group && u.Parent == -1) : (u.Gr == group && u.Parent == number);
        if (match) return g < r.SectHelpGrp.size() ? r.SectHelpGrp[g] : 0xFFFF;
    }
    return 0xFFFF;
}

// Unlike FindGroupTextPnt, this also requires IsMenu to equal kind. It returns the group's name
// pointer relative to its area, or -1.
std::int32_t FindGroupTextPnt32(std::uint8_t group, std::uint8_t number, std::uint8_t kind, bool megagroup) {
    const auto& langs = langTables().ListLang;
    if (langs.empty()) return -1;
    const TListLang& r = langs.front();
    for (std::size_t g = 0; g < r.GrpUni.size(); ++g) {
        const TGroupUni& u = r.GrpUni[g];
        const bool match = u.Gr == group && u.IsMenu == kind && u.Parent == (megagroup ? -1 : std::int32_t(number));
        if (match) return g < r.SectPntGrp.size() ? std::int32_t(r.SectPntGrp[g].Text) : -1;
    }
    return -1;
}

}  // namespace movra
