// The pickers' lists, the setpoint-menu list, present marks, selections and
// adding to a register-map table or a SCADA access list.
#include <gtest/gtest.h>

#include "core/value_format.h"
#include "params/regmap_pickers.h"
#include "regmap_fixture.h"

namespace movra::test {
namespace {

// Shared data for the picker tests: three setpoint and two current parameters in groups 2, 3 and
// 4, plus one parameter with format 0 and one whose full name is " - ". In every list built here a
// register address is group*128 + number.
class RegMapPickersTest : public RegMapTest {
protected:
    void SetUp() override {
        RegMapTest::SetUp();
        auto& m = model();
        // Unit index 0 has no text and index 1 is "А"; a parameter's UNITRAZM picks one of these
        // units.
        m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("ARasm"), QStringLiteral(u"А")}};
        m.TblParam = {
            makeParam(QStringLiteral("UstA"), QStringLiteral("UST_INT"), 2, 5, int16Frmt),
            makeParam(QStringLiteral("UstB"), QStringLiteral("UST_INT"), 2, 6, int16Frmt),
            makeParam(QStringLiteral("UstDash"), QStringLiteral("UST_INT"), 2, 7, int16Frmt, QStringLiteral(" - ")),
            makeParam(QStringLiteral("UstF"), QStringLiteral("UST_FLOAT"), 4, 1, floatFrmt),
            makeParam(QStringLiteral("UstF_hi"), QStringLiteral("UST_FLOAT"), 4, 2, 0),
            makeParam(QStringLiteral("TekI"), QStringLiteral("TEK_INT"), 3, 7, int16Frmt),
            makeParam(QStringLiteral("TekU"), QStringLiteral("TEK_INT"), 3, 8, int16Frmt),
        };
        // TblParam[5] is TekI, so its picker row takes unit 1 ("А"); every other parameter keeps
        // unit 0.
        m.TblParam[5].UNITRAZM = 1;
        // Megagroup "Привод" holding group 2; group 4 at top level.
        TGroup mega{.Name = QStringLiteral(u"Привод"), .Gr = 10, .IsMenu = 1};
        // Parent 0 is the first entry of TblGroup, the megagroup, so the menu name is "Привод.
        // Напряжение".
        TGroup g2{.Name = QStringLiteral(u"Напряжение"), .Gr = 2, .IsMenu = 0, .Parent = 0};
        TGroup g4{.Name = QStringLiteral(u"Частота"), .Gr = 4, .IsMenu = 0};
        // No group lies under this megagroup, so its menu row has no addresses.
        TGroup emptyMega{.Name = QStringLiteral(u"Пусто"), .Gr = 11, .IsMenu = 1};
        m.TblGroup = {mega, g2, g4, emptyMega};
    }
    // Turns rows into their names, so a whole list and its order can be checked at once.
    static std::vector<QString> names(const std::vector<TSpisParamR>& rows) {
        std::vector<QString> n;
        for (const TSpisParamR& r : rows) n.push_back(r.NamePrm);
        return n;
    }
    // ToggleSelection flips a row, so giving the same row twice leaves it unselected.
    static void select(PickerKind k, std::initializer_list<int> rows) {
        for (int r : rows) ToggleSelection(k, r);
    }
};

TEST_F(RegMapPickersTest, ListsSplitByKindAndSkipSecondWords) {
    // With -1 no language is used, and names and units come from the model's tables.
    BuildSpisParamR(-1);
    const auto& ust = regMap().SpisParamUst;
    EXPECT_EQ(names(ust), (std::vector<QString>{QStringLiteral("UstA"), QStringLiteral("UstB"), QStringLiteral("UstDash"),
                                                QStringLiteral("UstF")}));
    EXPECT_EQ(names(regMap().SpisParamTek), (std::vector<QString>{QStringLiteral("TekI"), QStringLiteral("TekU")}));
    // UstA is group 2, number 5, so its address is 2*128 + 5 = 261.
    EXPECT_EQ(ust[0].AdrReg, 261);
    EXPECT_EQ(ust[0].YesUst, 1);
    // UstF is the fourth list row, and IndexPrm 3 is its position in TblParam. UstF_hi, at
    // position 4, is left out of the list.
    EXPECT_EQ(ust[3].IndexPrm, 3);
    EXPECT_EQ(regMap().SpisParamTek[0].EdIzm, QStringLiteral(u"А"));
    EXPECT_EQ(regMap().SpisParamTek[0].YesUst, 0);

    // With the second of two languages: its names and units.
    TListLang en;
    en.PrmUni = model().TblParam;
    en.PrmUni[5].FullName = QStringLiteral("Current");
    en.EdIzmText = {QString(), QStringLiteral("A")};
    langTables().ListLang = {TListLang{}, en};
    // Index 1 picks the second language: TextPrm comes from its PrmUni full name, and EdIzm from
    // EdIzmText at the row's unit index.
    BuildSpisParamR(1);
    EXPECT_EQ(regMap().SpisParamTek[0].TextPrm, QStringLiteral("Current"));
    EXPECT_EQ(regMap().SpisParamTek[0].EdIzm, QStringLiteral("A"));
}

