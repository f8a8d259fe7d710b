/*
 * Keeps the language editor's window state and workbook hooks as function-local statics that every
 * caller shares, and answers the editor's headless questions. The central question is whether a
 * row of ListLang differs from its saved copy. `recordChanged` tests this in a fixed order: scalar
 * counts and lengths first, then each table through its own comparer. `firstChangedLanguage` scans
 * the rows through `LangRowChanged`. The page-visibility, text-list and column-width helpers read
 * the project model, console tables and language tables as they stand at the moment of the call,
 * and cache nothing.
 */
#include "lang/lang_editor.h"

#include <algorithm>
#include <numeric>

#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_tables.h"
#include "lang/text_lists.h"

namespace movra {

// Created on the first call and shared by every caller for the rest of the run, so the state
// outlives any one project.
LangEditorState& langEditorState() {
    static LangEditorState s;
    return s;
}

LangWorkbookHooks& langWorkbookHooks() {
    static LangWorkbookHooks h;
    return h;
}

// Pairs each of the two workbook hooks with its name through requiredHook.
HookList hookList(const LangWorkbookHooks& h) {
    // Installed by the office layer at start-up.
    return {requiredHook("exportLanguage", h.exportLanguage), requiredHook("importLanguage", h.importLanguage)};
}

namespace {

// Parameters: name, group, number in group, full name and help text.
bool paramsDiffer(const std::vector<TParamUni>& w, const std::vector<TParamUni>& s) {
    // An empty table on either side counts as a change, so two empty parameter tables never
    // compare equal here. The same holds for the text lists and groups below.
    if (w.size() != s.size() || w.empty() || s.empty()) return true;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const TParamUni &a = w[i], &b = s[i];
        if (a.Name != b.Name || a.IDGR != b.IDGR || a.IDPRM != b.IDPRM || a.FullName != b.FullName ||
            a.OFSHLP != b.OFSHLP)
            return true;
    }
    return false;
}

bool textListsDiffer(const TListTextUni& w, const TListTextUni& s) {
    const auto &a = w.MListUni, &b = s.MListUni;
    if (a.size() != b.size() || a.empty() || b.empty()) return true;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const TTextUni &x = a[k], &y = b[k];
        if (x.Name != y.Name || x.Gr != y.Gr || x.InGr != y.InGr || x.Texts != y.Texts) return true;
    }
    return false;
}

bool groupsDiffer(const std::vector<TGroupUni>& w, const std::vector<TGroupUni>& s) {
    if (w.size() != s.size() || w.empty() || s.empty()) return true;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i].Name != s[i].Name || w[i].Help != s[i].Help) return true;
    return false;
}

// Unlike the parameters, groups and text lists, two empty journal tables compare equal.
bool journalsDiffer(const std::vector<TJrnRecNUni>& w, const std::vector<TJrnRecNUni>& s) {
    if (w.size() != s.size()) return true;
    for (std::size_t i = 0; i < w.size(); ++i)
        if (w[i].Name != s[i].Name || w[i].Help != s[i].Help) return true;
    return false;
}

// The messages below the working count. A message one side holds and the
// other lacks counts as a change (a count above the held entries must not
// read past them).
bool messagesDiffer(const TMasMessPultUni& w, const TMasMessPultUni& s) {
    // Only entries below w.Count are checked. For example, with w.Count = 3, three items in w and
    // two in s, i = 2 finds inW true and inS false, and that reports a change without reading
    // s.Items[2].
    for (std::size_t i = 0; i < w.Count; ++i) {
        const bool inW = i < w.Items.size(), inS = i < s.Items.size();
        if (inW != inS) return true;
        if (!inW) continue;
        if (w.Items[i].Code != s.Items[i].Code || w.Items[i].Text != s.Items[i].Text) return true;
    }
    return false;
}

bool headsDiffer(const TMasHeadTableUni& w, const TMasHeadTableUni& s) {
    // The sizes are equal past this point, so indexing s.Items with an index bounded by
    // w.Items.size() stays inside s. Items at or past w.Count are ignored.
    if (w.Items.size() != s.Items.size()) return true;
    for (std::size_t i = 0; i < w.Count && i < w.Items.size(); ++i) {
        const THeadTableLUni &a = w.Items[i], &b = s.Items[i];
        if (a.Key != b.Key || a.Heading != b.Heading || a.FullName != b.FullName) return true;
    }
    return false;
}

bool filtersDiffer(const TListLang& w, const TListLang& s) {
    if (w.FiltrName.size() != s.FiltrName.size()) return true;
    // Only the first CountFiltr names are compared, with the count clamped below at 0 and above at
    // the table size. A negative count compares nothing and so reads as unchanged. Because the
    // sizes are already equal, s holds at least n names.
    const std::size_t n = std::min(w.FiltrName.size(), std::size_t(std::max(0, w.CountFiltr)));
    return !std::equal(w.FiltrName.begin(), w.FiltrName.begin() + std::ptrdiff_t(n), s.FiltrName.begin());
}

