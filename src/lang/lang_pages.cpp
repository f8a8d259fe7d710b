/*
 * Describes each grid of the language editor as a LangPage, and reads, writes and marks cells
 * through those descriptions. buildPages fills one record per grid: headings, text box, length
 * limit, a function for the fixed columns, a slot lambda pointing at the string in a ListLang
 * record that a cell shows, a painted test, and a saved test built from the IsSaved… predicates.
 * langPages builds the vector once and never changes it, so pointers from langPage stay valid.
 * Writing a text-list value also copies it to the lists tied by TextNet, and HoldBackOverLimit
 * trims typing that passes a length limit.
 */
#include "lang/lang_pages.h"

#include <algorithm>

#include "core/console_tables.h"
#include "core/project_model.h"
#include "lang/lang_data.h"
#include "lang/lang_lookups.h"

namespace movra {

namespace {

// Bounds-checked element pointer whose constness follows V, so the same helper serves the slot
// lambdas that return writable strings.
template <class V>
auto* itemOf(V& v, int i) {
    return (i >= 0 && std::size_t(i) < v.size()) ? &v[std::size_t(i)] : nullptr;
}
// A copy of element i, or an empty text for an index out of range.
template <class V>
QString textOf(const V& v, int i) {
    const auto* p = itemOf(v, i);
    return p ? QString(*p) : QString();
}

const std::vector<TListLang>& langs() { return langTables().ListLang; }
const TListLang* lang(int l) { return itemOf(langs(), l); }
// Gives 0 for a language row that does not exist, which fails every painted test built on it and
// langCellEditable for that row.
int countPrm(int l) { return lang(l) ? lang(l)->CountPrm : 0; }
QString number(int i) { return QString::number(i); }

const TParam* param(int i) { return itemOf(model().TblParam, i); }
const TGroup* group(int i) { return itemOf(model().TblGroup, i); }
const TJrnRecN* record(int i) { return itemOf(model().TblJrnRecN, i); }
// The format field of a parameter's flags. Code 0 turns off editing on format-guarded pages, and
// code 1 selects the parameters whose TextNet keys a text list.
int formatCode(std::uint32_t flg) { return int(flg & flg::FormatMask); }

// Columns 0 to 2 give the name, the group number and the parameter number; any higher column gives
// the full name.
QString paramFixed(int column, int item) {
    const TParam* p = param(item);
    if (!p) return {};
    switch (column) {
    case 0: return p->Name;
    case 1: return number(p->IDGR);
    case 2: return number(p->IDPRM);
    default: return p->FullName;
    }
}
// Menu groups get an M and at least two digits: Gr 7 gives "M07" and Gr 12 gives "M12". Other
// groups show the bare number.
QString groupNumber(const TGroup& g) {
    if (!g.IsMenu) return number(g.Gr);
    return (g.Gr < 10 ? QStringLiteral("M0") : QStringLiteral("M")) + number(g.Gr);
}
QString groupFixed(int column, int item) {
    const TGroup* g = group(item);
    return !g ? QString() : column == 0 ? groupNumber(*g) : g->Name;
}
QString jrnFixed(int column, int item) {
    const TJrnRecN* r = record(item);
    return !r ? QString() : column == 0 ? number(r->Num) : r->Name;
}
QString itemFixed(int, int item) { return number(item); }
QString messFixed(int column, int item) {
    if (column == 0) return number(item);
    const auto* m = itemOf(langTables().MasMessPult.Items, item);
    return m ? number(m->Code) : QString();
}
// The name column is read from the first language's table for every row.
QString headFixed(int column, int item) {
    if (column == 0) return number(item);
    const TListLang* first = lang(0);
    const THeadTableLUni* h = first ? itemOf(first->HeadTab.Items, item) : nullptr;
    return h ? h->FullName : QString();
}
QString textListFixed(int column, int item) {
    if (column == 0) return number(item);
    const TText* t = itemOf(langTables().ListText.MListUni, item);
    return t ? t->Name : QString();
}

TTextUni* listOf(TListLang& l, int list) { return itemOf(l.ListTextUni.MListUni, list); }

int lengthName() { return model().ProjectNastr.LengthName; }
int lengthHelp() { return model().ProjectNastr.LengthHelp; }
int lengthMess() { return model().ProjectNastr.LengthMess; }
int lengthEdIzm() { return model().ProjectNastr.LengthEdIzm; }

// Every painted test takes (language, item, list), the order the page calls them in; the arguments
// a test ignores are left unnamed.
bool prmShown(int l, int, int) { return countPrm(l) > 0; }
bool prmUniShown(int l, int, int) { return countPrm(l) > 0 && !lang(l)->PrmUni.empty(); }
bool grpUniShown(int l, int, int) { return countPrm(l) > 0 && !lang(l)->GrpUni.empty(); }
bool jrnShown(int l, int, int) { return lang(l) && lang(l)->CountJrn > 0; }
bool jrnUniShown(int l, int, int) { return jrnShown(l, 0, 0) && !lang(l)->JrnUni.empty(); }
bool filterShown(int l, int, int) { return lang(l) && lang(l)->CountFiltr > 0; }
// The head table is checked in language 0, whatever l is.
bool headShown(int l, int, int) { return countPrm(l) > 0 && lang(0) && !lang(0)->HeadTab.Items.empty(); }
// These sections stop their rows at the length of the source table, not at the language's own
// array.
bool slowShown(int l, int i, int) { return countPrm(l) > 0 && i >= 0 && std::size_t(i) < consoleTables().NameSlowSostSU.size(); }
bool mapeShown(int l, int i, int) { return countPrm(l) > 0 && i >= 0 && std::size_t(i) < langTables().NameStrTabW.size(); }
bool trShutShown(int l, int i, int) { return countPrm(l) > 0 && i >= 0 && std::size_t(i) < consoleTables().NameWindLng.size(); }
// Needs the language, the chosen list, and a row inside that list's values.
bool textValuesShown(int l, int i, int list) {
    const TListLang* p = lang(l);
    if (!p || p->ListTextUni.MListUni.empty()) return false;
    const TTextUni* t = itemOf(p->ListTextUni.MListUni, list);
    return t && !t->Texts.empty() && i >= 0 && std::size_t(i) < t->Texts.size();
}

// Each block first resets p to its defaults so no field of the previous page leaks into the next.
// The order of push_back is the order langPages returns.
std::vector<LangPage> buildPages() {
    using S = QStringList;
    const QString compInst = QStringLiteral("CompInst"), idGr = QStringLiteral("IDGr"), idPrm = QStringLiteral("IDPrm"),
                  name = QStringLiteral(u"Наименование"), no = QStringLiteral(u"№"), numGrp = QStringLiteral("NumGrp"),
                  idRec = QStringLiteral("IDRec");
    std::vector<LangPage> v;
    LangPage p;
    // Parameter names and help.
    p = {};
    p.grid = QStringLiteral("strngrdLangNamePar");
    p.headings = S{compInst, idGr, idPrm};
    p.editBox = QStringLiteral("edtName1");
    p.fixedWithoutLangs = p.formatGuard = true;
    p.limit = lengthName;
    p.fixed = paramFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.PrmUni, i); return r ? &r->FullName : nullptr; };
    p.painted = prmShown;
    // A cell counts as saved only when the source full name equals the saved source and the
    // translation equals the saved one; a change in either marks it.
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TParam* s = param(i);
        return IsSavedNameParSrc(n, i, s ? s->FullName : QString()) && IsSavedNamePar(n, i, t);
    };
    v.push_back(p);
    p = {};
    p.grid = QStringLiteral("strngrdLangHelpPar");
    p.headings = S{compInst, idGr, idPrm, name};
    p.editBox = QStringLiteral("edtHelpPar");
    p.fixedWithoutLangs = p.formatGuard = true;
    p.limit = lengthHelp;
    p.fixed = paramFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.PrmUni, i); return r ? &r->OFSHLP : nullptr; };
    p.painted = prmUniShown;
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TParam* s = param(i);
        return IsSavedHelpParSrc(n, i, s ? s->OFSHLP : QString()) && IsSavedHelpPar(n, i, t);
    };
    v.push_back(p);
    // The text lists and the values of the selected one.
    p = {};
    // This page has no slot and no saved test, so its cells read empty, never take a mark and
    // cannot be written or edited.
    p.grid = QStringLiteral("strngrdLangText");
    p.headings = S{no, name};
    p.fixedWithoutLangs = true;
    p.fixed = textListFixed;
    v.push_back(p);
    p = {};
    p.grid = QStringLiteral("strngrdLangTextEdit");
    p.headings = S{no};
    p.editBox = QStringLiteral("edtText");
    p.fixedWithoutLangs = true;
    p.limit = lengthName;
    p.fixed = itemFixed;
    // Here list chooses the text list of the language, and i is the value row inside it.
    p.slot = [](TListLang& l, int i, int list) {
        TTextUni* t = listOf(l, list);
        return t ? itemOf(t->Texts, i) : nullptr;
    };
    p.painted = textValuesShown;
    // The source value comes from the list at the same index in ListText, not from the language
    // record.
    p.saved = [](const QString& n, int i, int list, const QString& t) {
        const TText* src = itemOf(langTables().ListText.MListUni, list);
        const QString s = src ? textOf(src->TextsSrc, i) : QString();
        return IsSavedTextSrc(n, list, i, s) && IsSavedText(n, list, i, t);
    };
    v.push_back(p);
    // Groups.
    p = {};
    p.grid = QStringLiteral("strngrdLangGrp");
    p.headings = S{numGrp};
    p.editBox = QStringLiteral("edtGrp");
    p.fixedWithoutLangs = true;
    p.limit = lengthName;
    p.fixed = groupFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.GrpUni, i); return r ? &r->Name : nullptr; };
    p.painted = prmShown;
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TGroup* g = group(i);
        return IsSavedGrpSrc(n, i, g ? g->Name : QString()) && IsSavedGrp(n, i, t);
    };
    v.push_back(p);
    p = {};
    p.grid = QStringLiteral("strngrdLangHelpGrp");
    p.headings = S{numGrp, name};
    p.editBox = QStringLiteral("edtHelpGr");
    p.fixedWithoutLangs = true;
    p.limit = lengthHelp;
    p.fixed = groupFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.GrpUni, i); return r ? &r->Help : nullptr; };
    p.painted = grpUniShown;
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TGroup* g = group(i);
        return IsSavedHelpGrpSrc(n, i, g ? g->Help : QString()) && IsSavedHelpGrp(n, i, t);
    };
    v.push_back(p);
    // Journal records.
    p = {};
    p.grid = QStringLiteral("strngrdLangNameJrn");
    p.headings = S{idRec};
    p.editBox = QStringLiteral("edtJrn");
    p.limit = lengthMess;
    p.fixed = jrnFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.JrnUni, i); return r ? &r->Name : nullptr; };
    p.painted = jrnShown;
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TJrnRecN* r = record(i);
        return IsSavedNameJrnSrc(n, i, r ? r->Name : QString()) && IsSavedNameJrn(n, i, t);
    };
    v.push_back(p);
    p = {};
    p.grid = QStringLiteral("strngrdLangHelpJrn");
    p.headings = S{idRec, name};
    p.editBox = QStringLiteral("edtHelpJrn");
    p.limit = lengthHelp;
    p.fixed = jrnFixed;
    p.slot = [](TListLang& l, int i, int) { auto* r = itemOf(l.JrnUni, i); return r ? &r->Help : nullptr; };
    p.painted = jrnUniShown;
    p.saved = [](const QString& n, int i, int, const QString& t) {
        const TJrnRecN* r = record(i);
        return IsSavedHelpJrnSrc(n, i, r ? r->Help : QString()) && IsSavedHelpJrn(n, i, t);
    };
    v.push_back(p);
    // The one-column sections.
    auto simple = [&](const char* grid, const char* box, QString* (*slot)(TListLang&, int, int),
                      bool (*painted)(int, int, int), bool (*saved)(const QString&, int, int, const QString&)) {
        // Builds the common one-column page and returns a pointer to the stored copy. Each caller
        // finishes with that pointer before the next simple call, because push_back may move the
        // elements when the vector grows.
        LangPage q;
        q.grid = QString::fromLatin1(grid);
        q.headings = S{no};
        q.editBox = QString::fromLatin1(box);
        q.fixed = itemFixed;
        q.slot = slot;
        q.painted = painted;
        q.saved = saved;
        v.push_back(q);
        return &v.back();
    };
    // Unit texts are unmarked only when the language itself is among the saved ones and the text
    // matches.
    simple("strngrdLangEdIzm", "edtEdIzm", [](TListLang& l, int i, int) { return itemOf(l.EdIzmText, i); }, prmShown,
           [](const QString& n, int i, int, const QString& t) { return IsSavedLang(n) && IsSavedEdIzm(n, i, t); })
        ->limit = lengthEdIzm;
    // The message and head-table pages test the translation alone, with no source comparison.
    LangPage* mess = simple(
        "strngrdLangMessPult", "edtMessPult",
        [](TListLang& l, int i, int) { auto* m = itemOf(l.MessPult.Items, i); return m ? &m->Text : nullptr; }, prmShown,
        [](const QString& n, int i, int, const QString& t) { return IsSavedMessPult(n, i, t); });
    mess->headings = S{no, QStringLiteral("ID")};
    mess->fixed = messFixed;
    simple("strngrdLangDopInf", "edtDopInf", [](TListLang& l, int i, int) { return itemOf(l.DopInf, i); }, prmShown,
           [](const QString& n, int i, int, const QString& t) {
               // The source side is the default text from DopInfDefault at the same row.
               return IsSavedDopInfSrc(n, i, textOf(DopInfDefault(), i)) && IsSavedDopInf(n, i, t);
           })
        ->topAligned = true;
    LangPage* head = simple(
        "strngrdLangHeadTabZur07", "edtTabHead",
        [](TListLang& l, int i, int) { auto* h = itemOf(l.HeadTab.Items, i); return h ? &h->Heading : nullptr; },
        headShown, [](const QString& n, int i, int, const QString& t) { return IsSavedHeadTab(n, i, t); });
    head->headings = S{no, QStringLiteral(u"Название параметра")};
    head->fixed = headFixed;
    simple("strngrdLangFilterZur07", "edtFilter", [](TListLang& l, int i, int) { return itemOf(l.FiltrName, i); },
           filterShown, [](const QString& n, int i, int, const QString& t) { return IsSavedFilter(n, i, t); });
    simple("strngrdLangSlowCU", "edtSostSU", [](TListLang& l, int i, int) { return itemOf(l.SlowSostName, i); },
           slowShown,
           [](const QString& n, int i, int, const QString& t) {
               return IsSavedSlowCUSrc(n, i, textOf(consoleTables().NameSlowSostSU, i)) && IsSavedSlowCU(n, i, t);
           })
        ->topAligned = true;
    LangPage* mape = simple(
        "strngrdLangMapeReg", "edtMapeReg", [](TListLang& l, int i, int) { return itemOf(l.MapeRegName, i); }, mapeShown,
        [](const QString& n, int i, int, const QString& t) {
            return IsSavedMapeRegSrc(n, i, textOf(langTables().NameStrTabW, i)) && IsSavedMapeReg(n, i, t);
        });
    mape->topAligned = true;
    mape->enterEdits = false;
    LangPage* tr = simple(
        "strngrdLangTrShut", "EdTrShut", [](TListLang& l, int i, int) { return itemOf(l.TrShutText, i); }, trShutShown,
        [](const QString& n, int i, int, const QString& t) {
            // A language without troubleshooting texts fails the translation test.
            bool hasTexts = false;
            // There is no break: when several records share the name, the last one decides
            // hasTexts.
            for (const TListLang& l : langs())
                if (SameTrimmedWideText(l.PageHead.NameLang, n)) hasTexts = !l.TrShutText.empty();
            // && stops at the first false, so hasTexts is checked only after the source test
            // passes, and the translation test runs last.
            return IsSavedTrShutSrc(n, i, textOf(consoleTables().NameWindLng, i)) && hasTexts && IsSavedTrShut(n, i, t);
        });
    tr->topAligned = true;
    tr->enterEdits = false;
    return v;
}

}  // namespace