TEST_F(RegMapPickersTest, MenuListNamesGroupsUnderTheirMegagroupWithAddresses) {
    TmassR m;
    BuildMassGrMenu(m);
    // The rows are group 2, group 4 and the empty megagroup.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].NameGr, QStringLiteral(u"Привод. Напряжение"));
    EXPECT_EQ(m[0].NumGr, 2);
    // No languages: from the parameter table; a name "-" and second words are left out.
    EXPECT_EQ(m[0].AdrPrm, (TAdrPrmW{261, 262}));
    EXPECT_EQ(m[1].NameGr, QStringLiteral(u"Частота"));
    EXPECT_EQ(m[1].AdrPrm, (TAdrPrmW{513}));
    EXPECT_EQ(m[2].NameGr, QStringLiteral(u"Пусто"));
    EXPECT_TRUE(m[2].AdrPrm.empty());

    // With languages the first language's records give the addresses.
    TListLang first;
    first.GrpUni = {TGroup{.Gr = 2, .IsMenu = 0}};
    first.PrmUni = {makeParam(QStringLiteral("x"), QStringLiteral("UST"), 2, 9, int16Frmt)};
    langTables().ListLang = {first};
    BuildMassGrMenu(m);
    // The one record in the first language is group 2, number 9, giving 2*128 + 9 = 265. That
    // language has no record for group 4, so its row is now empty.
    EXPECT_EQ(m[0].AdrPrm, (TAdrPrmW{265}));
    EXPECT_TRUE(m[1].AdrPrm.empty());
}

TEST_F(RegMapPickersTest, PresentMarksFromTheTableOrTheAccessList) {
    BuildSpisParamR(-1);
    // Table 0 holds UstB (group 2, number 6) and TekI (group 3, number 7).
    regMap().MassStrTab = {{0, QStringLiteral("T"),
                            {TSpisParam{.Gr = 2, .NGr = 6, .YesUst = 1}, TSpisParam{.Gr = 3, .NGr = 7, .YesUst = 0}}}};
    // A second argument of 0 marks rows from table MassStrTab[first argument]. In
    // MarkPresentTek(-1, 1) below, a second argument of 1 marks them from DefaultASU's code list.
    MarkPresentUst(0, 0);
    MarkPresentTek(0, 0);
    EXPECT_EQ(regMap().SpisParamUst[1].YesIs, 1);
    EXPECT_EQ(regMap().SpisParamUst[0].YesIs, 0);
    EXPECT_EQ(regMap().SpisParamTek[0].YesIs, 1);
    MarkPresentUst(5, 0);  // no such table: nothing present
    EXPECT_EQ(regMap().SpisParamUst[1].YesIs, 0);
    // prmCode(3, 8) = 392 is TekU's code, so only the second current row is marked.
    consoleTables().DefaultASU.AdrPrmTek = {prmCode(3, 8)};
    MarkPresentTek(-1, 1);
    EXPECT_EQ(regMap().SpisParamTek[0].YesIs, 0);
    EXPECT_EQ(regMap().SpisParamTek[1].YesIs, 1);
    // A present row cannot be selected; select all passes it over.
    ToggleSelection(PickerKind::Tek, 1);
    EXPECT_EQ(regMap().SpisParamTek[1].YesSel, 0);
    SetAllSelected(PickerKind::Tek, true);
    EXPECT_EQ(regMap().SpisParamTek[0].YesSel, 1);
    EXPECT_EQ(regMap().SpisParamTek[1].YesSel, 0);
}

