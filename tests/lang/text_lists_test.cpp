// Parameter text lists.
#include "lang/lang_build_steps.h"
#include "lang/lang_data.h"
#include "lang/text_lists.h"
#include "lang_fixture.h"

namespace movra::test {
namespace {

class TextListsTest : public LangTest {};

TEST_F(TextListsTest, ListsByNameInOrderOfFirstAppearance) {
    std::vector<TParam> prm = {
        listParam(QStringLiteral("p0"), QStringLiteral("Mode"), {S(u"Стоп"), S(u"Пуск")}, 2, 5),
        listParam(QStringLiteral("p1"), QStringLiteral("Dir"), {QStringLiteral("L")}),
        listParam(QStringLiteral("p2"), QStringLiteral("Mode"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}),
        listParam(QStringLiteral("p3"), QStringLiteral("mode"), {QStringLiteral("m")}, 3, 1),  // another list: case counts
        listParam(QStringLiteral("p4"), QStringLiteral("Empty"), {}),                          // no texts: no list
    };
    prm.push_back(makeParam(QStringLiteral("p5"), {}, 1, 9));  // not a list parameter
    prm.back().TextNet = QStringLiteral("Other");
    prm.back().Texts = {QStringLiteral("t")};

    TListText t;
    BuildListTextFromStr(false, S(u"Русский"), t, prm);
    ASSERT_EQ(t.MListUni.size(), 3u);
    EXPECT_EQ(t.MListUni[0].Name, QStringLiteral("Mode"));
    EXPECT_EQ(t.MListUni[1].Name, QStringLiteral("Dir"));
    EXPECT_EQ(t.MListUni[2].Name, QStringLiteral("mode"));
    // The first parameter of a name gives the texts, the group and the number.
    EXPECT_EQ(t.MListUni[0].TextsSrc, (std::vector<QString>{S(u"Стоп"), S(u"Пуск")}));
    EXPECT_EQ(t.MListUni[0].Texts, t.MListUni[0].TextsSrc);
    EXPECT_EQ(t.MListUni[0].Gr, 2);
    EXPECT_EQ(t.MListUni[0].InGr, 5);
    EXPECT_EQ(t.MListUni[2].Gr, 3);

    // Another language: the translated texts are empty unless everything is copied.
    TListText en;
    BuildListTextFromStr(false, QStringLiteral("English"), en, prm);
    EXPECT_EQ(en.MListUni[0].Texts, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(en.MListUni[0].TextsSrc.size(), 2u);
    BuildListTextFromStr(true, QStringLiteral("English"), en, prm);
    EXPECT_EQ(en.MListUni[0].Texts[1], S(u"Пуск"));

    TListText none;
    BuildListText({makeParam(QStringLiteral("a"), {}, 1, 1)}, none);
    EXPECT_TRUE(none.MListUni.empty());
}

TEST_F(TextListsTest, ResetEmptiesEverythingButKeepsNothingLoaded) {
    langTables().ListLang.resize(2);
    langTables().ListLangSaved.resize(1);
    langTables().LangCount = 2;
    langTables().LangNamesExcluded = {QStringLiteral("x")};
    langTables().ListText.MListUni.resize(3);
    ResetLangData();
    EXPECT_TRUE(langTables().ListLang.empty());
    EXPECT_TRUE(langTables().ListLangSaved.empty());
    EXPECT_EQ(langTables().LangCount, 0);
    EXPECT_TRUE(langTables().LangNamesExcluded.isEmpty());
    EXPECT_TRUE(langTables().ListText.MListUni.empty());
}

// The console finds a message by its code: a code given twice is named with
// both workbook rows (messages stand from row 3) and both texts.
TEST_F(TextListsTest, AMessageCodeGivenTwiceIsNamedWithBothRows) {
    TMasMessPult& mp = langTables().MasMessPult;
    mp = {1, 4, {{1, S(u"Пуск")}, {2, S(u"Стоп")}, {3, S(u"Авария")}, {2, S(u"Стоп2")}}};
    EXPECT_EQ(MessageCodeFaults(QStringLiteral("pMessagePult.xls")),
              QStringList{S(u"Файл pMessagePult.xls: код сообщения 2 в строках 4 и 6 (\"Стоп\" и \"Стоп2\")")});
    mp.Items[3].Code = 4;
    EXPECT_TRUE(MessageCodeFaults(QStringLiteral("pMessagePult.xls")).isEmpty());
    mp = {};
}

}  // namespace
}  // namespace movra::test