// Built on the first call; C++ initializes a function-local static once, even when callers race,
// and the vector is never changed afterwards.
const std::vector<LangPage>& langPages() {
    static const std::vector<LangPage> pages = buildPages();
    return pages;
}

// Linear search by grid name; nullptr for a grid with no page.
const LangPage* langPage(const QString& grid) {
    for (const LangPage& p : langPages())
        if (p.grid == grid) return &p;
    return nullptr;
}

QString langCellText(const LangPage& p, int l, int item, int list) {
    auto& v = langTables().ListLang;
    // Empty for a page without a slot, a language row out of range, or an item the slot cannot
    // reach.
    if (!p.slot || l < 0 || std::size_t(l) >= v.size()) return {};
    const QString* s = p.slot(v[std::size_t(l)], item, list);
    return s ? *s : QString();
}

// A cell is marked when the page's saved test fails for the language's name and the cell's current
// text. A missing language, or a page without a saved test, gives no mark.
bool langCellMarked(const LangPage& p, int l, int item, int list) {
    const TListLang* r = lang(l);
    if (!r || !p.saved) return false;
    return !p.saved(r->PageHead.NameLang, item, list, langCellText(p, l, item, list));
}

// Editing needs a language with at least one parameter and a reachable slot. On format-guarded
// pages the parameter's format code must also be non-zero.
bool langCellEditable(const LangPage& p, int l, int item, int list) {
    auto& v = langTables().ListLang;
    if (!p.slot || l < 0 || std::size_t(l) >= v.size()) return false;
    TListLang& r = v[std::size_t(l)];
    if (r.CountPrm < 1 || !p.slot(r, item, list)) return false;
    if (p.formatGuard) {
        const TParamUni* u = itemOf(r.PrmUni, item);
        if (!u || formatCode(u->FLGPRM) == 0) return false;
    }
    return true;
}

