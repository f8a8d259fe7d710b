// The status words of the console software and their page: the defaults, the
// word and decoding tables, adding, editing, deleting, the in-place mask
// edit, "Обновить", the validity check and what Apply writes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include "console/console_editor_state.h"
#include "console/console_slow_sost.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "lang/lang_tables.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

TStructSlowSost word(int id, int group, int number, const char* name, int rows) {
    TStructSlowSost w;
    w.ID = std::uint16_t(id);
    w.IDGr = group;
    w.IDPrm = number;
    w.compInst = QString::fromLatin1(name);
    w.CountRash = rows;
    for (int j = 0; j < rows; ++j) {
        w.CombByte.push_back(std::uint16_t(1u << j));
        w.CombNamSost0.push_back(QStringLiteral("%1 off %2").arg(w.compInst).arg(j));
        w.CombNamSost1.push_back(QStringLiteral("%1 on %2").arg(w.compInst).arg(j));
    }
    return w;
}

std::vector<TStructSlowSost>& list() { return consoleTables().SlowSostSU; }

class SlowSostTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        langTables().reset();
        model().TblParam = {tableParam("Stat1", u"Слово состояния 1", 101, 1, 21),
                            tableParam("Stat2", u"Слово состояния 2", 102, 90, 40),
                            tableParam("Fout", u"Выходная частота", 201, 2, 3)};
    }
    // The languages are shared by every test of the program.
    void TearDown() override { langTables().reset(); }
    // The page as the editor fills it at show.
    void fill() {
        page.InitGridsSlowSost();
        page.RefrSlowSostSU();
        page.RefrMaskGrid(page.sostGrid().row() - 1);
    }
    void select(int row) {
        page.selectSostRow(row);
        page.StrGrid_SostClick();
    }

    ScopedUi ui;
    ConsoleFillingFlags locks;
    ConsoleSlowSostPage page{locks};
};

const char16_t* const kDefault0[9][2] = {
    {u"-", u"Текущая авария - первопричина останова"},
    {u"Нет готовности СУ", u"Готовность СУ"},
    {u"Нет заряда (Ud)", u"Заряд (Ud)"},
    {u"Останов", u"Работа"},
    {u"Нет аварии", u"Авария"},
    {u"-", u"измерение параметров "},
    {u"-", u"Динамическое торможение"},
    {u"Направление вращения прямое", u"Направление вращения обратное"},
    {u"Нет подхвата", u"Подхват"},
};

TEST_F(SlowSostTest, DefaultWordsReplaceALongerListAndTakeTheirDecoding) {
    for (int i = 0; i < 5; ++i) list().push_back(word(0, 3, i, "W", 2));
    fill();
    page.ButtonSDefClick();
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(std::tuple(list()[0].IDGr, list()[0].IDPrm, list()[0].CountRash, list()[0].compInst),
              std::tuple(1, 21, 0, QStringLiteral("Stat1")));
    EXPECT_EQ(std::tuple(list()[1].IDGr, list()[1].IDPrm, list()[1].CountRash, list()[1].compInst),
              std::tuple(90, 40, 0, QStringLiteral("Stat2")));
    EXPECT_TRUE(list()[1].CombByte.empty());
    EXPECT_EQ(page.sostGrid().rowCount(), 3);
    EXPECT_EQ(page.sostGrid().cell(2, 5), QStringLiteral(u"Слово состояния 2"));

    // Row 1 selected: word 0 takes its nine rows; the table shows them.
    page.Button29Click();
    const TStructSlowSost& w = list()[0];
    ASSERT_EQ(w.CountRash, 9);
    const std::vector<std::uint16_t> masks{0x00FF, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000, 0x4000, 0x8000};
    EXPECT_EQ(w.CombByte, masks);
    for (int j = 0; j < 9; ++j) {
        EXPECT_EQ(w.CombNamSost0[std::size_t(j)], QString::fromUtf16(kDefault0[j][0])) << j;
        EXPECT_EQ(w.CombNamSost1[std::size_t(j)], QString::fromUtf16(kDefault0[j][1])) << j;
    }
    EXPECT_EQ(page.maskGrid().rowCount(), 10);
    EXPECT_EQ(page.maskGrid().cell(1, 1), QStringLiteral("00FF"));
    EXPECT_EQ(page.maskGrid().cell(9, 1), QStringLiteral("8000"));
    EXPECT_EQ(page.maskCaption(), QStringLiteral(u"Настройки масок Слово состояния 1"));

    // Row 2: word 1's own nine rows, the blank of "Не готов " kept.
    select(2);
    page.Button29Click();
    ASSERT_EQ(list()[1].CountRash, 9);
    EXPECT_EQ(list()[1].CombNamSost0[5], QStringLiteral(u"Не готов "));
    EXPECT_EQ(list()[1].CombNamSost1[8], QStringLiteral(u"Работа"));
    EXPECT_EQ(list()[0].CountRash, 9);  // word 0 as it was
    EXPECT_EQ(consoleTables().NameSlowSostSU.size(), 18u);
}

