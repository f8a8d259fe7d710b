// The journal parameter table's rules: texts and marks against the reserve
// copy, the number-in-record list, the key classes and the commits.
#include <gtest/gtest.h>

#include "core/project_model.h"
#include "core/value_format.h"
#include "params/jrn_prm_table.h"
#include "platform/workstation.h"

namespace movra {
namespace {

// Builds a journal parameter: named "J" plus its number, in journal record `record`. FLGPRM is the
// format with flg::Journal set, and K is 1.
TJrnPrmN jp(int record, int number, int format = int16Frmt) {
    TJrnPrmN p;
    p.Name = QStringLiteral("J%1").arg(number);
    p.FullName = QStringLiteral("name");
    p.IDJRN = std::uint8_t(record);
    p.IDPRM = std::uint8_t(number);
    p.FLGPRM = std::uint32_t(format) | flg::Journal;
    p.K = 1.0f;
    return p;
}

// The lookups read the shared model (TblParam, TblJrnRecN), so it is emptied before and after each
// test. The pinned workstation fixes the decimal separator to the comma.
class JrnPrmTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        setWorkstation(Workstation::pinned());
    }
    void TearDown() override { model().reset(); }
};

// A FullName change marks only the instance cell, as RowChanged, or as CurrentRow when the last
// argument is true; every other column stays None. A changed K marks its own cell Changed. A row
// past the end of the reserve copy is never marked.
TEST_F(JrnPrmTableTest, OnlyANameChangeMarksTheInstanceCellAlone) {
    std::vector<TJrnPrmN> tbl{jp(5, 1)}, res = tbl;
    tbl[0].FullName = QStringLiteral("new");
    EXPECT_EQ(jrnPrmCellMark(tbl, res, 0, JpInstance, false), CellMark::RowChanged);
    EXPECT_EQ(jrnPrmCellMark(tbl, res, 0, JpInstance, true), CellMark::CurrentRow);
    for (int c = JpName; c < JrnPrmColumns; ++c) EXPECT_EQ(jrnPrmCellMark(tbl, res, 0, c, false), CellMark::None) << c;
    tbl[0].K = 2.5f;
    EXPECT_EQ(jrnPrmCellMark(tbl, res, 0, JpCoef, false), CellMark::Changed);
    // A record without a reserve copy shows no change.
    tbl.push_back(jp(5, 2));
    EXPECT_EQ(jrnPrmCellMark(tbl, res, 1, JpInstance, false), CellMark::None);
    // The instance text is the name after two spaces, and the coefficient is shown with three
    // decimals and a comma.
    EXPECT_EQ(jrnPrmCellText(tbl, 0, JpInstance), QStringLiteral("  J1"));
    EXPECT_EQ(jrnPrmCellText(tbl, 0, JpCoef), QStringLiteral("2,500"));
}

// The format column edits through a 16-item list of format names, preselected at the current code.
// Committing an item stores its code and keeps the Journal bit.
TEST_F(JrnPrmTableTest, FormatListPreselectsAndStoresTheCode) {
    std::vector<TJrnPrmN> tbl{jp(5, 1, ConfigFrmt), jp(5, 2, refJrnFmt)};
    const JrnEditPlan plan = jrnPrmEditPlan(tbl, 0, JpFormat);
    ASSERT_EQ(plan.editor, JrnEditPlan::List);
    EXPECT_EQ(plan.items.size(), 16);
    EXPECT_EQ(plan.items[plan.selected], QStringLiteral("ConfigFrmt"));
    ASSERT_TRUE(jrnCommitList(tbl, 0, JpFormat, int(plan.items.indexOf("Hex32Frmt")), "Hex32Frmt"));
    EXPECT_EQ(tbl[0].FLGPRM, std::uint32_t(Hex32Frmt) | flg::Journal);
    // A code the list does not offer selects nothing.
    EXPECT_EQ(jrnPrmEditPlan(tbl, 1, JpFormat).selected, -1);
}

