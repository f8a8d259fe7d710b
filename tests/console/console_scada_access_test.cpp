// The SCADA access pages of the console-data editor without widgets: the two
// access lists with their grids (codes shown, Delete, Sort, X, the pickers)
// and the list of parameters open to SCADA (add, edit, delete, update).
#include <gtest/gtest.h>

#include "console/console_scada_access.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "console_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

using Codes = std::vector<std::uint16_t>;

QStringList texts(std::initializer_list<const char16_t*> xs) {
    QStringList out;
    for (const char16_t* x : xs) out << QString::fromUtf16(x);
    return out;
}

TParam param(const char* name, const char16_t* full, int group, int number, std::int32_t id, std::uint32_t flags) {
    TParam p = tableParam(name, full, id, group, number);
    p.FLGPRM = flags;
    p.UNITRAZM = 1;
    return p;
}

class ScadaAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetConsoleTables();
        consoleAccessHooks() = {};
        model().TblEdIzm = {TEdIzm{QStringLiteral("none"), QStringLiteral(u"Нет")},
                            TEdIzm{QStringLiteral("hz"), QStringLiteral(u"Гц")}};
        // 277 = group 2 number 21 (two decimals), 1034 = 8/10, 300 = 2/44 a
        // second word (format 0); 12771 names no parameter.
        model().TblParam = {param("Fout", u"Выходная частота", 2, 21, 201, 1 | (2u << 11)),
                            param("Iout", u"Выходной ток", 8, 10, 202, 3),
                            param("Fout2", u"Частота, второе слово", 2, 44, 203, 0)};
    }
    void TearDown() override { consoleAccessHooks() = {}; }

    static void setList(AccessList list, const Codes& codes) {
        accessCodes(list) = codes;
        accessCount(list) = std::uint16_t(codes.size());
    }
    static QStringList row(const ConsoleGridModel& g, int r) {
        QStringList out;
        for (int c = 0; c < g.colCount(); ++c) out << g.cell(r, c);
        return out;
    }

    ScopedUi ui;
};

TEST_F(ScadaAccessTest, GridRowsShowEveryPositionAndTheCodesWithoutParameterAsSuch) {
    EXPECT_EQ(accessCodeText(277), QStringLiteral("$0115(277)"));
    EXPECT_EQ(accessCodeText(0), QStringLiteral("$0000(0)"));
    EXPECT_EQ(accessCodeText(65535), QStringLiteral("$FFFF(65535)"));

    setList(AccessList::Tek, {12771, 277, 300, 1034});
    ConsoleDefaultASUPage page;
    page.InitGridsDefaultASU();
    EXPECT_EQ(row(page.grid(AccessList::Tek), 0),
              texts({u"№ п/п", u"compInst", u"Адрес 16c/с(10c/c)", u"Группа", u"№ в группе", u"Наименование",
                     u"Един. измер.", u"Степень"}));
    page.RefrDefaultASUTek();
    page.RefrDefaultASUUst();
    const ConsoleGridModel& g = page.grid(AccessList::Tek);
    ASSERT_EQ(g.rowCount(), 5);
    const QStringList expected[] = {
        texts({u"0", u"", u"$31E3(12771)", u"99", u"99", kAccessNoParam, u"", u""}),
        texts({u"1", u"Fout", u"$0115(277)", u"2", u"21", u"Выходная частота", u"Гц", u"2"}),
        texts({u"2", u"", u"$012C(300)", u"2", u"44", kAccessSecondWord, u"", u""}),
        texts({u"3", u"Iout", u"$040A(1034)", u"8", u"10", u"Выходной ток", u"Гц", u"0"}),
    };
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(row(g, r), expected[r - 1]);
    }
    EXPECT_FALSE(page.rowShowsParameter(AccessList::Tek, 1));
    EXPECT_TRUE(page.rowShowsParameter(AccessList::Tek, 2));
    EXPECT_FALSE(page.rowShowsParameter(AccessList::Tek, 3));
    // An empty list shows one empty row.
    EXPECT_EQ(page.grid(AccessList::Ust).rowCount(), 2);
    EXPECT_EQ(row(page.grid(AccessList::Ust), 1), QStringList(8, QString()));
}