TEST_F(SlowSostTest, DefaultDecodingWaitsForANameWithBaseIds) {
    model().ProjectNastr.YesBaseID = 1;
    fill();
    page.ButtonSDefClick();
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[0].ID, 0);
    EXPECT_TRUE(list()[0].compInst.isEmpty());
    page.Button29Click();
    EXPECT_NE(list()[0].CountRash, 9);
    EXPECT_TRUE(std::find(list()[0].CombByte.begin(), list()[0].CombByte.end(), 0x00FF) == list()[0].CombByte.end());
}

TEST_F(SlowSostTest, MaskColumnTakesHexDigitsAndCapsAtFFFF) {
    list() = {word(0, 1, 21, "Stat1", 2)};
    fill();
    for (char16_t c : u"0123456789ABCDEFabcdef") {
        if (c) EXPECT_TRUE(page.StrGrid_RashSostKeyPress(1, QChar(c))) << char(c);
    }
    for (char16_t c : u"Gg -xZ$") {
        if (c) EXPECT_FALSE(page.StrGrid_RashSostKeyPress(1, QChar(c))) << char(c);
    }
    EXPECT_TRUE(page.StrGrid_RashSostKeyPress(2, QChar(u'G')));
    EXPECT_TRUE(page.StrGrid_RashSostKeyPress(3, QChar(u' ')));

    struct Case {
        const char* typed;
        const char* cell;
        std::uint16_t mask;
    };
    for (const Case& c : {Case{"1FFFF", "FFFF", 0xFFFF}, Case{"ab", "ab", 0x00AB}, Case{"FFFFFFFFFF", "FFFF", 0xFFFF},
                          Case{"", "", 0}}) {
        page.maskGrid().setRow(2);
        page.StrGrid_RashSostSetEditText(2, 1, QString::fromLatin1(c.typed));
        EXPECT_EQ(page.maskGrid().cell(2, 1), QString::fromLatin1(c.cell)) << c.typed;
        EXPECT_EQ(list()[0].CombByte[1], c.mask) << c.typed;
        EXPECT_EQ(list()[0].CombNamSost1[1], QStringLiteral("Stat1 on 1")) << c.typed;
    }
    // A state text edited in place reaches the word and its state name.
    page.StrGrid_RashSostSetEditText(1, 3, QStringLiteral(u"Авария"));
    EXPECT_EQ(list()[0].CombNamSost1[0], QStringLiteral(u"Авария"));
    EXPECT_EQ(consoleTables().NameSlowSostSU[0], QStringLiteral(u"Stat1 off 0  /  Авария"));
}

TEST_F(SlowSostTest, DecodingRowsAddedAndDeleted) {
    list() = {word(0, 1, 21, "A", 3), word(0, 90, 40, "B", 0)};
    fill();
    // The second of three rows goes.
    page.maskGrid().setRow(2);
    page.Button32Click();
    ASSERT_EQ(list()[0].CountRash, 2);
    EXPECT_EQ(list()[0].CombNamSost0, (std::vector<QString>{QStringLiteral("A off 0"), QStringLiteral("A off 2")}));
    EXPECT_EQ(list()[0].CombByte, (std::vector<std::uint16_t>{1, 4}));
    EXPECT_EQ(page.maskGrid().rowCount(), 3);
    EXPECT_EQ(page.maskGrid().cell(2, 1), QStringLiteral("0004"));

    // A word without rows shows one empty row; that row is none of its
    // rows, so adding gives it one.
    select(2);
    EXPECT_EQ(page.maskGrid().rowCount(), 2);
    page.Button31Click();
    EXPECT_EQ(list()[1].CountRash, 1);
    EXPECT_EQ(list()[1].CombByte, (std::vector<std::uint16_t>{0}));
    EXPECT_EQ(page.maskGrid().rowCount(), 2);
    EXPECT_EQ(page.maskGrid().cell(1, 1), QStringLiteral("0000"));
    page.Button31Click();
    EXPECT_EQ(list()[1].CountRash, 2);
    EXPECT_EQ(page.maskGrid().rowCount(), 3);
    EXPECT_EQ(list()[0].CountRash, 2);
}

