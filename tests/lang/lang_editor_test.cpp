// The language editor's headless rules: which edits count as a change of a
// language (the close question), the page rules, the column widths, the
// keyboard layout of a selected column and the workbook names.
#include <functional>

#include "lang_editor_fixture.h"

namespace movra::test {
namespace {

// Each case starts from equal working and saved rows, changes one field, and checks whether
// LangRowChanged(1) notices. Raising CountMess, CountMapeReg or CountTrShut does not count as a
// change; raising the other counts and limits does. Clearing parameters, lists or units on both
// sides still counts as a change, while clearing journals on both sides does not.
TEST_F(LangEditorTest, RowChangedFollowsTheEditedFieldsOnly) {
    using Edit = std::function<void(TListLang& w, TListLang& s)>;
    // edit receives the working row and the saved row. Some cases change only the saved one, so
    // that the saved side lacks an item the working side counts.
    const struct {
        const char* what;
        Edit edit;
        bool changed;
    } cases[] = {
        {"nothing", [](TListLang&, TListLang&) {}, false},
        // counts, limits and the file name
        {"FileName", [](TListLang& w, TListLang&) { w.FileName = QStringLiteral("x.lng"); }, true},
        {"CountPrm", [](TListLang& w, TListLang&) { ++w.CountPrm; }, true},
        {"CountEdIzm", [](TListLang& w, TListLang&) { ++w.CountEdIzm; }, true},
        {"CountGrp", [](TListLang& w, TListLang&) { ++w.CountGrp; }, true},
        {"CountJrn", [](TListLang& w, TListLang&) { ++w.CountJrn; }, true},
        {"CountHeadTab", [](TListLang& w, TListLang&) { ++w.CountHeadTab; }, true},
        {"CountFiltr", [](TListLang& w, TListLang&) { ++w.CountFiltr; }, true},
        {"CountSlowSost", [](TListLang& w, TListLang&) { ++w.CountSlowSost; }, true},
        {"LenSymbol", [](TListLang& w, TListLang&) { ++w.LenSymbol; }, true},
        {"LenMess", [](TListLang& w, TListLang&) { ++w.LenMess; }, true},
        {"CountMess", [](TListLang& w, TListLang&) { ++w.CountMess; }, false},
        {"CountMapeReg", [](TListLang& w, TListLang&) { ++w.CountMapeReg; }, false},
        {"CountTrShut", [](TListLang& w, TListLang&) { ++w.CountTrShut; }, false},
        // parameters
        {"parameter full name", [](TListLang& w, TListLang&) { w.PrmUni[0].FullName = QStringLiteral("Freq"); }, true},
        {"parameter help", [](TListLang& w, TListLang&) { w.PrmUni[1].OFSHLP = QStringLiteral("Mode"); }, true},
        {"parameter group", [](TListLang& w, TListLang&) { w.PrmUni[0].IDGR = 9; }, true},
        {"parameter number", [](TListLang& w, TListLang&) { w.PrmUni[0].IDPRM = 9; }, true},
        {"parameter name", [](TListLang& w, TListLang&) { w.PrmUni[0].Name = QStringLiteral("G"); }, true},
        {"no parameters on both sides", [](TListLang& w, TListLang& s) { w.PrmUni.clear(), s.PrmUni.clear(); }, true},
        // text lists
        {"list value", [](TListLang& w, TListLang&) { w.ListTextUni.MListUni[0].Texts[1] = QStringLiteral("Run"); }, true},
        {"list name", [](TListLang& w, TListLang&) { w.ListTextUni.MListUni[0].Name = QStringLiteral("X"); }, true},
        {"list value count", [](TListLang& w, TListLang&) { w.ListTextUni.MListUni[0].Texts.pop_back(); }, true},
        {"no lists on both sides", [](TListLang& w, TListLang& s) { w.ListTextUni = {}, s.ListTextUni = {}; }, true},
        {"list source value", [](TListLang& w, TListLang&) { w.ListTextUni.MListUni[0].TextsSrc[0] = QStringLiteral("S"); },
         false},
        // units, groups, journals
        {"unit", [](TListLang& w, TListLang&) { w.EdIzmText[1] = QStringLiteral("Hz"); }, true},
        {"no units on both sides", [](TListLang& w, TListLang& s) { w.EdIzmText.clear(), s.EdIzmText.clear(); }, true},
        {"group name", [](TListLang& w, TListLang&) { w.GrpUni[0].Name = QStringLiteral("Motor"); }, true},
        {"group help", [](TListLang& w, TListLang&) { w.GrpUni[0].Help = QStringLiteral("Motor data"); }, true},
        {"journal help", [](TListLang& w, TListLang&) { w.JrnUni[0].Help = QStringLiteral("Alarms"); }, true},
        {"no journals on both sides", [](TListLang& w, TListLang& s) { w.JrnUni.clear(), s.JrnUni.clear(); }, false},
        // messages: only those below the working count
        {"message text", [](TListLang& w, TListLang&) { w.MessPult.Items[0].Text = QStringLiteral("Overheat"); }, true},
        {"message code", [](TListLang& w, TListLang&) { w.MessPult.Items[0].Code = 8; }, true},
        {"message beyond the count",
         [](TListLang& w, TListLang&) {
             // With the working count at 0, item 0 lies past it, so its new text is not compared.
             w.MessPult.Count = 0;
             w.MessPult.Items[0].Text = QStringLiteral("Overheat");
         },
         false},
        {"saved copy lacks a counted message", [](TListLang&, TListLang& s) { s.MessPult.Items.clear(); }, true},
        // column heads: all three texts
        {"head key", [](TListLang& w, TListLang&) { w.HeadTab.Items[0].Key = QStringLiteral("G"); }, true},
        {"head text", [](TListLang& w, TListLang&) { w.HeadTab.Items[0].Heading = QStringLiteral("Freq, Hz"); }, true},
        {"head full name", [](TListLang& w, TListLang&) { w.HeadTab.Items[0].FullName = QStringLiteral("Freq"); }, true},
        {"head count of the saved copy", [](TListLang&, TListLang& s) { s.HeadTab.Items.clear(); }, true},
        // filters: the first CountFiltr names
        {"filter name", [](TListLang& w, TListLang&) { w.FiltrName[0] = QStringLiteral("All"); }, true},
        {"filter beyond the count",
         [](TListLang& w, TListLang& s) {
             // Both counts are set to 1 so that they stay equal. Only the name at index 1, past
             // the count, differs.
             w.CountFiltr = s.CountFiltr = 1;
             w.FiltrName[1] = QStringLiteral("Other");
         },
         false},
        {"fixed text", [](TListLang& w, TListLang&) { w.DopInf[118] = QStringLiteral("x"); }, true},
        {"status-word text", [](TListLang& w, TListLang&) { w.SlowSostName[0] = QStringLiteral("Ready"); }, true},
        {"register-map name", [](TListLang& w, TListLang&) { w.MapeRegName[0] = QStringLiteral("Registers"); }, true},
        {"troubleshooting text", [](TListLang& w, TListLang&) { w.TrShutText[0] = QStringLiteral("Check"); }, true},
        // what the editor does not edit
        {"sources",
         [](TListLang& w, TListLang&) {
             // Only source texts are changed here. Changing them does not make the row count as
             // changed.
             w.PrmNameSrc[0] = w.PrmHelpSrc[0] = w.GrpNameSrc[0] = w.JrnNameSrc[0] = QStringLiteral("s");
             w.EdIzmTextSrc[1] = w.FiltrNameSrc[0] = w.SlowSostNameSrc[0] = QStringLiteral("s");
             w.MapeRegNameSrc[0] = w.TrShutTextSrc[0] = QStringLiteral("s");
             w.MessPultSrc.Items = {{1, QStringLiteral("s")}};
             w.HeadTabSrc.Items = {{QStringLiteral("k"), QStringLiteral("h"), QStringLiteral("f")}};
         },
         false},
        {"mask tick and layout", [](TListLang& w, TListLang&) { w.PageHead.Shown = 1, w.PageHead.LayoutHandle = 7; }, false},
    };
    // Snapshots taken once so each case can restore both copies.
    const std::vector<TListLang> work0 = langTables().ListLang, saved0 = langTables().ListLangSaved;
    // The filter case writes FiltrName[1]; this guard keeps that index inside the vector.
    ASSERT_FALSE(saved0[1].FiltrName.size() < 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restoring both copies before every case keeps one case's edit from leaking into the
        // next.
        langTables().ListLang = work0;
        langTables().ListLangSaved = saved0;
        c.edit(work(), saved());
        EXPECT_EQ(LangRowChanged(1), c.changed);
        EXPECT_FALSE(LangRowChanged(0));  // the other language is untouched
        // Row 0 never changes, so the first changed language is 1 when row 1 changed and -1
        // otherwise.
        EXPECT_EQ(firstChangedLanguage(), c.changed ? 1 : -1);
    }
}

TEST_F(LangEditorTest, RowChangedIsFalseOutsideTheTableOrWhenTheTablesDifferInLength) {
    work().PrmUni[0].FullName = QStringLiteral("Freq");
    EXPECT_TRUE(LangRowChanged(1));
    // Indexes outside the two rows give false rather than failing.
    EXPECT_FALSE(LangRowChanged(2));
    EXPECT_FALSE(LangRowChanged(-1));
    // The saved copy now has one row and the working copy two. Row 1's real edit is then no longer
    // reported, and no language counts as changed.
    langTables().ListLangSaved.pop_back();
    EXPECT_FALSE(LangRowChanged(1));
    EXPECT_EQ(firstChangedLanguage(), -1);
}

// langPageShown answers true or false for a known caption and nullopt for one it does not know.
TEST_F(LangEditorTest, PageRulesFollowTheProjectTables) {
    const QString filters = S(u"Фильтры событий"), states = S(u"Состояние СУ");
    for (const char16_t* always : {u"Единицы измерения", u"Дополнительная информация"})
        EXPECT_EQ(langPageShown(S(always)), true);
    for (const char16_t* never : {u"Расшифровка файла *.mem", u"Меню Зуро"}) EXPECT_EQ(langPageShown(S(never)), false);
    EXPECT_EQ(langPageShown(QStringLiteral("Unknown")), std::nullopt);
    EXPECT_EQ(langPageShown(QStringLiteral("TroublShuting")), std::nullopt);  // the caption has a trailing blank
    for (const char16_t* filled : {u"Параметры", u"Группы", u"Журналы", u"Сообщения", u"Столбцы таблицы параметров",
                                   u"Карта регистров", u"TroublShuting "})
        EXPECT_EQ(langPageShown(S(filled)), true) << QString::fromUtf16(filled).toStdString();
    // Status words show only with at least one state.
    EXPECT_EQ(langPageShown(states), false);
    // Resizing alone leaves the page hidden. Only a nonzero CountRash on one state shows it.
    consoleTables().SlowSostSU.resize(2);
    EXPECT_EQ(langPageShown(states), false);
    consoleTables().SlowSostSU[1].CountRash = 3;
    EXPECT_EQ(langPageShown(states), true);
    // Among the project kinds tried, only 5 and 6 show the filter page.
    for (int index : {0, 1, 4, 5, 6, 7}) {
        model().ProjectNastr.IndexProj = index;
        EXPECT_EQ(langPageShown(filters), index == 5 || index == 6) << index;
    }

    // Clearing the table behind each page that was shown above hides that page.
    ProjectModel& m = model();
    m.TblParam.clear(), m.TblGroup.clear(), m.TblJrnRecN.clear();
    langTables().MasMessPult.Count = 0;
    langTables().NameStrTabW.clear();
    consoleTables().HeadTable.clear(), consoleTables().NameWindLng.clear();
    for (const char16_t* empty : {u"Параметры", u"Группы", u"Журналы", u"Сообщения", u"Столбцы таблицы параметров",
                                  u"Карта регистров", u"TroublShuting "})
        EXPECT_EQ(langPageShown(S(empty)), false) << QString::fromUtf16(empty).toStdString();
}

TEST_F(LangEditorTest, TextValuesNeedALanguageAListAndValues) {
    // One list, built from the single list parameter "M".
    EXPECT_EQ(langTextListCount(), 1);
    EXPECT_TRUE(langTextValuesShown(0));
    // Index 1 is past the only list.
    EXPECT_FALSE(langTextValuesShown(1));
    EXPECT_FALSE(langTextValuesShown(-1));
    // The list exists but has no values, which is enough to hide them.
    langTables().ListText.MListUni[0].Texts.clear();
    EXPECT_FALSE(langTextValuesShown(0));
    langTables().ListText.MListUni[0].Texts = {S(u"Стоп")};
    // With values present but no language rows, the values stay hidden.
    langTables().ListLang.clear();
    EXPECT_FALSE(langTextValuesShown(0));
}

// The expectations fit this rule: the width minus the fixed width minus 30, split evenly among the
// columns and truncated. For 500 and 140 that leaves 330 free. One column gets 330, three get 110
// each. Zero columns, or nothing left over as with 150, give 0.
TEST_F(LangEditorTest, ColumnWidthSharesTheFreeWidth) {
    EXPECT_EQ(langColumnWidth(500, 140, 0), 0);
    EXPECT_EQ(langColumnWidth(500, 140, 1), 330);
    EXPECT_EQ(langColumnWidth(500, 140, 3), 110);
    EXPECT_EQ(langColumnWidth(500, 140, 4), 82);  // 330 / 4 truncated
    EXPECT_EQ(langColumnWidth(150, 140, 1), 0);   // nothing left
    EXPECT_EQ(shownLanguageCount(), 0);           // as after a load
    // Ticking one row's column is counted at once.
    work().PageHead.Shown = 1;
    EXPECT_EQ(shownLanguageCount(), 1);
}

TEST_F(LangEditorTest, SelectingAColumnSwitchesLayoutAndCharset) {
    EXPECT_EQ(langEditorState().LangEditCharset, RussianCharset);
    // Row 1's charset is set to 0 so the switch away from RussianCharset can be seen.
    work().PageHead.Charset = 0;
    // A column is matched to its row by the language name. Selecting it sets the editor charset
    // from that row and makes 0x04090409 the active layout.
    SelectColumnLanguage(work().PageHead.NameLang);
    EXPECT_EQ(langEditorState().LangEditCharset, 0);
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04090409u);
    // A name that is not a language (a fixed column's heading) changes nothing.
    SelectColumnLanguage(QStringLiteral("IDGr"));
    EXPECT_EQ(langEditorState().LangEditCharset, 0);
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04090409u);
    // Selecting row 0 restores both its charset and the layout the fixture installed.
    SelectColumnLanguage(langTables().ListLang[0].PageHead.NameLang);
    EXPECT_EQ(langEditorState().LangEditCharset, RussianCharset);
    EXPECT_EQ(keyboardLayouts().ActiveLayout, 0x04190419u);
}

TEST_F(LangEditorTest, WorkbookNameReplacesTheProjectExtension) {
    projectFileState().ProjectPath = QStringLiteral("/p/Drive.pjk");
    // The ".pjk" ending is replaced by "Language", the abbreviation and ".xls", in the same
    // directory: "/p/Drive.pjk" with "ENU" becomes "/p/DriveLanguageENU.xls".
    EXPECT_EQ(langWorkbookPath(QStringLiteral("ENU")), QStringLiteral("/p/DriveLanguageENU.xls"));
}

}  // namespace
}  // namespace movra::test
