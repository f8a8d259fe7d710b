// Confirming a language choice: both language tables rebuilt in the chosen
// order, kept languages with their texts, new ones from the project's tables.
#include <QDir>
#include <QTemporaryDir>

#include "lang/keyboard_layouts.h"
#include "lang/lang_choice.h"
#include "lang/lang_data.h"
#include "lang/lang_file.h"
#include "lang/lang_project.h"
#include "lang/text_lists.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

// Every text and count of two records, field by field.
void expectSameRecord(const TListLang& a, const TListLang& b, const char* what) {
    // Each failing field is reported with what names the pair being compared.
    SCOPED_TRACE(what);
    EXPECT_EQ(a.PageHead, b.PageHead);
    EXPECT_EQ(a.CountPrm, b.CountPrm);
    EXPECT_EQ(a.CountEdIzm, b.CountEdIzm);
    EXPECT_EQ(a.CountGrp, b.CountGrp);
    EXPECT_EQ(a.CountJrn, b.CountJrn);
    EXPECT_EQ(a.CountMess, b.CountMess);
    EXPECT_EQ(a.CountHeadTab, b.CountHeadTab);
    EXPECT_EQ(a.CountFiltr, b.CountFiltr);
    EXPECT_EQ(a.CountSlowSost, b.CountSlowSost);
    EXPECT_EQ(a.CountMapeReg, b.CountMapeReg);
    EXPECT_EQ(a.CountTrShut, b.CountTrShut);
    EXPECT_EQ(a.LenPrmName, b.LenPrmName);
    EXPECT_EQ(a.LenHelp, b.LenHelp);
    EXPECT_EQ(a.LenMess, b.LenMess);
    EXPECT_EQ(a.PrmUni, b.PrmUni);
    EXPECT_EQ(a.PrmNameSrc, b.PrmNameSrc);
    EXPECT_EQ(a.PrmHelpSrc, b.PrmHelpSrc);
    EXPECT_EQ(a.ListTextUni, b.ListTextUni);
    EXPECT_EQ(a.EdIzmText, b.EdIzmText);
    EXPECT_EQ(a.EdIzmTextSrc, b.EdIzmTextSrc);
    EXPECT_EQ(a.EdIzmCode, b.EdIzmCode);
    EXPECT_EQ(a.GrpUni, b.GrpUni);
    EXPECT_EQ(a.GrpNameSrc, b.GrpNameSrc);
    EXPECT_EQ(a.GrpHelpSrc, b.GrpHelpSrc);
    EXPECT_EQ(a.JrnUni, b.JrnUni);
    EXPECT_EQ(a.JrnNameSrc, b.JrnNameSrc);
    EXPECT_EQ(a.JrnHelpSrc, b.JrnHelpSrc);
    EXPECT_EQ(a.MessPult, b.MessPult);
    EXPECT_EQ(a.MessPultSrc, b.MessPultSrc);
    EXPECT_EQ(a.HeadTab, b.HeadTab);
    EXPECT_EQ(a.HeadTabSrc, b.HeadTabSrc);
    EXPECT_EQ(a.FiltrName, b.FiltrName);
    EXPECT_EQ(a.FiltrNameSrc, b.FiltrNameSrc);
    EXPECT_EQ(a.SlowSostName, b.SlowSostName);
    EXPECT_EQ(a.SlowSostNameSrc, b.SlowSostNameSrc);
    EXPECT_EQ(a.DopInf, b.DopInf);
    EXPECT_EQ(a.MapeRegName, b.MapeRegName);
    EXPECT_EQ(a.MapeRegNameSrc, b.MapeRegNameSrc);
    EXPECT_EQ(a.TrShutText, b.TrShutText);
    EXPECT_EQ(a.TrShutTextSrc, b.TrShutTextSrc);
}