TEST_F(SlowSostTest, WordsAddedEditedAndDeletedKeepTheirDecoding) {
    fill();
    // Entering the page with an empty list leaves it empty.
    page.SubPageEntered();
    EXPECT_TRUE(list().empty());

    // The first add takes the empty row; the next ones append.
    page.groupSpin().setValue(1);
    page.numberSpin().setValue(21);
    page.ButtonSaddClick();
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].compInst, QStringLiteral("Stat1"));
    EXPECT_EQ(list()[0].ID, 101);
    page.ButtonSaddClick();  // the same pair again
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Параметр уже выбран!")});
    EXPECT_EQ(list().size(), 1u);
    for (auto [g, n] : {std::pair{90, 40}, std::pair{2, 3}}) {
        page.groupSpin().setValue(g);
        page.numberSpin().setValue(n);
        page.ButtonSaddClick();
    }
    ASSERT_EQ(list().size(), 3u);
    EXPECT_EQ(page.sostGrid().row(), 3);
    EXPECT_EQ(page.sostGrid().cell(3, 4), QStringLiteral("Fout"));

    // Rows for every word, then a sub-page change: the rows stay.
    for (int r = 1; r <= 3; ++r) {
        select(r);
        for (int k = 0; k <= r; ++k) page.Button31Click();
        page.StrGrid_RashSostSetEditText(1, 2, QStringLiteral("w%1").arg(r));
    }
    page.SubPageEntered();
    EXPECT_EQ(std::tuple(list()[0].CountRash, list()[1].CountRash, list()[2].CountRash), std::tuple(2, 3, 4));

    // Editing word 2 to the pair of word 1 is refused; to a free pair it keeps its rows.
    select(2);
    ui.dialogs.clear();
    page.groupSpin().setValue(1);
    page.numberSpin().setValue(21);
    page.ButtonSEditClick();
    EXPECT_EQ(list()[1].IDGr, 90);
    page.groupSpin().setValue(2);
    page.numberSpin().setValue(3);
    page.ButtonSEditClick();  // word 3 has (2, 3)
    EXPECT_EQ(list()[1].IDGr, 90);
    EXPECT_EQ(ui.dialogs.texts(), QStringList(2, QStringLiteral(u"Параметр уже выбран!")));
    EXPECT_EQ(page.groupSpin().value(), 90);  // the row click loads the row again
    list()[2].IDGr = 5;
    page.RefrSlowSostSU();
    // A source language and a translated one, empty until an edit fills them.
    TListLang ru, en;
    ru.PageHead.NameLang = QStringLiteral(u"Русский");
    en.PageHead.NameLang = QStringLiteral("English");
    langTables().ListLang = {ru, en};
    page.groupSpin().setValue(2);
    page.numberSpin().setValue(3);
    page.ButtonSEditClick();
    EXPECT_EQ(std::tuple(list()[1].IDGr, list()[1].IDPrm, list()[1].compInst, list()[1].CountRash),
              std::tuple(2, 3, QStringLiteral("Fout"), 3));
    // One state text per decoding row of every word: 2 + 3 + 4.
    ASSERT_EQ(langTables().ListLang[0].CountSlowSost, 9);
    EXPECT_EQ(langTables().ListLang[0].SlowSostName[2], QStringLiteral("w2  /  "));

    // Deleting the first word: the others keep their rows, the state names follow.
    select(1);
    page.ButtonSDelClick();
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[0].CombNamSost0[0], QStringLiteral("w2"));
    EXPECT_EQ(list()[1].CombNamSost0[0], QStringLiteral("w3"));
    EXPECT_EQ(list()[1].CountRash, 4);
    EXPECT_EQ(consoleTables().NameSlowSostSU.size(), 7u);
    EXPECT_EQ(consoleTables().NameSlowSostSU[0], QStringLiteral("w2  /  "));
    EXPECT_EQ(page.sostGrid().rowCount(), 3);
    // The languages lose the first word's two texts.
    for (const TListLang& l : langTables().ListLang) {
        EXPECT_EQ(l.CountSlowSost, 7);
        ASSERT_EQ(l.SlowSostNameSrc.size(), 7u);
        EXPECT_EQ(l.SlowSostNameSrc[0], QStringLiteral("w2  /  "));
        EXPECT_EQ(l.SlowSostNameSrc[3], QStringLiteral("w3  /  "));
    }
    EXPECT_EQ(langTables().ListLang[0].SlowSostName[0], QStringLiteral("w2  /  "));
    EXPECT_TRUE(langTables().ListLang[1].SlowSostName[0].isEmpty());
}

