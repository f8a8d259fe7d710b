/*
 * Answers the language editor's change-mark questions by walking ListLangSaved, the records as
 * last loaded or saved. It also finds parameters by source text or by name, and builds a heading
 * with its unit. Every IsSaved… predicate goes through savedWalk with two lambdas: one picks which
 * saved records apply, the other points at the saved text for the cell, or is null when the index
 * is outside that record. Texts are compared with SameTrimmedWideText, so trailing blanks do not
 * raise a mark. All look-ups only read langTables() and model().
 */
#include "lang/lang_lookups.h"

namespace movra {

namespace {

// Counts the characters between the first and the last one above code 32, and puts the index of
// that first one in start. For "  ab " start is 2 and the result is 2; an empty or all-blank text
// gives 0.
qsizetype trimmedLength(const QString& s, qsizetype& start) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32) ++b;
    while (e > b && s[e - 1].unicode() <= 32) --e;
    start = b;
    return e - b;
}

// Pointer to element i, or nullptr for a negative index or one past the end. This lets the
// saved-text pickers hand savedWalk a miss instead of indexing out of range.
template <class V>
const QString* at(const V& v, int i) {
    return (i >= 0 && std::size_t(i) < v.size()) ? &v[std::size_t(i)] : nullptr;
}

// The walk shared by every change mark: the records of that language whose
// section passes pre, compared at the text saved picks; the first equal one wins.
template <class Pre, class Saved>
bool savedWalk(const QString& lang, bool sourceOnly, const QString& text, Pre pre, Saved saved) {
    // For source-only checks, a language that isSourceLangName rejects counts as saved, so those
    // cells carry no mark on its rows.
    if (sourceOnly && !isSourceLangName(lang)) return true;
    for (const TListLang& r : langTables().ListLangSaved) {
        // pre runs before saved, so a picker may rely on what pre checked. IsSavedHeadTab and
        // IsSavedTextSrc index without a check of their own for this reason.
        if (!pre(r) || !SameTrimmedWideText(r.PageHead.NameLang, lang)) continue;
        const QString* s = saved(r);
        // A record of the right name whose text is missing or different does not end the walk; the
        // next record of that name is still tried.
        if (s && SameTrimmedWideText(*s, text)) return true;
    }
    // Reached when no record of that name holds an equal text, or when no record has that name.
    return false;
}

// Gate for predicates whose saved text needs no section check beyond the language name.
const auto always = [](const TListLang&) { return true; };

}  // namespace

// Both lengths are measured with blanks off both ends, and then that many characters are compared
// from index 0 of each text. Two blank texts compare equal, a blank and a non-blank never do, and
// different measured lengths never compare equal.
bool SameTrimmedWideText(const QString& a, const QString& b) {
    qsizetype sa = 0, sb = 0;
    const qsizetype na = trimmedLength(a, sa), nb = trimmedLength(b, sb);
    if (na == 0 && nb == 0) return true;
    if (na == 0 || nb == 0 || na != nb) return false;
    for (qsizetype k = 0; k < na; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Keeps as many leading characters as SameTrimmedWideText compares, so the key agrees with that
// comparison on which texts are equal.
QString SameTrimmedWideTextKey(const QString& s) {
    qsizetype start = 0;
    return s.left(trimmedLength(s, start));
}

// True when any saved record carries that language name, compared as trimmed text.
bool IsSavedLang(const QString& lang) {
    for (const TListLang& r : langTables().ListLangSaved)
        if (SameTrimmedWideText(r.PageHead.NameLang, lang)) return true;
    return false;
}

bool IsSavedEdIzm(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.EdIzmText.empty(); },
                     [i](const TListLang& r) { return at(r.EdIzmText, i); });
}
bool IsSavedMessPult(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return r.MessPult.Count > 0; },
                     [i](const TListLang& r) {
                         // The bounds check is done here rather than with at, because the text is
                         // a field of the item and not the item itself.
                         return (i >= 0 && std::size_t(i) < r.MessPult.Items.size()) ? &r.MessPult.Items[std::size_t(i)].Text
                                                                                  : nullptr;
                     });
}
bool IsSavedHeadTab(const QString& lang, int i, const QString& text) {
    // The bounds check sits in pre, which lets the picker take the address without one.
    return savedWalk(
        lang, false, text,
        [i](const TListLang& r) { return r.HeadTab.Count > 0 && i >= 0 && std::size_t(i) < r.HeadTab.Items.size(); },
        [i](const TListLang& r) { return &r.HeadTab.Items[std::size_t(i)].Heading; });
}
bool IsSavedHelpParSrc(const QString& lang, int i, const QString& text) {
    // The gate looks at PrmUni while the text comes from PrmHelpSrc. A record with an empty PrmUni
    // is skipped even when it holds source help texts.
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.PrmUni.empty(); },
                     [i](const TListLang& r) { return at(r.PrmHelpSrc, i); });
}
bool IsSavedHelpPar(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.PrmUni.empty(); },
                     [i](const TListLang& r) {
                         return (i >= 0 && std::size_t(i) < r.PrmUni.size()) ? &r.PrmUni[std::size_t(i)].OFSHLP : nullptr;
                     });
}