TEST_F(JrnPrmTableTest, NumberInRecordList) {
    // The numbers offered for row 0 (record 5) leave out 3, used by another parameter of record 5,
    // and 7, taken by a reference-journal parameter whose IDGR is 5. They keep the row's own 1,
    // the 4 of record 6, and the 8 of a non-reference parameter.
    std::vector<TJrnPrmN> tbl{jp(5, 1), jp(5, 3), jp(6, 4), jp(99, 99), jp(99, 2)};
    TParam ref;
    ref.FLGPRM = refJrnFmt;
    ref.IDGR = 5;
    ref.IDPRM = 7;
    TParam other = ref;
    other.FLGPRM = int16Frmt;
    other.IDPRM = 8;
    model().TblParam = {ref, other};
    const QStringList l = jrnFreeNumbers(tbl, 0);
    EXPECT_FALSE(l.contains("3"));
    EXPECT_FALSE(l.contains("7"));
    EXPECT_TRUE(l.contains("1") && l.contains("4") && l.contains("8"));
    EXPECT_EQ(l.size(), 98);
    EXPECT_EQ(jrnFreeNumbers(tbl, 4).back(), QStringLiteral("99"));
    const JrnEditPlan plan = jrnPrmEditPlan(tbl, 0, JpNumber);
    // The parameter's own number is selected: leaving the list keeps it.
    ASSERT_GE(plan.selected, 0);
    EXPECT_EQ(plan.items[plan.selected], QString::number(tbl[0].IDPRM));
    // Committing list index 5 stores that item's number in IDPRM.
    ASSERT_TRUE(jrnCommitList(tbl, 0, JpNumber, 5, plan.items[5]));
    EXPECT_EQ(tbl[0].IDPRM, plan.items[5].toInt());
}

// On a system whose separator is the comma.
TEST_F(JrnPrmTableTest, CoefficientWithAPointOrAComma) {
    // For the signed class, '.' is turned into ',', and the comma and minus pass through. A key a
    // class does not take, such as 'e', '8' for octal or 'a' for decimal, comes back null.
    EXPECT_EQ(jrnKeyFilter(JrnKeyClass::Signed, QLatin1Char('.')), QLatin1Char(','));
    EXPECT_EQ(jrnKeyFilter(JrnKeyClass::Signed, QLatin1Char(',')), QLatin1Char(','));
    EXPECT_EQ(jrnKeyFilter(JrnKeyClass::Signed, QLatin1Char('-')), QLatin1Char('-'));
    EXPECT_TRUE(jrnKeyFilter(JrnKeyClass::Signed, QLatin1Char('e')).isNull());
    EXPECT_TRUE(jrnKeyFilter(JrnKeyClass::Octal, QLatin1Char('8')).isNull());
    EXPECT_TRUE(jrnKeyFilter(JrnKeyClass::Decimal, QLatin1Char('a')).isNull());
    std::vector<TJrnPrmN> tbl{jp(5, 1)};
    // Both separators are accepted when the text is committed, and each gives 1.5.
    for (const char* t : {"1,5", "1.5"}) {
        tbl[0].K = 0;
        EXPECT_TRUE(jrnCommitText(tbl, 0, JpCoef, QString::fromLatin1(t)));
        EXPECT_EQ(tbl[0].K, 1.5f) << t;
    }
    // A lone minus sign is refused, and the coefficient keeps its 1.5.
    EXPECT_FALSE(jrnCommitText(tbl, 0, JpCoef, QStringLiteral("-")));
    EXPECT_EQ(tbl[0].K, 1.5f);
    // The longest coefficient the editor must admit fits its limit.
    EXPECT_LE(QStringLiteral("-12345,678").size(), JrnCoefMaxLength);
    EXPECT_TRUE(jrnCommitText(tbl, 0, JpCoef, QStringLiteral("-12345,678")));
    EXPECT_NEAR(tbl[0].K, -12345.678f, 0.001f);
}

TEST_F(JrnPrmTableTest, JournalRecordMustExist) {
    // The record column is committed against model().TblJrnRecN: 7, which is in no record, is
    // refused, and so is empty text. A refused commit leaves IDJRN unchanged.
    std::vector<TJrnPrmN> tbl{jp(5, 1)};
    TJrnRecN r;
    r.Num = 5;
    model().TblJrnRecN = {r};
    r.Num = 8;
    model().TblJrnRecN.push_back(r);
    EXPECT_FALSE(jrnCommitText(tbl, 0, JpRecord, QStringLiteral("7")));
    EXPECT_EQ(tbl[0].IDJRN, 5);
    EXPECT_TRUE(jrnCommitText(tbl, 0, JpRecord, QStringLiteral("8")));
    EXPECT_EQ(tbl[0].IDJRN, 8);
    EXPECT_TRUE(jrnCommitText(tbl, 0, JpRecord, QStringLiteral("99")));
    EXPECT_FALSE(jrnCommitText(tbl, 0, JpRecord, QString()));
    // A record number beyond a byte among them: no record edit is stored.
    r.Num = 300;
    model().TblJrnRecN.push_back(r);
    EXPECT_FALSE(jrnCommitText(tbl, 0, JpRecord, QStringLiteral("8")));
    EXPECT_EQ(tbl[0].IDJRN, 99);
    // The power: one octal digit into bits 11-13, the other bits kept.
    EXPECT_TRUE(jrnCommitText(tbl, 0, JpPower, QStringLiteral("3")));
    EXPECT_EQ(tbl[0].FLGPRM, (3u << flg::DecimalsShift) | int16Frmt | flg::Journal);
}

}  // namespace
}  // namespace movra