// The table already holds UstF (4, 1), so picker row 3 starts out present.
TEST_F(RegMapPickersTest, AddingToATableSkipsWhatItHolds) {
    BuildSpisParamR(-1);
    regMap().MassStrTab = {{0, QStringLiteral("T"), {TSpisParam{.Gr = 4, .NGr = 1, .YesUst = 1}}}};
    MarkPresentUst(0, 0);
    select(PickerKind::Ust, {0, 1});
    regMap().SpisParamUst[2].YesIs = 0;
    // UstA and UstB are added after the entry the table already held.
    AddSelectedToTable(PickerKind::Ust, 0, -1);
    const auto& e = regMap().MassStrTab[0].SpisParam;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1].NamePrm, QStringLiteral("UstA"));
    EXPECT_EQ(e[1].AdrReg, 261);
    EXPECT_EQ(e[1].YesIs, 1);
    EXPECT_EQ(e[1].YesSel, 0);
    EXPECT_EQ(e[1].YesWr, 1);
    EXPECT_EQ(e[1].YesFill, 1);
    EXPECT_EQ(e[1].NameFrmt, QStringLiteral("int16Frmt"));
    EXPECT_EQ(e[1].CountText, 1);
    EXPECT_EQ(e[2].NamePrm, QStringLiteral("UstB"));
    const auto& rows = regMap().SpisParamUst;
    EXPECT_EQ(rows[0].YesIs, 1);
    EXPECT_EQ(rows[1].YesIs, 1);
    EXPECT_EQ(rows[3].YesIs, 1);  // present before, stays
    EXPECT_EQ(rows[2].YesIs, 0);
    // Selected again, both are skipped; an index that is no table adds nothing.
    regMap().SpisParamUst[0].YesIs = 0;
    select(PickerKind::Ust, {0});
    AddSelectedToTable(PickerKind::Ust, 0, -1);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 3u);
    select(PickerKind::Ust, {2});
    // Table -1 and table 1 do not exist, so nothing is added and row 2 stays selected.
    AddSelectedToTable(PickerKind::Ust, -1, -1);
    AddSelectedToTable(PickerKind::Ust, 1, -1);
    EXPECT_EQ(regMap().SpisParamUst[2].YesSel, 1);
    EXPECT_EQ(regMap().MassStrTab[0].SpisParam.size(), 3u);
}

TEST_F(RegMapPickersTest, AddingToTheAccessListAppendsCodesOnce) {
    model().TblParam.push_back(makeParam(QStringLiteral("TekG3"), QStringLiteral("TEK_INT"), 3, 9, int16Frmt));
    BuildSpisParamR(-1);
    auto& asu = consoleTables().DefaultASU;
    // The code 100 matches no parameter, but it stays first in the list.
    asu.AdrPrmTek = {100};
    asu.CountTek = 1;
    MarkPresentTek(-1, 1);
    select(PickerKind::Tek, {0, 2});
    AddSelectedToDefaultASU(PickerKind::Tek);
    // TekI is 3*128 + 7 = 391 and TekG3 is 3*128 + 9 = 393; they are appended in row order.
    EXPECT_EQ(asu.AdrPrmTek, (std::vector<std::uint16_t>{100, 391, 393}));
    EXPECT_EQ(asu.CountTek, 3);
    EXPECT_EQ(regMap().SpisParamTek[0].YesIs, 1);
    EXPECT_TRUE(asu.AdrPrmUst.empty());
    // Again: the rows are present, nothing changes.
    select(PickerKind::Tek, {0});
    // The row is present because its code is in the list, so even a forced selection adds no
    // second copy.
    regMap().SpisParamTek[0].YesSel = 1;  // even when forced
    AddSelectedToDefaultASU(PickerKind::Tek);
    EXPECT_EQ(asu.AdrPrmTek.size(), 3u);
    EXPECT_EQ(asu.CountTek, 3);
}

TEST_F(RegMapPickersTest, SelectByMenuTreeTakesTheGroupOfTheTableName) {
    BuildSpisParamR(-1);
    BuildMassGrMenu(regMap().MassGrMenu);
    // The table name is padded with spaces, yet it still finds group 2 of the menu list.
    regMap().MassStrTab = {{0, QStringLiteral(u" Привод. Напряжение "), {TSpisParam{.Gr = 2, .NGr = 6, .YesUst = 1}}}};
    MarkPresentUst(0, 0);
    // Row 3 (UstF) is selected beforehand, and selecting by the tree clears it.
    select(PickerKind::Ust, {3});
    SelectByMenuTree(PickerKind::Ust, regMap().MassStrTab[0].NameTab, true);
    std::vector<int> sel;
    for (const TSpisParamR& r : regMap().SpisParamUst) sel.push_back(r.YesSel);
    // UstA only: UstB is in the table, UstDash is named "-", UstF is another group.
    EXPECT_EQ(sel, (std::vector<int>{1, 0, 0, 0}));
    // After this call the earlier selection of UstA is gone too.
    SelectByMenuTree(PickerKind::Ust, QStringLiteral(u"привод. напряжение"), false);
    EXPECT_FALSE(AnySelected(PickerKind::Ust));
}

}  // namespace
}  // namespace movra::test