// Each test starts with a small project: two parameters (the second a list with two texts), two
// units, one group, one journal, one console message, register, filter, state and hint texts, and
// a catalogue filled afresh.
class LangChoiceTest : public LangTest {
protected:
    void SetUp() override {
        LangTest::SetUp();
        resetKeyboardLayouts();
        // Only the Russian layout appears installed, and it is saved before each test.
        keyboardLayouts().installedLayouts = [](int) { return std::vector<std::uint32_t>{0x04190419}; };
        SaveKeyboardLayouts();
        // Zero wait so tests do not pause; TearDown puts back 500.
        langChoiceSettings().WaitMs = 0;
        ProjectModel& m = model();
        m.TblParam = {makeParam(QStringLiteral("F"), S(u"Частота"), 1, 0, S(u"Выходная частота"), 1),
                      listParam(QStringLiteral("M"), QStringLiteral("ModeNet"), {S(u"Стоп"), S(u"Пуск")})};
        m.TblEdIzm = {{QStringLiteral("0"), QString()}, {QStringLiteral("1"), S(u"Гц")}};
        m.TblGroup = {makeGroup(S(u"Двигатель"), 1, 0, -1, S(u"Данные двигателя"))};
        TJrnRecN j;
        j.Num = 3;
        j.Name = S(u"Авария");
        j.Help = S(u"Журнал аварий");
        m.TblJrnRecN = {j};
        LangTables& t = langTables();
        t.MasMessPult.Count = 1;
        t.MasMessPult.Items = {{7, S(u"Перегрев")}};
        t.DopInfSrc = DopInfDefault();
        t.NameStrTabW = {S(u"Регистры")};
        // Builds the project's list texts from its parameters for the source language.
        BuildListTextFromStr(true, S(u"Русский"), t.ListText, m.TblParam);
        ConsoleTables& c = consoleTables();
        THeadTable h;
        h.Name = QStringLiteral("F");
        h.NameColumn = S(u"Частота, ед");
        h.NamePrm = S(u"Частота");
        c.HeadTable = {h};
        c.FiltrTrend[0].Name = S(u"Все");
        c.NameSlowSostSU = {S(u"Готов")};
        c.NameWindLng = {S(u"Проверьте питание")};
        catalogue = {};
        FillLangPageHeads(catalogue);
        // The project path sits in the temporary directory, so language files the tests write land
        // there.
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("drive.pjk"));
    }
    void TearDown() override {
        resetKeyboardLayouts();
        langChoiceSettings().WaitMs = 500;
        LangTest::TearDown();
    }
    // Catalogue line of a full name, as AddChosenLang takes it.
    int line(const char16_t* name) const { return catalogue.lineOf(S(name)); }
    // The chosen list as the window starts it.
    std::vector<TLangPageHead> projectHeads() const {
        std::vector<TLangPageHead> v;
        for (const TListLang& l : langTables().ListLang) v.push_back(l.PageHead);
        return v;
    }
    // Three languages with a translation of their own in both tables.
    void threeLanguages() {
        // English, German and French are chosen in that order and then applied.
        std::vector<TLangPageHead> chosen;
        for (const char16_t* n : {u"Английский (США)", u"Немецкий (Германия)", u"Французский (Франция)"})
            ASSERT_TRUE(AddChosenLang(chosen, catalogue, line(n)));
        ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
        LangTables& t = langTables();
        const QStringList words = {QStringLiteral("Frequency"), QStringLiteral("Frequenz"), QStringLiteral("Fréquence")};
        // Each language gets its own parameter name in the live table and its own group name in
        // the snapshot, so a later rebuild of either would show as changed text.
        for (int k = 0; k < 3; ++k) {
            t.ListLang[std::size_t(k)].PrmUni[0].FullName = words[k];
            t.ListLangSaved[std::size_t(k)].GrpUni[0].Name = words[k] + QStringLiteral(" saved");
        }
        // Copies taken after the edits are what the tests compare against.
        before = t.ListLang;
        beforeSaved = t.ListLangSaved;
        // Messages shown during setup are cleared so each test sees only its own.
        ui.dialogs.clear();
    }
    LangCatalogue catalogue;
    std::vector<TListLang> before, beforeSaved;
    QTemporaryDir dir;
};