// The units column takes the text of the last parameter with that group and
// number whose units index is within the table; the other columns stay with
// the first such parameter.
TEST_F(ScadaAccessTest, UnitsColumnTakesTheLastParameterWithAKnownUnit) {
    auto& tbl = model().TblParam;
    tbl[1].UNITRAZM = 9;  // 1034's first parameter: out of the units table
    const TParam later[] = {param("Fdup", u"Повтор", 2, 21, 204, 1), param("Ilast", u"Копия", 8, 10, 205, 1),
                            param("Ibad", u"Копия 2", 8, 10, 206, 1)};
    tbl.insert(tbl.end(), std::begin(later), std::end(later));
    tbl[3].UNITRAZM = 0;  // 277 again, last: "Нет" is shown as it is
    tbl[5].UNITRAZM = 2;  // 1034 last, out of range: passed over for "Ilast"

    setList(AccessList::Tek, {277, 1034});
    ConsoleDefaultASUPage page;
    page.RefrDefaultASUTek();
    const ConsoleGridModel& g = page.grid(AccessList::Tek);
    EXPECT_EQ(row(g, 1), texts({u"0", u"Fout", u"$0115(277)", u"2", u"21", u"Выходная частота", u"Нет", u"2"}));
    EXPECT_EQ(row(g, 2), texts({u"1", u"Iout", u"$040A(1034)", u"8", u"10", u"Выходной ток", u"Гц", u"0"}));
}

