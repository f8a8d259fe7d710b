// Text comparison, the change marks of the language editor and the look-ups.
#include "lang/lang_lookups.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

// Trailing blanks, tabs, CR and LF are ignored, while leading blanks and letter case count. A null
// string equals an all-blank one.
TEST(SameTrimmedWideText, Cases) {
    struct Case {
        QString a, b;
        bool same;
    } cases[] = {
        {QString(), QStringLiteral("   "), true},
        {QStringLiteral("a"), QString(), false},
        {QStringLiteral("ab"), QStringLiteral("ab "), true},
        {QStringLiteral("ab  "), QStringLiteral("ab"), true},
        {QStringLiteral(" ab"), QStringLiteral("ab "), false},
        // The first that-many characters, leading blanks included.
        {QStringLiteral(" a"), QStringLiteral(" b"), true},
        {QStringLiteral("ab"), QStringLiteral("AB"), false},
        {QStringLiteral("ab\t\r\n"), QStringLiteral("ab"), true},
        {S(u"Ωμέγα"), S(u"Ωμέγα "), true},
        {S(u"Ωμέγα"), S(u"Ωμέγb"), false},
    };
    // The key must split texts exactly as the comparison does: equal keys for each pair that
    // compares the same, different keys otherwise.
    for (const Case& c : cases) {
        EXPECT_EQ(SameTrimmedWideText(c.a, c.b), c.same) << c.a.toStdString() << "|" << c.b.toStdString();
        EXPECT_EQ(SameTrimmedWideTextKey(c.a) == SameTrimmedWideTextKey(c.b), c.same)
            << c.a.toStdString() << "|" << c.b.toStdString();
    }
}

// Only ListLangSaved gets the English record here, so each IsSaved* check compares against it
// rather than against a live row.
class LangLookupsTest : public LangTest {
protected:
    // The base SetUp resets the session first; without that, records from an earlier test would
    // remain in ListLangSaved.
    void SetUp() override {
        LangTest::SetUp();
        TListLang en;
        en.PageHead.NameLang = QStringLiteral("English");
        en.EdIzmText = {QStringLiteral("A"), QStringLiteral("V")};
        en.CountEdIzm = 2;
        // Item 0 holds the text "Start", which IsSavedMessPult at index 0 checks later.
        en.MessPult = {0, 1, {{7, QStringLiteral("Start")}}};
        // One row; its second text, "Current, A", is what IsSavedHeadTab compares at index 0.
        en.HeadTab = {1, {{QStringLiteral("I"), QStringLiteral("Current, A"), QStringLiteral("Current")}}};
        en.PrmUni.resize(1);
        en.PrmUni[0].FullName = S(u"Ωmega speed");  // outside the 8-bit code page
        en.PrmUni[0].OFSHLP = QStringLiteral("help");
        // Source texts sit apart from the translated ones, so the *Src checks look in these
        // arrays.
        en.PrmNameSrc = {S(u"Скорость")};
        en.PrmHelpSrc = {S(u"Справка")};
        en.ListTextUni.MListUni = {{QStringLiteral("Mode"), {QStringLiteral("Off")}, {S(u"Выкл")}, 0, 0}};
        en.GrpUni.resize(1);
        en.GrpUni[0].Name = QStringLiteral("Drive");
        en.GrpNameSrc = {S(u"Привод")};
        // Only slot 3 is filled; IsSavedDopInf is asked about index 3.
        en.DopInf[3] = QStringLiteral("Min");
        en.CountFiltr = 1;
        en.FiltrName = {QStringLiteral("Alarms")};
        langTables().ListLangSaved = {en};
    }
};

