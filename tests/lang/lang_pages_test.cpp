// The page table of the language editor: which cells are marked as changed,
// which take an edit, and the list-key copy of the text-list page.
#include <cstring>

#include "lang/lang_pages.h"
#include "lang_editor_fixture.h"

namespace movra::test {
namespace {

class LangPagesTest : public LangEditorTest {
protected:
    const LangPage& page(const char* grid) {
        const LangPage* p = langPage(QString::fromLatin1(grid));
        EXPECT_NE(p, nullptr) << grid;
        return *p;
    }
};

TEST_F(LangPagesTest, MarksFollowEditsAndSourceChanges) {
    struct Case {
        const char* grid;
        int item, list;
    } cases[] = {{"strngrdLangNamePar", 1, -1}, {"strngrdLangGrp", 0, -1},      {"strngrdLangEdIzm", 1, -1},
                 {"strngrdLangDopInf", 5, -1},  {"strngrdLangTextEdit", 1, 0}, {"strngrdLangSlowCU", 0, -1},
                 {"strngrdLangMapeReg", 0, -1}, {"strngrdLangTrShut", 0, -1}};
    for (const Case& c : cases) {
        const LangPage& p = page(c.grid);
        const QString saved = langCellText(p, 1, c.item, c.list);
        EXPECT_FALSE(langCellMarked(p, 1, c.item, c.list)) << c.grid;
        ASSERT_TRUE(writeLangCell(p, 1, c.item, c.list, S(u"Ξένο κείμενο"))) << c.grid;
        EXPECT_TRUE(langCellMarked(p, 1, c.item, c.list)) << c.grid;
        EXPECT_FALSE(langCellMarked(p, 0, c.item, c.list)) << c.grid << ": the other language";
        ASSERT_TRUE(writeLangCell(p, 1, c.item, c.list, saved)) << c.grid;
        EXPECT_FALSE(langCellMarked(p, 1, c.item, c.list)) << c.grid << ": the saved text typed back";
    }
}

TEST_F(LangPagesTest, ChangedSourceMarksEveryLanguage) {
    model().TblParam[1].FullName = S(u"Режим работы");
    model().TblGroup[0].Name = S(u"Мотор");
    for (const char* grid : {"strngrdLangNamePar", "strngrdLangGrp"}) {
        const int item = QString::fromLatin1(grid).endsWith(QLatin1String("Par")) ? 1 : 0;
        for (int lang : {0, 1}) EXPECT_TRUE(langCellMarked(page(grid), lang, item)) << grid << lang;
    }
}

TEST_F(LangPagesTest, TroubleshootingWithoutTextsIsMarked) {
    work().TrShutText.clear();
    EXPECT_TRUE(langCellMarked(page("strngrdLangTrShut"), 1, 0));
    EXPECT_FALSE(langCellMarked(page("strngrdLangTrShut"), 0, 0));
}

TEST_F(LangPagesTest, EditableCells) {
    const LangPage& name = page("strngrdLangNamePar");
    EXPECT_FALSE(langCellEditable(name, 1, 0)) << "format 0";
    EXPECT_TRUE(langCellEditable(name, 1, 1));
    EXPECT_FALSE(langCellEditable(name, 1, 2)) << "no such item";
    EXPECT_FALSE(langCellEditable(name, 2, 1)) << "no such language";
    EXPECT_FALSE(langCellEditable(page("strngrdLangHelpPar"), 1, 0)) << "format 0";
    EXPECT_TRUE(langCellEditable(page("strngrdLangEdIzm"), 1, 1));
    work().CountPrm = 0;
    EXPECT_FALSE(langCellEditable(page("strngrdLangEdIzm"), 1, 1)) << "language not built";
    EXPECT_EQ(page("strngrdLangText").slot, nullptr);
}

TEST_F(LangPagesTest, ListKeyCopyKeepsWideText) {
    // Two lists reached through one key: a parameter named like a list leads
    // to the key, every list named after the key takes the value.
    TParam keyed = listParam(QStringLiteral("K"), QStringLiteral("ModeNet"), {S(u"Стоп"), S(u"Пуск")});
    keyed.FullName = QStringLiteral("ModeNet");
    model().TblParam.push_back(keyed);
    EXPECT_EQ(FindTextListKey(QStringLiteral("ModeNet")), QStringLiteral("ModeNet"));
    EXPECT_EQ(FindTextListKey(QStringLiteral("Absent")), QString());
    TTextUni second = work().ListTextUni.MListUni[0];
    work().ListTextUni.MListUni.push_back(second);
    TTextUni shortList = second;
    shortList.Texts.resize(1);
    work().ListTextUni.MListUni.push_back(shortList);
    for (const char16_t* value : {u"Εκκίνηση", u"启动"}) {
        const QString v = QString::fromUtf16(value);
        PropagateTextListValue(1, QStringLiteral("ModeNet"), v, 1);
        EXPECT_EQ(work().ListTextUni.MListUni[0].Texts[1], v);
        EXPECT_EQ(work().ListTextUni.MListUni[1].Texts[1], v);
        EXPECT_EQ(work().ListTextUni.MListUni[2].Texts.size(), 1u) << "a list without that value is left alone";
        EXPECT_NE(langTables().ListLang[0].ListTextUni.MListUni[0].Texts[1], v) << "other languages untouched";
    }
    // The write of the values grid makes the copy itself.
    ASSERT_TRUE(writeLangCell(page("strngrdLangTextEdit"), 1, 0, 0, S(u"停止")));
    EXPECT_EQ(work().ListTextUni.MListUni[1].Texts[0], S(u"停止"));
}

TEST(HoldBackOverLimitTest, InsertedCharactersBeyondTheLimitAreHeldBack) {
    const struct {
        const char* before;
        const char* after;
        int cursor;
        int limit;
        const char* kept;
        int keptCursor;
    } cases[] = {
        {"", "xxxxxxxx", 8, 4, "xxxx", 4},            // pasted into an empty box
        {"abcd", "ab0123cd", 6, 6, "ab01cd", 4},       // into the middle: its end goes
        {"abcd", "abcd0123", 8, 6, "abcd01", 6},       // at the end
        {"abcdef", "a0123456f", 8, 6, "a0123f", 5},   // a selection replaced by a longer text
        {"abcd", "abcd", 4, 2, "abcd", 4},             // no edit: a longer stored text stays
        {"abcdefgh", "abcdefghXY", 10, 4, "abcdefgh", 8},  // already too long: it does not grow
        {"abcdefgh", "abXYh", 4, 4, "abXYh", 4},       // already too long: shortening is taken
        {"ab", "abcd", 4, 0, "abcd", 4},               // no limit
        {"aaaa", "aaaaaa", 6, 5, "aaaaa", 5},          // repeated letters
    };
    for (const auto& c : cases) {
        QString after = QString::fromUtf8(c.after);
        int cursor = c.cursor;
        const int held = HoldBackOverLimit(QString::fromUtf8(c.before), after, cursor, c.limit);
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        EXPECT_EQ(after, QString::fromUtf8(c.kept));
        EXPECT_EQ(cursor, c.keptCursor);
        EXPECT_EQ(held, int(qsizetype(std::strlen(c.after)) - qsizetype(std::strlen(c.kept))));
    }
}

}  // namespace
}  // namespace movra::test