namespace {
const TTextUni* listAt(const TListLang& r, int list) {
    const auto& v = r.ListTextUni.MListUni;
    return (list >= 0 && std::size_t(list) < v.size()) ? &v[std::size_t(list)] : nullptr;
}
}  // namespace

bool IsSavedTextSrc(const QString& lang, int list, int i, const QString& text) {
    return savedWalk(
        lang, false, text,
        [list](const TListLang& r) {
            // pre both finds the list and checks that it has source texts. The picker below
            // dereferences listAt without a null check because savedWalk calls it only after pre
            // passed.
            const TTextUni* t = listAt(r, list);
            return t && !t->TextsSrc.empty();
        },
        [list, i](const TListLang& r) { return at(listAt(r, list)->TextsSrc, i); });
}
bool IsSavedText(const QString& lang, int list, int i, const QString& text) {
    return savedWalk(
        lang, false, text,
        [list](const TListLang& r) {
            const TTextUni* t = listAt(r, list);
            return t && !t->Texts.empty();
        },
        [list, i](const TListLang& r) { return at(listAt(r, list)->Texts, i); });
}
bool IsSavedNameParSrc(const QString& lang, int i, const QString& text) {
    // Every record of the language is tried; at returns nullptr when i is past PrmNameSrc.
    return savedWalk(lang, false, text, always, [i](const TListLang& r) { return at(r.PrmNameSrc, i); });
}
bool IsSavedNamePar(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, always, [i](const TListLang& r) {
        return (i >= 0 && std::size_t(i) < r.PrmUni.size()) ? &r.PrmUni[std::size_t(i)].FullName : nullptr;
    });
}
bool IsSavedGrpSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.GrpNameSrc.empty(); },
                     [i](const TListLang& r) { return at(r.GrpNameSrc, i); });
}
bool IsSavedGrp(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.GrpUni.empty(); },
                     [i](const TListLang& r) {
                         return (i >= 0 && std::size_t(i) < r.GrpUni.size()) ? &r.GrpUni[std::size_t(i)].Name : nullptr;
                     });
}
bool IsSavedHelpGrpSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.GrpHelpSrc.empty(); },
                     [i](const TListLang& r) { return at(r.GrpHelpSrc, i); });
}
bool IsSavedHelpGrp(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.GrpUni.empty(); },
                     [i](const TListLang& r) {
                         return (i >= 0 && std::size_t(i) < r.GrpUni.size()) ? &r.GrpUni[std::size_t(i)].Help : nullptr;
                     });
}
bool IsSavedNameJrnSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.JrnNameSrc.empty(); },
                     [i](const TListLang& r) { return at(r.JrnNameSrc, i); });
}
bool IsSavedNameJrn(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.JrnUni.empty(); },
                     [i](const TListLang& r) {
                         return (i >= 0 && std::size_t(i) < r.JrnUni.size()) ? &r.JrnUni[std::size_t(i)].Name : nullptr;
                     });
}
bool IsSavedHelpJrnSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.JrnHelpSrc.empty(); },
                     [i](const TListLang& r) { return at(r.JrnHelpSrc, i); });
}
bool IsSavedHelpJrn(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.JrnUni.empty(); },
                     [i](const TListLang& r) {
                         return (i >= 0 && std::size_t(i) < r.JrnUni.size()) ? &r.JrnUni[std::size_t(i)].Help : nullptr;
                     });
}
bool IsSavedDopInfSrc(const QString& lang, int i, const QString& text) {
    // The source variant passes sourceOnly true, so for a non-source language it answers true at
    // once. Both variants compare against the same DopInf array.
    return savedWalk(lang, true, text, always, [i](const TListLang& r) { return at(r.DopInf, i); });
}
bool IsSavedDopInf(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, always, [i](const TListLang& r) { return at(r.DopInf, i); });
}
bool IsSavedSlowCUSrc(const QString& lang, int i, const QString& text) {
    // This gate reads the CountSlowSost counter, while IsSavedSlowCU below gates on the array
    // being non-empty.
    return savedWalk(lang, true, text, [](const TListLang& r) { return r.CountSlowSost > 0; },
                     [i](const TListLang& r) { return at(r.SlowSostName, i); });
}
bool IsSavedSlowCU(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.SlowSostName.empty(); },
                     [i](const TListLang& r) { return at(r.SlowSostName, i); });
}
bool IsSavedFilter(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return r.CountFiltr > 0; },
                     [i](const TListLang& r) { return at(r.FiltrName, i); });
}
bool IsSavedMapeRegSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, true, text, [](const TListLang& r) { return r.CountMapeReg > 0; },
                     [i](const TListLang& r) { return at(r.MapeRegName, i); });
}
bool IsSavedMapeReg(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.MapeRegName.empty(); },
                     [i](const TListLang& r) { return at(r.MapeRegName, i); });
}
bool IsSavedTrShutSrc(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, true, text, [](const TListLang& r) { return r.CountTrShut > 0; },
                     [i](const TListLang& r) { return at(r.TrShutText, i); });
}
bool IsSavedTrShut(const QString& lang, int i, const QString& text) {
    return savedWalk(lang, false, text, [](const TListLang& r) { return !r.TrShutText.empty(); },
                     [i](const TListLang& r) { return at(r.TrShutText, i); });
}