// True only on format-guarded pages for a parameter whose format code is 0, the cells that the
// format guard in langCellEditable refuses.
bool langCellIsSecondRegister(const LangPage& p, int l, int item) {
    auto& v = langTables().ListLang;
    if (!p.formatGuard || l < 0 || std::size_t(l) >= v.size()) return false;
    const TParamUni* u = itemOf(v[std::size_t(l)].PrmUni, item);
    return u && formatCode(u->FLGPRM) == 0;
}

// Stores text through the slot; returns false, with nothing changed, when the cell cannot be
// reached.
bool writeLangCell(const LangPage& p, int l, int item, int list, const QString& text) {
    auto& v = langTables().ListLang;
    if (!p.slot || l < 0 || std::size_t(l) >= v.size()) return false;
    QString* s = p.slot(v[std::size_t(l)], item, list);
    if (!s) return false;
    *s = text;
    // A value typed into a text list is copied to the same row of every list named by the TextNet
    // key found for this list's name.
    if (p.grid == QLatin1String("strngrdLangTextEdit")) {
        const TTextUni* t = listOf(v[std::size_t(l)], list);
        PropagateTextListValue(l, FindTextListKey(t ? t->Name : QString()), text, item);
    }
    return true;
}

// Returns the number of characters removed from after, and moves cursor to match.
int HoldBackOverLimit(const QString& before, QString& after, int& cursor, int limit) {
    // A text that was already longer than the limit may keep its old length, so an edit that does
    // not lengthen it is never cut. A limit of 0 or less means no limit.
    const qsizetype allowed = std::max<qsizetype>(limit, before.size());
    if (limit <= 0 || after.size() <= allowed) return 0;
    // The inserted piece lies between what the two texts share at the start
    // and at the end.
    const qsizetype shorter = std::min(before.size(), after.size());
    // head counts the equal characters at the start and tail those at the end. tail is bounded so
    // the two never overlap inside the shorter text, which leaves the inserted piece between them.
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
    const qsizetype insertedEnd = after.size() - tail;
    // Example: before "abc", limit 4, after "abXYZc". allowed is 4, head is 2 and tail is 1, so
    // insertedEnd is 5 and cut is min(2, 3) = 2. Removing 2 characters at index 3 leaves "abXc".
    const qsizetype cut = std::min(after.size() - allowed, insertedEnd - head);
    after.remove(insertedEnd - cut, cut);
    // A cursor at or past the end of the insertion shifts back by cut, so 5 becomes 3 in the
    // example. A cursor inside the insertion is clamped to the new end of it.
    if (cursor >= insertedEnd) cursor -= int(cut);
    else cursor = int(std::min<qsizetype>(cursor, insertedEnd - cut));
    return int(cut);
}

// The TextNet of the first format-1 parameter whose full name equals the list name; empty when
// none matches.
QString FindTextListKey(const QString& name) {
    for (const TParam& p : model().TblParam)
        if (formatCode(p.FLGPRM) == 1 && p.FullName == name) return p.TextNet;
    return {};
}

// For each format-1 parameter with that key, every list of language l named by its TextNet gets
// text at index. Lists too short for index are left as they are, and a row out of range or a
// negative index changes nothing.
void PropagateTextListValue(int l, const QString& key, const QString& text, int index) {
    auto& v = langTables().ListLang;
    if (l < 0 || std::size_t(l) >= v.size() || index < 0) return;
    TListLang& r = v[std::size_t(l)];
    for (const TParam& p : model().TblParam) {
        if (formatCode(p.FLGPRM) != 1 || p.TextNet != key) continue;
        for (TTextUni& t : r.ListTextUni.MListUni)
            if (t.Name == p.TextNet && t.Texts.size() > std::size_t(index)) t.Texts[std::size_t(index)] = text;
    }
}

}  // namespace movra