// Header values are compared before the tables, so a differing count or length returns without
// walking any table.
bool recordChanged(const TListLang& w, const TListLang& s) {
    if (w.FileName != s.FileName || w.CountPrm != s.CountPrm || w.CountEdIzm != s.CountEdIzm ||
        w.CountGrp != s.CountGrp || w.CountJrn != s.CountJrn || w.CountHeadTab != s.CountHeadTab ||
        w.CountFiltr != s.CountFiltr || w.CountSlowSost != s.CountSlowSost)
        return true;
    if (w.LenPrmName != s.LenPrmName || w.LenSymbol != s.LenSymbol || w.LenName != s.LenName ||
        w.LenHelp != s.LenHelp || w.LenText != s.LenText || w.LenEdIzm != s.LenEdIzm || w.LenMess != s.LenMess)
        return true;
    if (paramsDiffer(w.PrmUni, s.PrmUni)) return true;
    if (textListsDiffer(w.ListTextUni, s.ListTextUni)) return true;
    // An empty units table on either side counts as a change, as the parameter table does.
    if (w.EdIzmText.empty() || s.EdIzmText.empty() || w.EdIzmText != s.EdIzmText) return true;
    if (groupsDiffer(w.GrpUni, s.GrpUni)) return true;
    if (journalsDiffer(w.JrnUni, s.JrnUni)) return true;
    if (messagesDiffer(w.MessPult, s.MessPult)) return true;
    if (headsDiffer(w.HeadTab, s.HeadTab)) return true;
    if (filtersDiffer(w, s)) return true;
    if (w.DopInf != s.DopInf) return true;
    // These three tables are compared in full, including any entries past their counts.
    return w.SlowSostName != s.SlowSostName || w.MapeRegName != s.MapeRegName || w.TrShutText != s.TrShutText;
}

}  // namespace

bool LangRowChanged(int row) {
    const LangTables& t = langTables();
    // When the two tables differ in length, every row reads as unchanged, so firstChangedLanguage
    // then returns -1.
    if (row < 0 || std::size_t(row) >= t.ListLang.size() || t.ListLang.size() != t.ListLangSaved.size()) return false;
    return recordChanged(t.ListLang[std::size_t(row)], t.ListLangSaved[std::size_t(row)]);
}

int firstChangedLanguage() {
    const int n = int(langTables().ListLang.size());
    for (int k = 0; k < n; ++k)
        if (LangRowChanged(k)) return k;
    return -1;
}

// Every language with that name is applied in turn, so with duplicate names the last one's
// character set is the one kept.
void SelectColumnLanguage(const QString& name) {
    for (const TListLang& l : langTables().ListLang) {
        if (l.PageHead.NameLang != name) continue;
        ActivateKeyboardLayout(LoadKeyboardLayout(l.PageHead.KeyboardLayout));
        langEditorState().LangEditCharset = l.PageHead.Charset;
    }
}

// For example, a grid of 830 with 200 of fixed columns and 3 shown languages gives (830 - 200 -
// 30) / 3 = 200. A grid of 150 with the same fixed columns gives -80 / 3, which is clamped to 0.
int langColumnWidth(int gridWidth, int fixedWidthSum, int shownCount) {
    if (shownCount <= 0) return 0;
    // Integer division truncates, as the layout wants; a grid too narrow for
    // its fixed columns leaves the languages no width rather than a negative one.
    return std::max(0, (gridWidth - fixedWidthSum - 30) / shownCount);
}

int shownLanguageCount() {
    const auto& l = langTables().ListLang;
    return int(std::count_if(l.begin(), l.end(), [](const TListLang& r) { return r.PageHead.Shown != 0; }));
}

std::optional<bool> langPageShown(const QString& caption) {
    const ProjectModel& m = model();
    const ConsoleTables& c = consoleTables();
    const LangTables& t = langTables();
    // Captions are matched exactly, including the trailing space of the troubleshooting caption.
    // Two of the pages are hidden whatever the project holds.
    if (caption == u"Параметры") return !m.TblParam.empty();
    if (caption == u"Группы") return !m.TblGroup.empty();
    if (caption == u"Журналы") return !m.TblJrnRecN.empty();
    if (caption == u"Единицы измерения") return true;
    if (caption == u"Сообщения") return t.MasMessPult.Count != 0;
    if (caption == u"Расшифровка файла *.mem") return false;
    if (caption == u"Дополнительная информация") return true;
    if (caption == u"Столбцы таблицы параметров") return !c.HeadTable.empty();
    if (caption == u"Фильтры событий") return m.ProjectNastr.IndexProj == 5 || m.ProjectNastr.IndexProj == 6;
    if (caption == u"Меню Зуро") return false;
    // The CountRash values are summed in long long, so a large number of entries cannot overflow
    // an int before the zero test.
    if (caption == u"Состояние СУ") {
        const long long states = std::accumulate(c.SlowSostSU.begin(), c.SlowSostSU.end(), 0LL,
                                                 [](long long s, const TStructSlowSost& w) { return s + w.CountRash; });
        return states != 0;
    }
    if (caption == u"Карта регистров") return !t.NameStrTabW.empty();
    if (caption == u"TroublShuting ") return !c.NameWindLng.empty();
    return std::nullopt;
}

// The lists are built into a local object, so the ListText held in langTables is left untouched.
int langTextListCount() {
    TListText lists;
    BuildListText(model().TblParam, lists);
    return int(lists.MListUni.size());
}

bool langTextValuesShown(int list) {
    const LangTables& t = langTables();
    const auto& lists = t.ListText.MListUni;
    // Every bound is checked before the index is used, so a negative or too-large `list` yields
    // false instead of reading outside the table.
    return !t.ListLang.empty() && !lists.empty() && list >= 0 && std::size_t(list) < lists.size() &&
           !lists[std::size_t(list)].Texts.empty();
}

QString langWorkbookPath(const QString& abbrev) {
    return changeFileExt(projectFileState().ProjectPath,
                         QString::fromUtf16(LangFilePrefix) + abbrev + QStringLiteral(".xls"));
}

}  // namespace movra