TEST_F(LangChoiceTest, NewLanguagesAreBuiltFromTheProjectAndGetTheirLayouts) {
    std::vector<TLangPageHead> chosen;
    ASSERT_TRUE(AddChosenLang(chosen, catalogue, line(u"Немецкий (Германия)")));
    ASSERT_TRUE(AddChosenLang(chosen, catalogue, line(u"Итальянский (Италия)")));
    // Adding a language already chosen, or line -1, is refused and leaves the list as it was.
    EXPECT_FALSE(AddChosenLang(chosen, catalogue, line(u"Итальянский (Италия)")));
    EXPECT_FALSE(AddChosenLang(chosen, catalogue, -1));
    ASSERT_EQ(chosen.size(), 2u);
    // The new head records its position in the chosen list, its abbreviation, the handle made from
    // its layout identifier and a shown flag of 1.
    EXPECT_EQ(chosen[1].RowLang, 1);
    EXPECT_EQ(chosen[1].Abbrev, QStringLiteral("ITA"));
    EXPECT_EQ(chosen[1].LayoutHandle, 0x04100410u);
    EXPECT_EQ(chosen[1].Shown, 1);
    ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
    // Two languages in one confirmation: each gets its own layout.
    EXPECT_EQ(keyboardLayouts().LoadedLayouts, (std::vector<std::uint32_t>{0x04070407, 0x04100410}));
    const LangTables& t = langTables();
    ASSERT_EQ(t.ListLang.size(), 2u);
    ASSERT_EQ(t.ListLangSaved.size(), 2u);
    // A new language gets the project's texts as sources and empty translations, with codes,
    // numbers and parameter names copied as they are.
    const TListLang& de = t.ListLang[0];
    EXPECT_EQ(de.PageHead, chosen[0]);
    EXPECT_EQ(de.CountPrm, 2);
    EXPECT_EQ(de.PrmNameSrc, (std::vector<QString>{S(u"Частота"), QStringLiteral("M")}));
    EXPECT_EQ(de.PrmHelpSrc[0], S(u"Выходная частота"));
    EXPECT_EQ(de.PrmUni[0].Name, QStringLiteral("F"));
    EXPECT_EQ(de.PrmUni[0].FullName, QString());
    EXPECT_EQ(de.PrmUni[0].OFSHLP, QString());
    ASSERT_EQ(de.ListTextUni.MListUni.size(), 1u);
    EXPECT_EQ(de.ListTextUni.MListUni[0].TextsSrc, (std::vector<QString>{S(u"Стоп"), S(u"Пуск")}));
    EXPECT_EQ(de.ListTextUni.MListUni[0].Texts, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(de.EdIzmTextSrc[1], S(u"Гц"));
    EXPECT_EQ(de.EdIzmCode[1], QStringLiteral("1"));
    EXPECT_EQ(de.EdIzmText[1], QString());
    EXPECT_EQ(de.GrpNameSrc[0], S(u"Двигатель"));
    EXPECT_EQ(de.GrpUni[0].Name, QString());
    EXPECT_EQ(de.GrpUni[0].Gr, 1);
    EXPECT_EQ(de.JrnHelpSrc[0], S(u"Журнал аварий"));
    EXPECT_EQ(de.JrnUni[0].Num, 3);
    EXPECT_EQ(de.JrnUni[0].Name, QString());
    EXPECT_EQ(de.MessPultSrc.Items[0], (TDescriptorMessPultUni{7, S(u"Перегрев")}));
    EXPECT_EQ(de.MessPult.Items[0], (TDescriptorMessPultUni{7, QString()}));
    // In the live record the source heading keeps only the text up to the comma, "Частота,", while
    // the translated heading is empty.
    EXPECT_EQ(de.HeadTabSrc.Items[0], (THeadTableLUni{QStringLiteral("F"), S(u"Частота,"), S(u"Частота")}));
    EXPECT_EQ(de.HeadTab.Items[0], (THeadTableLUni{QStringLiteral("F"), QString(), S(u"Частота")}));
    EXPECT_EQ(de.FiltrNameSrc[0], S(u"Все"));
    EXPECT_EQ(de.FiltrName[0], QString());
    EXPECT_EQ(de.DopInf[0], QString());
    EXPECT_EQ(de.SlowSostNameSrc, (std::vector<QString>{S(u"Готов")}));
    EXPECT_EQ(de.SlowSostName, (std::vector<QString>{QString()}));
    EXPECT_EQ(de.MapeRegNameSrc, (std::vector<QString>{S(u"Регистры")}));
    EXPECT_EQ(de.TrShutTextSrc, (std::vector<QString>{S(u"Проверьте питание")}));
    EXPECT_EQ(de.TrShutText, (std::vector<QString>{QString()}));
    EXPECT_EQ(de.LenHelp, model().ProjectNastr.LengthHelp);
    // The snapshot is the same record except its column heads.
    TListLang deSaved = t.ListLangSaved[0];
    EXPECT_EQ(deSaved.HeadTabSrc.Items[0], (THeadTableLUni{QStringLiteral("F"), S(u"Частота, ед"), S(u"Частота")}));
    deSaved.HeadTab = de.HeadTab;
    deSaved.HeadTabSrc = de.HeadTabSrc;
    expectSameRecord(deSaved, de, "snapshot of a new language");
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(t.LangSaveBusy, 0);
}

TEST_F(LangChoiceTest, UnchangedChoiceRebuildsNothing) {
    threeLanguages();
    // Loaded layouts are cleared so that any layout loaded by the second apply would show.
    keyboardLayouts().LoadedLayouts.clear();
    // Applying the same heads again must keep every record, translations included, and load no
    // layout.
    ASSERT_TRUE(ApplyLangChoice(projectHeads(), catalogue));
    const LangTables& t = langTables();
    ASSERT_EQ(t.ListLang.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        expectSameRecord(t.ListLang[k], before[k], "ListLang");
        expectSameRecord(t.ListLangSaved[k], beforeSaved[k], "ListLangSaved");
    }
    EXPECT_TRUE(keyboardLayouts().LoadedLayouts.empty());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(LangChoiceTest, RemovingTheMiddleLanguageKeepsTheOthersWithTheirTexts) {
    threeLanguages();
    std::vector<TLangPageHead> chosen = projectHeads();
    // Index 1 removes German; index 5 is past the end once the list has two entries, and nothing
    // more goes.
    RemoveChosenLang(chosen, 1);
    RemoveChosenLang(chosen, 5);
    ASSERT_EQ(chosen.size(), 2u);
    ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
    const LangTables& t = langTables();
    ASSERT_EQ(t.ListLang.size(), 2u);
    ASSERT_EQ(t.ListLangSaved.size(), 2u);
    // English and French keep their records unchanged, now at positions 0 and 1.
    expectSameRecord(t.ListLang[0], before[0], "first kept");
    expectSameRecord(t.ListLang[1], before[2], "last kept");
    expectSameRecord(t.ListLangSaved[0], beforeSaved[0], "first snapshot");
    expectSameRecord(t.ListLangSaved[1], beforeSaved[2], "last snapshot");
    // The removed language's layout is forgotten, the others stay.
    EXPECT_EQ(keyboardLayouts().LoadedLayouts, (std::vector<std::uint32_t>{0x04090409, 0x040C040C}));
}

TEST_F(LangChoiceTest, AddingRussianTakesTheSourceTexts) {
    threeLanguages();
    std::vector<TLangPageHead> chosen = projectHeads();
    ASSERT_TRUE(AddChosenLang(chosen, catalogue, line(u"Русский (Россия)")));
    // The added head carries Russian's native name.
    EXPECT_EQ(chosen[3].NameNative, S(u"Русский"));
    ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
    const LangTables& t = langTables();
    ASSERT_EQ(t.ListLang.size(), 4u);
    for (std::size_t k = 0; k < 3; ++k) {
        expectSameRecord(t.ListLang[k], before[k], "kept");
        expectSameRecord(t.ListLangSaved[k], beforeSaved[k], "kept snapshot");
    }
    // The new Russian record takes the source texts as its translations, from parameters through
    // hints, and the default extra information.
    const TListLang& ru = t.ListLang[3];
    EXPECT_EQ(ru.PageHead.Abbrev, QStringLiteral("RUS"));
    EXPECT_EQ(ru.PrmUni[0].FullName, S(u"Частота"));
    EXPECT_EQ(ru.PrmUni[0].OFSHLP, S(u"Выходная частота"));
    EXPECT_EQ(ru.ListTextUni.MListUni[0].Texts, (std::vector<QString>{S(u"Стоп"), S(u"Пуск")}));
    EXPECT_EQ(ru.EdIzmText[1], S(u"Гц"));
    EXPECT_EQ(ru.GrpUni[0].Name, S(u"Двигатель"));
    EXPECT_EQ(ru.GrpUni[0].Help, S(u"Данные двигателя"));
    EXPECT_EQ(ru.JrnUni[0].Name, S(u"Авария"));
    EXPECT_EQ(ru.MessPult.Items[0].Text, S(u"Перегрев"));
    EXPECT_EQ(ru.FiltrName[0], S(u"Все"));
    EXPECT_EQ(ru.SlowSostName[0], S(u"Готов"));
    EXPECT_EQ(ru.MapeRegName[0], S(u"Регистры"));
    EXPECT_EQ(ru.TrShutText[0], S(u"Проверьте питание"));
    EXPECT_EQ(ru.DopInf, DopInfDefault());
    // Its own unit for the source copy; row 0's (untranslated) for the text.
    EXPECT_EQ(ru.HeadTabSrc.Items[0].Heading, S(u"Частота,Гц"));
    EXPECT_EQ(ru.HeadTab.Items[0].Heading, S(u"Частота,"));
    const TListLang& ruSaved = t.ListLangSaved[3];
    EXPECT_EQ(ruSaved.PrmUni[0].FullName, S(u"Частота"));
    // The Russian snapshot keeps an empty translated heading and the console's full source
    // heading.
    EXPECT_EQ(ruSaved.HeadTab.Items[0], (THeadTableLUni{QStringLiteral("F"), QString(), S(u"Частота")}));
    EXPECT_EQ(ruSaved.HeadTabSrc.Items[0], (THeadTableLUni{QStringLiteral("F"), S(u"Частота, ед"), S(u"Частота")}));
    // Russian's layout is loaded last, although the user already has it installed.
    EXPECT_EQ(keyboardLayouts().LoadedLayouts.back(), 0x04190419u);
}

TEST_F(LangChoiceTest, AFailingStepShowsItsMarker) {
    threeLanguages();
    // More column heads than a language record can count.
    consoleTables().HeadTable.resize(256);
    std::vector<TLangPageHead> chosen = projectHeads();
    ASSERT_TRUE(AddChosenLang(chosen, catalogue, line(u"Польский (Польша)")));
    EXPECT_FALSE(ApplyLangChoice(chosen, catalogue));
    // The failure shows a single message with the text "802", and the busy flag is back to 0
    // afterwards.
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral("802")});
    EXPECT_EQ(langTables().LangSaveBusy, 0);
}