namespace {
// Returns the first index whose group number and source text both match. The text match is exact,
// unlike the trimmed comparison used by the change marks.
bool findPrmBySrc(const TListLang& r, std::uint8_t group, const QString& text, const std::vector<QString>& src,
                  int& position) {
    position = -1;
    // Only as many items as the smallest of CountPrm (a negative count read as 0), PrmUni and src
    // are tried. With CountPrm 5 and a PrmUni of 3, items 0 to 2 are scanned.
    const std::size_t n = std::min({std::size_t(std::max(r.CountPrm, 0)), r.PrmUni.size(), src.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (r.PrmUni[i].IDGR == group && src[i] == text) {
            position = int(i);
            break;
        }
    }
    return position >= 0;
}
}  // namespace

// The two finders differ only in the source column handed to findPrmBySrc.
bool FindPrmByNameSrc(const TListLang& r, std::uint8_t group, const QString& name, int& position) {
    return findPrmBySrc(r, group, name, r.PrmNameSrc, position);
}
bool FindPrmByHelpSrc(const TListLang& r, std::uint8_t group, const QString& help, int& position) {
    return findPrmBySrc(r, group, help, r.PrmHelpSrc, position);
}

// Linear scan with exact QString equality; when names repeat, the lowest index is returned.
int FindParamByName(const QString& name) {
    const auto& t = model().TblParam;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].Name == name) return int(i);
    return -1;
}

// For "Speed, rpm" the comma at index 5 is not last, so head is "Speed," and the unit follows it.
// "Speed," keeps its trailing comma whole, and "Speed" without a comma gets the unit appended
// directly.
QString HeadingWithUnit(const QString& heading, int param, int row) {
    const qsizetype comma = heading.indexOf(u',');
    const QString head = (comma >= 0 && comma < heading.size() - 1) ? heading.left(comma + 1) : heading;
    QString unit;
    const ProjectModel& m = model();
    const auto& langs = langTables().ListLang;
    // Without a valid parameter, or with no languages loaded, the unit stays empty and only the
    // cut heading comes back.
    if (param >= 0 && std::size_t(param) < m.TblParam.size() && !langs.empty()) {
        if (row < 0 || std::size_t(row) >= langs.size()) row = 0;
        const TListLang& l = langs[std::size_t(row)];
        const int u = m.TblParam[std::size_t(param)].UNITRAZM;
        // Unit index 0 means no unit. The index must also lie within TblEdIzm, the language's
        // CountEdIzm and its EdIzmText, so a unit the language has not sized yet yields no text.
        if (u != 0 && std::size_t(u) < m.TblEdIzm.size() && u < l.CountEdIzm && std::size_t(u) < l.EdIzmText.size())
            unit = l.EdIzmText[std::size_t(u)];
    }
    return head + unit;
}

}  // namespace movra