TEST_F(SlowSostTest, IdModeMessagesAndUpdate) {
    model().ProjectNastr.YesBaseID = 1;
    list() = {word(0, 1, 21, "Old", 1)};
    fill();
    page.ButtonSaddClick();  // ID spin 0
    page.ButtonSEditClick();
    EXPECT_EQ(ui.dialogs.texts(),
              (QStringList{QStringLiteral(u"ID неопределен !!!"), QStringLiteral(u"Выберите ID!")}));
    EXPECT_EQ(list().size(), 1u);

    // "Обновить" on a word whose name finds nothing while its pair finds
    // Stat1: which was meant is the user's choice. The word stays, and says so.
    ui.dialogs.clear();
    select(1);
    EXPECT_EQ(page.ButtonSUbdClick().size(), 1);
    EXPECT_EQ(page.sostGrid().cell(1, 1), QStringLiteral("0"));
    EXPECT_EQ(page.sostGrid().cell(1, 4), QStringLiteral("Old"));
    EXPECT_EQ(list()[0].compInst, QStringLiteral("Old"));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"нет параметра с таким именем")));
    // Named Stat1 with its pair and no ID: the ID is filled in, and the word
    // holds at once what the row shows (what Apply writes).
    list()[0].compInst = QStringLiteral("Stat1");
    fill();
    select(1);
    EXPECT_TRUE(page.ButtonSUbdClick().isEmpty());
    EXPECT_EQ(page.sostGrid().cell(1, 1), QStringLiteral("101"));
    EXPECT_EQ(list()[0].ID, 101);
    EXPECT_EQ(list()[0].compInst, QStringLiteral("Stat1"));
    EXPECT_EQ(list()[0].CountRash, 1);

    page.idSpin().setValue(201);
    EXPECT_EQ(page.fullName(), QStringLiteral(u"Выходная частота"));
    EXPECT_EQ(page.grNum(), QStringLiteral("(2, 3)"));
    page.ButtonSaddClick();
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(std::tuple(list()[1].ID, list()[1].IDGr, list()[1].IDPrm), std::tuple(201, 2, 3));
}

// The empty row an empty list (or a word without decoding rows) shows is no
// entry: entering the page, "Обновить", storing the decoding table and
// deleting the last decoding row make nothing out of it.
TEST_F(SlowSostTest, TheEmptyRowIsNoEntry) {
    for (int ids : {0, 1}) {
        SCOPED_TRACE(ids);
        model().ProjectNastr.YesBaseID = ids;
        list().clear();
        fill();
        page.SubPageEntered();
        page.ButtonSUbdClick();
        page.SubPageEntered();
        page.MaskGridToSlowSost(0);
        page.GridToSlowSostSU();
        EXPECT_TRUE(list().empty());
        EXPECT_TRUE(consoleTables().NameSlowSostSU.empty());
        EXPECT_EQ(page.sostGrid().rowCount(), 2);
    }
    model().ProjectNastr.YesBaseID = 0;
    list() = {word(0, 1, 21, "Stat1", 0)};
    fill();
    select(1);
    page.ButtonSUbdClick();
    page.SubPageEntered();
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list()[0].CountRash, 0);
    // The last decoding row deleted stays deleted.
    page.Button31Click();
    ASSERT_EQ(list()[0].CountRash, 1);
    page.maskGrid().setRow(1);
    page.Button32Click();
    EXPECT_EQ(list()[0].CountRash, 0);
    EXPECT_TRUE(list()[0].CombByte.empty());
    // Typing into the empty row makes it the word's first row.
    page.StrGrid_RashSostSetEditText(1, 2, QStringLiteral("off"));
    ASSERT_EQ(list()[0].CountRash, 1);
    EXPECT_EQ(list()[0].CombNamSost0[0], QStringLiteral("off"));
}