TEST_F(LangChoiceTest, NewLangFileOffersAnExistingFileOfANewLanguage) {
    threeLanguages();
    // German was saved before with its translation.
    SaveLangFile(langFilePath(QStringLiteral("DEU")), 1);
    const QString path = langFilePath(QStringLiteral("DEU"));
    const QString question = S(u"Файл ") + path + S(u" уже существует! Подхватить данные?");
    // No is answered first and Yes second; the Yes pass still finds "Frequenz", so a No answer
    // left the file's translation readable.
    for (const int answer : {id::No, id::Yes}) {
        SCOPED_TRACE(answer);
        // German is removed and chosen again: it comes back empty.
        std::vector<TLangPageHead> chosen = projectHeads();
        int at = 0;
        while (chosen[std::size_t(at)].Abbrev != QStringLiteral("DEU")) ++at;
        const TLangPageHead de = chosen[std::size_t(at)];
        // Removing German and applying, then adding the same head back, drops its translation, so
        // the re-added record at position 2 starts empty.
        RemoveChosenLang(chosen, at);
        ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
        chosen.push_back(de);
        ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
        ASSERT_EQ(langTables().ListLang[2].PrmUni[0].FullName, QString());
        // The editor showed English and French before the choice.
        langTables().LangNamesExcluded = {chosen[0].NameLang, chosen[1].NameLang};
        ui.dialogs.clear();
        ui.dialogs.queue(answer);
        NewLangFile();
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_EQ(ui.dialogs.records()[0].text, question);
        EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
        EXPECT_EQ(ui.dialogs.records()[0].flags, mb::YesNo | mb::IconQuestion);
        // Only Yes brings the file's translation back; with either answer the source name stays
        // the project's.
        EXPECT_EQ(langTables().ListLang[2].PrmUni[0].FullName,
                  answer == id::Yes ? QStringLiteral("Frequenz") : QString());
        EXPECT_EQ(langTables().ListLang[2].PrmNameSrc[0], S(u"Частота"));
    }
}