// The Delete key removes exactly the positions of the selected rows, also
// after codes that have no parameter to show.
TEST_F(ScadaAccessTest, DeleteRemovesTheSelectedPositions) {
    struct Case {
        Codes before;
        int top, bottom;  // grid rows
        int key;
        Codes after;
    };
    const Case cases[] = {
        {{277, 300, 1034, 12771, 5}, 2, 4, 46, {277, 5}},       // rows 2 to 4: positions 1 to 3
        {{12771, 277, 300, 1034}, 4, 4, 46, {12771, 277, 300}},  // the row after the unshown ones
        {{12771, 277, 300, 1034}, 3, 3, 46, {12771, 277, 1034}},
        {{12771, 277}, 1, 2, 46, {}},
        {{277, 1034}, 1, 1, 45, {277, 1034}},  // another key does nothing
        {{}, 1, 1, 46, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.size());
        setList(AccessList::Ust, c.before);
        setList(AccessList::Tek, {1034});
        ConsoleDefaultASUPage page;
        page.RefrDefaultASUUst();
        page.grid(AccessList::Ust).setSelection(c.top, c.bottom);
        page.KeyDown(AccessList::Ust, c.key);
        EXPECT_EQ(accessCodes(AccessList::Ust), c.after);
        EXPECT_EQ(accessCount(AccessList::Ust), c.after.size());
        EXPECT_EQ(page.grid(AccessList::Ust).rowCount(), std::max<int>(1, int(c.after.size())) + 1);
        EXPECT_EQ(accessCodes(AccessList::Tek), Codes{1034});
    }
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(ScadaAccessTest, SortOrdersKeepsEveryCodeAndResetEmptiesBothLists) {
    setList(AccessList::Tek, {1034, 277, 300});
    setList(AccessList::Ust, {300, 12771, 0, 300});
    accessCount(AccessList::Ust) = 7;  // the counts stay as they are
    ConsoleDefaultASUPage page;
    page.SpeedButton20Click();
    EXPECT_EQ(accessCodes(AccessList::Tek), (Codes{277, 300, 1034}));
    EXPECT_EQ(accessCodes(AccessList::Ust), (Codes{0, 300, 300, 12771}));
    EXPECT_EQ(accessCount(AccessList::Tek), 3);
    EXPECT_EQ(accessCount(AccessList::Ust), 7);
    EXPECT_EQ(page.grid(AccessList::Tek).cell(1, 2), QStringLiteral("$0115(277)"));
    EXPECT_EQ(page.grid(AccessList::Ust).rowCount(), 5);

    page.SpeedButton19Click();
    EXPECT_TRUE(accessCodes(AccessList::Tek).empty());
    EXPECT_TRUE(accessCodes(AccessList::Ust).empty());
    EXPECT_EQ(accessCount(AccessList::Tek), 0);
    EXPECT_EQ(accessCount(AccessList::Ust), 0);
    EXPECT_EQ(page.grid(AccessList::Tek).rowCount(), 2);
    EXPECT_TRUE(page.grid(AccessList::Tek).cell(1, 2).isEmpty());
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(ScadaAccessTest, PickerButtonsOpenTheirListsPickerAndRefillItsGrid) {
    std::vector<AccessList> opened;
    consoleAccessHooks().openPicker = [&](AccessList list, std::function<void()> refresh) {
        opened.push_back(list);
        auto& codes = accessCodes(list);
        codes.push_back(list == AccessList::Tek ? 277 : 1034);
        accessCount(list) = std::uint16_t(codes.size());
        refresh();
    };
    ConsoleDefaultASUPage page;
    page.SpeedButton16Click();
    page.SpeedButton17Click();
    EXPECT_EQ(opened, (std::vector<AccessList>{AccessList::Tek, AccessList::Ust}));
    EXPECT_EQ(page.grid(AccessList::Tek).cell(1, 1), QStringLiteral("Fout"));
    EXPECT_EQ(page.grid(AccessList::Ust).cell(1, 1), QStringLiteral("Iout"));
}

// ---------------------------------------------------------------------------
// List of parameters open to SCADA

class LimitASUTest : public ScadaAccessTest {
protected:
    TPrmDop_type entry(int i) const {
        const TParam& p = model().TblParam[std::size_t(i)];
        return {std::uint32_t(p.ID), p.IDGR, p.IDPRM, p.Name, p.FullName, {}};
    }
    // Picks parameter i of the table into the page's editors by the key mode.
    void pick(ConsoleLimitASUPage& page, int i) const {
        const TParam& p = model().TblParam[std::size_t(i)];
        if (model().ProjectNastr.YesBaseID != 0) {
            page.idSpin().setValue(p.ID);
        } else {
            page.groupSpin().setValue(p.IDGR);
            page.numberSpin().setValue(p.IDPRM);
        }
    }
    QStringList messages() const { return ui.dialogs.texts(); }

    ConsoleFillingFlags flags;
};

TEST_F(LimitASUTest, AddEditDeleteAndUpdateInBothKeyModes) {
    const auto table = model().TblParam;
    for (const int baseId : {1, 0}) {
        SCOPED_TRACE(baseId);
        model().TblParam = table;
        model().ProjectNastr.YesBaseID = baseId;
        consoleTables().MassLimitPrmASU_z.clear();
        ConsoleLimitASUPage page(flags, [] { return false; });
        auto& list = consoleTables().MassLimitPrmASU_z;
        page.RefrLimitPrmASU();
        ASSERT_EQ(page.grid().rowCount(), 2);
        EXPECT_TRUE(page.grid().cell(1, 0).isEmpty());

        // The first add uses the empty row; a second add keeps the first row.
        pick(page, 0);
        page.Butt21Click();
        ASSERT_EQ(list, TMasPrmDop_type{entry(0)});
        EXPECT_EQ(row(page.grid(), 1), texts({u"0", u"Выходная частота", u"201", u"2", u"21", u"Fout"}));
        pick(page, 1);
        page.Butt21Click();
        ASSERT_EQ(list, (TMasPrmDop_type{entry(0), entry(1)}));
        EXPECT_EQ(page.grid().row(), 2);
        EXPECT_EQ(page.fullName(), QStringLiteral(u"Выходной ток"));

        // A parameter already listed: the message, nothing added.
        pick(page, 0);
        page.Butt21Click();
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(messages(), QStringList{QString::fromUtf16(kAccessAlreadyChosen)});
        ui.dialogs.clear();

        // Editing row 2 to the parameter of row 1 is refused; to its own
        // parameter or a new one it is written.
        page.grid().setRow(2);
        pick(page, 0);
        page.Butt22Click();
        EXPECT_EQ(list, (TMasPrmDop_type{entry(0), entry(1)}));
        EXPECT_EQ(messages(), QStringList{QString::fromUtf16(kAccessAlreadyChosen)});
        ui.dialogs.clear();
        page.grid().setRow(2);
        pick(page, 2);
        page.Butt22Click();
        EXPECT_EQ(list, (TMasPrmDop_type{entry(0), entry(2)}));
        EXPECT_EQ(page.grid().row(), 2);

        // "Обновить" keeps both rows and takes the project's new symbol; by ID
        // also a new full name (by pair a changed full name keeps the row as it is).
        model().TblParam[0].Name = QStringLiteral("F");
        if (baseId) model().TblParam[0].FullName = QStringLiteral(u"Частота");
        page.grid().setRow(1);
        page.Button51Click();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0], entry(0));
        EXPECT_EQ(list[1], entry(2));
        EXPECT_TRUE(messages().isEmpty());
    }
}