// true means the text matches the saved record (the cell is unmarked). Any index past a saved
// array gives false, and a trailing blank difference, as in "V " or the help source, still
// matches.
TEST_F(LangLookupsTest, ChangeMarksCompareWithTheSavedRecordOfThatLanguage) {
    const QString en = QStringLiteral("English");
    struct Case {
        const char* what;
        bool got, want;
    } cases[] = {
        {"lang", IsSavedLang(en), true},
        {"lang other", IsSavedLang(QStringLiteral("Deutsch")), false},
        {"unit same", IsSavedEdIzm(en, 1, QStringLiteral("V ")), true},
        {"unit changed", IsSavedEdIzm(en, 1, QStringLiteral("kV")), false},
        {"unit index outside", IsSavedEdIzm(en, 5, QString()), false},
        {"message", IsSavedMessPult(en, 0, QStringLiteral("Start")), true},
        {"head", IsSavedHeadTab(en, 0, QStringLiteral("Current, A")), true},
        {"head outside", IsSavedHeadTab(en, 1, QString()), false},
        {"name wide", IsSavedNamePar(en, 0, S(u"Ωmega speed")), true},
        {"name src", IsSavedNameParSrc(en, 0, S(u"Скорость")), true},
        {"help", IsSavedHelpPar(en, 0, QStringLiteral("help")), true},
        {"help src", IsSavedHelpParSrc(en, 0, S(u"Справка ")), true},
        {"list value", IsSavedText(en, 0, 0, QStringLiteral("Off")), true},
        {"list value src", IsSavedTextSrc(en, 0, 0, S(u"Выкл")), true},
        {"list outside", IsSavedText(en, 1, 0, QStringLiteral("Off")), false},
        {"group", IsSavedGrp(en, 0, QStringLiteral("Drive")), true},
        {"group src", IsSavedGrpSrc(en, 0, S(u"Привод")), true},
        {"group help, none saved", IsSavedHelpGrp(en, 0, QStringLiteral("x")), false},
        {"journal, none saved", IsSavedNameJrn(en, 0, QString()), false},
        {"fixed text", IsSavedDopInf(en, 3, QStringLiteral("Min")), true},
        {"filter", IsSavedFilter(en, 0, QStringLiteral("Alarms")), true},
        {"filter changed", IsSavedFilter(en, 0, QStringLiteral("Alarm")), false},
        // Members for source cells: every other language is unmarked.
        {"fixed text src, other language", IsSavedDopInfSrc(en, 3, QStringLiteral("zzz")), true},
        {"status src, other language", IsSavedSlowCUSrc(en, 0, QStringLiteral("zzz")), true},
        {"map src, other language", IsSavedMapeRegSrc(en, 0, QStringLiteral("zzz")), true},
        {"troubleshooting src, other language", IsSavedTrShutSrc(en, 0, QStringLiteral("zzz")), true},
    };
    // Each call has already run while the array was built, so the loop only compares the stored
    // results.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// With no saved record, the ordinary checks give false. The source-cell checks give true for any
// language other than Русский, and false for Русский itself.
TEST_F(LangLookupsTest, LanguageWithoutSavedRecordIsMarkedEverywhere) {
    const QString ru = S(u"Русский");
    const QString de = QStringLiteral("Deutsch");
    EXPECT_FALSE(IsSavedEdIzm(de, 0, QStringLiteral("A")));
    EXPECT_FALSE(IsSavedNamePar(de, 0, QString()));
    EXPECT_FALSE(IsSavedDopInf(de, 0, QString()));
    // Deutsch is not the source language, so its source cells are never marked, saved record or
    // not.
    EXPECT_TRUE(IsSavedDopInfSrc(de, 0, QString()));
    EXPECT_FALSE(IsSavedDopInfSrc(ru, 0, QString()));
    EXPECT_FALSE(IsSavedSlowCUSrc(ru, 0, QString()));
    EXPECT_FALSE(IsSavedMapeRegSrc(ru, 0, QString()));
    EXPECT_FALSE(IsSavedTrShutSrc(ru, 0, QString()));
    // With the saved table empty, even English has nothing to match, and its cells come out
    // marked.
    langTables().ListLangSaved.clear();
    EXPECT_FALSE(IsSavedEdIzm(QStringLiteral("English"), 0, QStringLiteral("A")));
}

// The search takes the first index whose source text matches and whose IDGR equals the given
// group; on failure pos is set to -1.
TEST_F(LangLookupsTest, FindPrmBySourceTextNeedsTheSameGroup) {
    TListLang r;
    r.CountPrm = 3;
    r.PrmUni.resize(3);
    r.PrmUni[0].IDGR = 1;
    r.PrmUni[1].IDGR = 2;
    r.PrmUni[2].IDGR = 2;
    r.PrmNameSrc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")};
    r.PrmHelpSrc = {QStringLiteral("h"), QStringLiteral("h"), QStringLiteral("x")};
    int pos = 99;
    // Indexes 1 and 2 both hold "b" in group 2; the first, 1, is returned.
    EXPECT_TRUE(FindPrmByNameSrc(r, 2, QStringLiteral("b"), pos));
    EXPECT_EQ(pos, 1);
    // Only index 0 is in group 1, and it holds "a", so pos becomes -1 rather than keeping its old
    // value.
    EXPECT_FALSE(FindPrmByNameSrc(r, 1, QStringLiteral("b"), pos));
    EXPECT_EQ(pos, -1);
    // Index 0 also holds "h" but lies in group 1, so the match is index 1.
    EXPECT_TRUE(FindPrmByHelpSrc(r, 2, QStringLiteral("h"), pos));
    EXPECT_EQ(pos, 1);
}

// Matching is case-sensitive, and a duplicate name gives the first index: "IA" sits at 1 and 2 and
// the result is 1.
TEST_F(LangLookupsTest, FindParamByNameIsExact) {
    model().TblParam = {makeParam(QStringLiteral("Ia"), {}, 1, 0), makeParam(QStringLiteral("IA"), {}, 1, 1),
                        makeParam(QStringLiteral("IA"), {}, 1, 2)};
    // "Ia" at index 0 differs in case and is passed over.
    EXPECT_EQ(FindParamByName(QStringLiteral("IA")), 1);
    EXPECT_EQ(FindParamByName(QStringLiteral("ia")), -1);
}

// Arguments are the heading, a TblParam index and a ListLang row. The text after the last comma is
// dropped together with the blanks before it, and that row's text for the parameter's unit is
// appended.
TEST_F(LangLookupsTest, HeadingWithUnitTakesTheRowsUnit) {
    model().TblEdIzm = {{QStringLiteral("NONE"), S(u"Нет")}, {QStringLiteral("A"), S(u"А")}};
    model().TblParam = {makeParam(QStringLiteral("I"), {}, 1, 0, {}, 1), makeParam(QStringLiteral("N"), {}, 1, 1, {}, 0)};
    TListLang ru, en;
    ru.CountEdIzm = en.CountEdIzm = 2;
    ru.EdIzmText = {S(u"Нет"), S(u"А")};
    en.EdIzmText = {QStringLiteral("none"), QStringLiteral("Amp")};
    langTables().ListLang = {ru, en};
    // The unit text comes from row 1 (en), EdIzmText[1] = "Amp", not from the heading's own "А".
    EXPECT_EQ(HeadingWithUnit(S(u"Ток, А"), 0, 1), S(u"Ток,Amp"));
    // With no comma the whole heading stays, and the unit is appended right after it.
    EXPECT_EQ(HeadingWithUnit(S(u"Ток"), 0, 1), S(u"ТокAmp"));
    EXPECT_EQ(HeadingWithUnit(S(u"Ток,"), 0, 0), S(u"Ток,А"));   // a comma at the end stays in the head
    EXPECT_EQ(HeadingWithUnit(S(u"Ток, А"), 0, 7), S(u"Ток,А"));  // row beyond the table: row 0
    EXPECT_EQ(HeadingWithUnit(S(u"Скорость"), 1, 1), S(u"Скорость"));  // unit index 0
    // The tail after the comma is still cut, but with no parameter 5 nothing is appended.
    EXPECT_EQ(HeadingWithUnit(S(u"Скорость, x"), 5, 1), S(u"Скорость,"));  // no such parameter
}

}  // namespace
}  // namespace movra::test