// German re-added over its file cut short: "Да" takes nothing (the read
// refuses it, and says it stays), and a save then writes nothing over it.
TEST_F(LangChoiceTest, ALanguageAddedAgainOverADamagedFileNeverWritesOverIt) {
    threeLanguages();
    const QString path = langFilePath(QStringLiteral("DEU"));
    SaveLangFile(path, 1);
    QByteArray cut = readAll(path);
    // The file must be long enough that half of it is really cut short.
    ASSERT_GT(cut.size(), 40);
    cut.truncate(cut.size() / 2);
    writeAll(path, cut);
    std::vector<TLangPageHead> chosen = projectHeads();
    int at = 0;
    while (chosen[std::size_t(at)].Abbrev != QStringLiteral("DEU")) ++at;
    const TLangPageHead de = chosen[std::size_t(at)];
    RemoveChosenLang(chosen, at);
    ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
    chosen.push_back(de);
    ASSERT_TRUE(ApplyLangChoice(chosen, catalogue));
    langTables().LangNamesExcluded = {chosen[0].NameLang, chosen[1].NameLang};
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    NewLangFile();
    // After Yes, the last message shown says the damaged file will not be overwritten.
    ASSERT_GE(ui.dialogs.records().size(), 2u);
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(S(u"не будет перезаписан"))) << ui.dialogs.records().back().text.toStdString();
    ui.dialogs.clear();
    // The save fails and the file keeps the truncated bytes exactly, while a message names its
    // path with native separators.
    EXPECT_FALSE(SaveLanguages());
    EXPECT_EQ(readAll(path), cut);
    EXPECT_TRUE(ui.dialogs.texts().join(u'\n').contains(QDir::toNativeSeparators(path))) << ui.dialogs.texts().join(u'\n').toStdString();
}

}  // namespace
}  // namespace movra::test