// A row for a parameter the project lacks (Gr 9 / InGr 99) is refused, by
// "Добавить" and by "Редактировать".
TEST_F(LimitASUTest, ARowForAParameterThatDoesNotExistIsRefused) {
    model().ProjectNastr.YesBaseID = 0;
    consoleTables().MassLimitPrmASU_z.clear();
    ConsoleLimitASUPage page(flags, [] { return false; });
    page.RefrLimitPrmASU();
    page.groupSpin().setValue(9);
    page.numberSpin().setValue(99);
    page.Butt21Click();
    EXPECT_TRUE(consoleTables().MassLimitPrmASU_z.empty());
    EXPECT_EQ(messages(), QStringList{QStringLiteral(u"Параметр 9/99 не найден в проекте!")});
    pick(page, 0);
    page.Butt21Click();
    ASSERT_EQ(consoleTables().MassLimitPrmASU_z.size(), 1u);
    page.grid().setRow(1);
    page.groupSpin().setValue(9);
    page.numberSpin().setValue(99);
    page.Butt22Click();
    EXPECT_EQ(consoleTables().MassLimitPrmASU_z, TMasPrmDop_type{entry(0)});
}

TEST_F(LimitASUTest, DeleteKeepsTheOtherRowsAndEditFillsAnEmptyList) {
    model().ProjectNastr.YesBaseID = 1;
    auto& list = consoleTables().MassLimitPrmASU_z;
    list = {entry(0), entry(1), entry(2)};
    ConsoleLimitASUPage page(flags, [] { return false; });
    page.RefrLimitPrmASU();
    ASSERT_EQ(page.grid().rowCount(), 4);

    // The second-to-last row goes, the last one stays; the last row is selected.
    page.grid().setRow(2);
    page.Butt23Click();
    EXPECT_EQ(list, (TMasPrmDop_type{entry(0), entry(2)}));
    EXPECT_EQ(page.grid().rowCount(), 3);
    EXPECT_EQ(page.grid().row(), 2);
    EXPECT_EQ(page.grid().cell(2, 0), QStringLiteral("1"));
    page.grid().setRow(1);
    page.Butt23Click();
    page.Butt23Click();
    EXPECT_TRUE(list.empty());
    page.Butt23Click();  // an empty list: nothing
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(page.grid().rowCount(), 2);
    EXPECT_EQ(page.idSpin().value(), 0);
    EXPECT_TRUE(page.fullName().isEmpty());

    // "Обновить" on the empty list changes nothing.
    page.Button51Click();
    EXPECT_TRUE(list.empty());

    // ID 0 is refused by both buttons, each with its own message.
    page.idSpin().setValue(0);
    page.Butt21Click();
    page.Butt22Click();
    EXPECT_EQ(messages(), (QStringList{QString::fromUtf16(kAccessIdUndefined), QString::fromUtf16(kAskChooseId)}));
    EXPECT_TRUE(list.empty());

    // "Редактировать" on the empty row creates the first row.
    pick(page, 1);
    page.Butt22Click();
    EXPECT_EQ(list, TMasPrmDop_type{entry(1)});
    EXPECT_EQ(page.grid().cell(1, 0), QStringLiteral("0"));
}