// "Обновить" renews a word from the one parameter all its parts name, into
// the word itself; a word whose name and pair name two parameters (numbers
// gone stale after a renumbering) is left as it is and named.
TEST_F(SlowSostTest, UpdateRenewsOnlyAWordWhosePartsAgree) {
    list() = {word(0, 2, 3, "Fout", 0), word(0, 1, 21, "Fout", 0)};
    fill();
    for (int r : {1, 2}) {
        page.sostGrid().setRow(r);
        page.ButtonSUbdClick();
    }
    EXPECT_EQ(page.sostGrid().cell(1, 1), QStringLiteral("201"));
    EXPECT_EQ(list()[0].ID, 201);
    EXPECT_EQ(std::tuple(list()[1].ID, list()[1].IDGr, list()[1].IDPrm, list()[1].compInst),
              std::tuple(std::uint16_t(0), 1, 21, QStringLiteral("Fout")));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"Fout в файле, 1/21 — это Stat1")))
        << ui.dialogs.texts()[0].toStdString();
    EXPECT_FALSE(locks.grids);
}

// The word's ID key holds 16 bits: a parameter whose ID is longer (70000,
// whose low 16 bits are 4464, the ID of another parameter) is refused by
// every button that would put it into a word, naming it and its ID; no word
// ever holds 4464 for it.
TEST_F(SlowSostTest, AnIdPastSixteenBitsIsRefusedNotCut) {
    model().TblParam.push_back(tableParam("Long", u"Длинный ID", 70000, 3, 5));
    model().TblParam.push_back(tableParam("Low", u"Младшие биты", 4464, 3, 6));
    const QString named = QStringLiteral(u"Long: ID 70000 не помещается в поле ID слова состояния");
    struct Case {
        const char* what;
        int baseId;
        std::function<void(ConsoleSlowSostPage&)> press;
    };
    const Case cases[] = {
        {"update, ID filled from the pair", 1, [](ConsoleSlowSostPage& p) { p.ButtonSUbdClick(); }},
        {"update, pair mode", 0, [](ConsoleSlowSostPage& p) { p.ButtonSUbdClick(); }},
        {"add by ID", 1, [](ConsoleSlowSostPage& p) { p.idSpin().setValue(70000); p.ButtonSaddClick(); }},
        {"add by pair", 0,
         [](ConsoleSlowSostPage& p) { p.groupSpin().setValue(3); p.numberSpin().setValue(5); p.ButtonSaddClick(); }},
        {"edit by ID", 1, [](ConsoleSlowSostPage& p) { p.idSpin().setValue(70000); p.ButtonSEditClick(); }},
        {"edit by pair", 0,
         [](ConsoleSlowSostPage& p) { p.groupSpin().setValue(3); p.numberSpin().setValue(5); p.ButtonSEditClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().ProjectNastr.YesBaseID = c.baseId;
        ui.dialogs.clear();
        list() = {word(0, 3, 5, "Long", 1)};
        const TStructSlowSost before = list()[0];
        fill();
        select(1);
        c.press(page);
        ASSERT_EQ(list().size(), 1u);
        EXPECT_EQ(list()[0], before);
        EXPECT_EQ(page.sostGrid().cell(1, 1), QStringLiteral("0"));
        ASSERT_EQ(ui.dialogs.texts().size(), 1);
        EXPECT_TRUE(ui.dialogs.texts()[0].contains(named)) << ui.dialogs.texts()[0].toStdString();
        EXPECT_FALSE(locks.grids);
    }
}

TEST_F(SlowSostTest, CheckTexts) {
    const QString head = QStringLiteral(u"Несоответствие  в параметрах:") + QStringLiteral("\n\r");
    struct Case {
        int baseId;
        std::vector<TStructSlowSost> words;
        bool result;
        QString text;  // "-" for left unchanged
    };
    const Case cases[] = {
        {0, {word(0, 1, 21, "Stat1", 0), word(0, 2, 3, "Fout", 0)}, false, QStringLiteral("-")},
        {0, {word(0, 0, 0, "", 0)}, true, head + QStringLiteral("(IDGr =0,IDPrm =0),")},
        {0, {word(0, 3, 7, "", 0), word(0, 1, 21, "", 0)}, true,
         head + QStringLiteral("(IDGr =3,IDPrm =7),(IDGr =1,IDPrm =21),")},
        {0, {word(0, 3, 7, "Gone", 0), word(55, 3, 8, "", 0)}, true, head + QStringLiteral("GoneID =55")},
        {0, {word(0, -1, -1, "", 0)}, true, QStringLiteral("-")},
        {1, {word(101, 0, 0, "Stat1", 0)}, false, QStringLiteral("-")},
        {1, {word(77, 1, 21, "Stat1", 0), word(77, 0, 0, "", 0), word(0, 1, 21, "Stat1", 0)}, true,
         head + QStringLiteral("Stat1ID =77Stat1")},
        {1, {word(101, 0, 0, "", 0)}, true, head + QStringLiteral("ID =101")},
    };
    for (const Case& c : cases) {
        model().ProjectNastr.YesBaseID = c.baseId;
        list() = c.words;
        QString text = QStringLiteral("-");
        EXPECT_EQ(CheckSlowSostSU(text), c.result) << c.text.toStdString();
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(SlowSostTest, BlanksAroundStateTextsAreNoChange) {
    list() = {word(0, 1, 21, "A", 2)};
    ConsoleEditorCopies copies;
    copies.BackupSlowSostSU();
    list()[0].CombNamSost0[1] = QStringLiteral("  A off 1 ");
    EXPECT_FALSE(copies.SlowSostSUChanged());
    list()[0].CombNamSost1[1] = QStringLiteral("A on 9");
    EXPECT_TRUE(copies.SlowSostSUChanged());
}

TEST_F(SlowSostTest, StateNamesOfTwoWords) {
    list() = {word(0, 1, 21, "A", 0), word(0, 90, 40, "B", 2)};
    SetDefaultSlowSostMasks(0);
    fill();
    page.GridToSlowSostSU();
    const auto& names = consoleTables().NameSlowSostSU;
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[4], QStringLiteral(u"Нет аварии  /  Авария"));
    EXPECT_EQ(names[10], QStringLiteral("B off 1  /  B on 1"));
    // The grid lock keeps the list as it is.
    locks.grids = true;
    page.sostGrid().setRowCount(5);
    page.GridToSlowSostSU();
    EXPECT_EQ(list().size(), 2u);
}

// What Apply writes for the words built on the page, against the file layout:
// CP1251, CR LF, the words' keys in order, masks in decimal.
TEST_F(SlowSostTest, ApplyWritesBothSections) {
    ApplyTarget target;

    fill();
    page.ButtonSDefClick();
    select(2);
    page.Button31Click();
    page.Button31Click();
    page.maskGrid().setRow(1);
    page.StrGrid_RashSostSetEditText(1, 1, QStringLiteral("800"));
    page.StrGrid_RashSostSetEditText(1, 2, QStringLiteral("Ok"));
    page.StrGrid_RashSostSetEditText(1, 3, QStringLiteral(u"Авария"));
    page.maskGrid().setRow(2);
    page.StrGrid_RashSostSetEditText(2, 1, QStringLiteral("1fffF"));
    page.StrGrid_RashSostSetEditText(2, 3, QStringLiteral("All"));
    target.state.Apply();

    const QByteArray file = readAll(target.spo);
    const qsizetype from = file.indexOf("[SlowSostSU]");
    const qsizetype to = file.indexOf("[YesReadFileUsr]");
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    const QByteArray expected =
        "[SlowSostSU]\r\n"
        "Count=2\r\n"
        "ID_0=0\r\nIDGr_0=1\r\nIDPrm_0=21\r\nCountRash_0=0\r\ncompInst_0=Stat1\r\n"
        "ID_1=0\r\nIDGr_1=90\r\nIDPrm_1=40\r\nCountRash_1=2\r\ncompInst_1=Stat2\r\n"
        "1_CombByte_0=2048\r\n1_CombNamSost0_0=Ok\r\n1_CombNamSost1_0=\xC0\xE2\xE0\xF0\xE8\xFF\r\n"
        "1_CombByte_1=65535\r\n1_CombNamSost0_1=\r\n1_CombNamSost1_1=All\r\n"
        "[NameSlowSostSU]\r\n"
        "Count=2\r\n"
        "0_Sost=Ok  /  \xC0\xE2\xE0\xF0\xE8\xFF\r\n"
        "1_Sost=  /  All\r\n";
    EXPECT_EQ(file.mid(from, to - from), expected);
}

}  // namespace
}  // namespace movra::test
