/*
 * Sets up a LangTest fixture with a small two-language project and one entry in each table the
 * editor shows. SetUp fills the project model, the language tables and the console tables first.
 * It then runs the language choice over the catalogue, takes the saved snapshot and unticks the
 * columns, in that order, so that both working rows equal their saved copies and no column is
 * shown. Every test starts from the same clean state, and only edits in the test body can make a
 * row differ. TearDown puts back the shared globals that SetUp changed. work() and saved() give
 * the tests row 1 of each copy.
 */
#pragma once
// A small two-language project (Russian and English) with an entry in every
// table the language editor shows, both language tables built by a choice.
#include <QTemporaryDir>

#include "core/console_tables.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_catalogue.h"
#include "lang/lang_choice.h"
#include "lang/lang_data.h"
#include "lang/lang_editor.h"
#include "lang/text_lists.h"
#include "lang_fixture.h"

namespace movra::test {

class LangEditorTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        resetKeyboardLayouts();
        // Whatever argument it gets, the hook reports one installed layout. The layout test later
        // expects the active layout to return to this value when row 0 is selected.
        keyboardLayouts().installedLayouts = [](int) { return std::vector<std::uint32_t>{0x04190419}; };
        SaveKeyboardLayouts();
        // A zero wait keeps the language choice from pausing in tests. TearDown sets it back to
        // 500.
        langChoiceSettings().WaitMs = 0;
        // Clears editor state left by an earlier test, so the charset the tests check comes only
        // from this SetUp.
        langEditorState() = {};
        ProjectModel& m = model();
        m.TblParam = {makeParam(QStringLiteral("F"), S(u"Частота"), 1, 0, S(u"Выходная частота"), 1),
                      listParam(QStringLiteral("M"), QStringLiteral("ModeNet"), {S(u"Стоп"), S(u"Пуск")})};
        m.TblEdIzm = {{QStringLiteral("0"), QString()}, {QStringLiteral("1"), S(u"Гц")}};
        m.TblGroup = {makeGroup(S(u"Двигатель"), 1, 0, -1, S(u"Данные двигателя"))};
        TJrnRecN j;
        j.Num = 3;
        j.Name = S(u"Авария");
        m.TblJrnRecN = {j};
        LangTables& t = langTables();
        t.MasMessPult.Count = 1;
        t.MasMessPult.Items = {{7, S(u"Перегрев")}};
        t.DopInfSrc = DopInfDefault();
        t.NameStrTabW = {S(u"Регистры")};
        BuildListTextFromStr(true, S(u"Русский"), t.ListText, m.TblParam);
        ConsoleTables& c = consoleTables();
        THeadTable h;
        h.Name = QStringLiteral("F");
        h.NameColumn = S(u"Частота, Гц");
        h.NamePrm = S(u"Частота");
        c.HeadTable = {h};
        c.NameSlowSostSU = {S(u"Готов")};
        c.NameWindLng = {S(u"Проверьте питание")};
        // Points the project path into the temporary directory, so any file the choice derives
        // from that path stays inside it.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
        LangCatalogue cat;
        // The page heads must be in the catalogue before cat.lineOf can find the two language
        // names.
        FillLangPageHeads(cat);
        std::vector<TLangPageHead> chosen;
        // An ASSERT failing inside SetUp returns from SetUp at once, so a missing catalogue line
        // stops the fixture before ApplyLangChoice runs.
        for (const char16_t* n : {u"Русский (Россия)", u"Английский (США)"})
            ASSERT_TRUE(AddChosenLang(chosen, cat, cat.lineOf(S(n))));
        ASSERT_TRUE(ApplyLangChoice(chosen, cat));
        // As after a save: the saved copy is the working one.
        SnapshotLangData(true, 2);
        // As after the user unticked every language column.
        for (TListLang& l : t.ListLang) l.PageHead.Shown = 0;
        // Both copies must hold two rows; work() and saved() index row 1 of each without a check.
        ASSERT_EQ(t.ListLang.size(), 2u);
        ASSERT_EQ(t.ListLangSaved.size(), 2u);
    }
    // Resets the layout hooks, the choice wait and the console tables before the base teardown
    // runs.
    void TearDown() override {
        resetKeyboardLayouts();
        langChoiceSettings().WaitMs = 500;
        consoleTables() = {};
        LangTest::TearDown();
    }
    // Row 1 is the second language chosen. The tests edit it and expect row 0 to stay unchanged.
    TListLang& work() { return langTables().ListLang[1]; }
    TListLang& saved() { return langTables().ListLangSaved[1]; }
    QTemporaryDir dir;
};

}  // namespace movra::test