// A list of one row keeps that row through "Редактировать" and "Обновить".
TEST_F(LimitASUTest, SingleRowSurvivesEditAndUpdate) {
    for (const int baseId : {1, 0}) {
        SCOPED_TRACE(baseId);
        model().ProjectNastr.YesBaseID = baseId;
        auto& list = consoleTables().MassLimitPrmASU_z;
        list = {entry(0)};
        ConsoleLimitASUPage page(flags, [] { return false; });
        page.RefrLimitPrmASU();
        ASSERT_EQ(page.grid().rowCount(), 2);

        page.grid().setRow(1);
        pick(page, 1);
        page.Butt22Click();
        EXPECT_EQ(list, TMasPrmDop_type{entry(1)});
        EXPECT_EQ(page.grid().rowCount(), 2);
        EXPECT_EQ(row(page.grid(), 1), texts({u"0", u"Выходной ток", u"202", u"8", u"10", u"Iout"}));

        model().TblParam[1].Name = QStringLiteral("I");
        page.Button51Click();
        EXPECT_EQ(list, TMasPrmDop_type{entry(1)});
        EXPECT_EQ(page.grid().rowCount(), 2);
        EXPECT_EQ(page.grid().cell(1, 5), QStringLiteral("I"));
        EXPECT_TRUE(messages().isEmpty());
        model().TblParam[1].Name = QStringLiteral("Iout");
    }
}

TEST_F(LimitASUTest, GridRowsThatDoNotParseBecomeEmptyEntries) {
    ConsoleLimitASUPage page(flags, [] { return false; });
    ConsoleGridModel& g = page.grid();
    g.setRowCount(3);
    g.setRowTexts(1, {"0", "A", "4000000000", "2", "21", "a"});
    g.setRowTexts(2, {"1", "B", "7", "x", "3", "b"});
    page.GridToLimitPrmASU();
    const auto& list = consoleTables().MassLimitPrmASU_z;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (TPrmDop_type{4000000000u, 2, 21, QStringLiteral("a"), QStringLiteral("A"), {}}));
    EXPECT_EQ(list[1], (TPrmDop_type{0, 0, 0, {}, {}, {}}));
    // A first row without an ID is the empty row of an empty list.
    g.setCell(1, 2, QString());
    page.GridToLimitPrmASU();
    EXPECT_TRUE(list.empty());
}

TEST_F(LimitASUTest, DuplicateTestsPassOverTheirOwnRow) {
    consoleTables().MassLimitPrmASU_z = {entry(0), entry(1)};
    EXPECT_TRUE(LimitPrmASUHasID(202));
    EXPECT_FALSE(LimitPrmASUHasOtherID(1, 202));
    EXPECT_TRUE(LimitPrmASUHasOtherID(0, 202));
    EXPECT_TRUE(LimitPrmASUHasPair(2, 21));
    EXPECT_FALSE(LimitPrmASUHasPair(2, 22));
    EXPECT_FALSE(LimitPrmASUHasOtherPair(0, 2, 21));
    EXPECT_EQ(ui.dialogs.records().size(), 3u);
}

// An access code names a parameter of its list's kind: a code naming no
// parameter, a setpoint in the current-value list or a current value in the
// setpoint list is refused naming the list, the key and what stands there.
TEST_F(ScadaAccessTest, AnAccessCodeOfNoParameterOrOfTheOtherKindIsRefused) {
    model().TblParam[0].Kind = QStringLiteral("TEK");
    model().TblParam[1].Kind = QStringLiteral("UST");
    setList(AccessList::Tek, {277, 1034, 12771});
    setList(AccessList::Ust, {1034, 277});
    const QStringList faults = AccessCodesWithoutParameter();
    ASSERT_EQ(faults.size(), 3) << faults.join(u'|').toStdString();
    EXPECT_TRUE(faults[0].endsWith(QStringLiteral(u"[DefaultASU] AdrPrmTek1 = \"1034\": Iout — уставка (UST), а это список "
                                                  u"текущих параметров")))
        << faults[0].toStdString();
    EXPECT_TRUE(faults[1].endsWith(QStringLiteral(u"[DefaultASU] AdrPrmTek2 = \"12771\": нет параметра с этим адресом")))
        << faults[1].toStdString();
    EXPECT_TRUE(faults[2].endsWith(QStringLiteral(u"[DefaultASU] AdrPrmUst1 = \"277\": Fout — текущий параметр (TEK), а это "
                                                  u"список уставок")))
        << faults[2].toStdString();
}

}  // namespace
}  // namespace movra::test
