// In-place editing rules of the parameter-system grid: what a cell opens or
// toggles, the free numbers of a group, the key classes, the IPv4 entry and
// the commits with their second-word records.
#include <gtest/gtest.h>

#include "compiler/derived_tables.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "params/param_cell_edit.h"
#include "params/param_grid_model.h"
#include "platform/workstation.h"

namespace movra {
namespace {

TParam prm(const char* kind, int format, int group = 5, int number = 1) {
    TParam p;
    p.Name = QStringLiteral("P");
    p.Kind = QString::fromLatin1(kind);
    p.FLGPRM = std::uint32_t(format);
    p.IDGR = std::uint8_t(group);
    p.IDPRM = std::uint8_t(number);
    return p;
}

class ParamCellEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetDerivedTables();
        setWorkstation(Workstation::pinned());
    }
    void TearDown() override {
        model().reset();
        resetDerivedTables();
    }
};

TEST_F(ParamCellEditTest, SecondWordRowsOpenAndToggleNothing) {
    std::vector<TParam> tbl{prm("UST_4BYTE", int32Frmt), prm("UST_4BYTE", sec2Frmt)};
    const TParam before = tbl[1];
    for (int c = 0; c < ParamGridMaxColumns; ++c) {
        EXPECT_EQ(StartCellEdit(tbl, 1, c).editor, CellEditor::None) << c;
        EXPECT_EQ(tbl[1], before) << c;
    }
}

// Current values keep their non-volatile flag, edit type, default and edit
// rights; their view rights toggle. Some columns test "TEK" anywhere in the
// prototype name, the non-volatile column only at its start.
TEST_F(ParamCellEditTest, WhatACurrentValueMayToggleAndEdit) {
    const struct {
        const char* kind;
        int column;
        CellEditor editor;
        std::uint32_t bit;  // inverted, or 0
    } cases[] = {
        {"TEK_INT", PgNonVolatile, CellEditor::None, 0},
        {"TEK_INT", PgEditType, CellEditor::None, 0},
        {"TEK_INT", PgDefault, CellEditor::None, 0},
        {"TEK_INT", PgMasterEdit, CellEditor::None, 0},
        {"TEK_INT", PgTechnEdit, CellEditor::None, 0},
        {"TEK_INT", PgUserEdit, CellEditor::None, 0},
        {"TEK_INT", PgMasterView, CellEditor::Toggle, flg::MasterView},
        {"TEK_INT", PgTechnView, CellEditor::Toggle, flg::TechnView},
        {"TEK_INT", PgUserView, CellEditor::Toggle, flg::UserView},
        {"X_TEK", PgNonVolatile, CellEditor::Toggle, flg::NonVolatile},
        {"X_TEK", PgMasterEdit, CellEditor::None, 0},
        {"UST_INT", PgNonVolatile, CellEditor::Toggle, flg::NonVolatile},
        {"UST_INT", PgMasterEdit, CellEditor::Toggle, flg::MasterEdit},
        {"UST_INT", PgUserEdit, CellEditor::Toggle, flg::UserEdit},
        {"UST_INT", PgEditType, CellEditor::List, 0},
        {"UST_INT", PgDefault, CellEditor::Text, 0},
    };
    for (const auto& c : cases) {
        std::vector<TParam> tbl{prm(c.kind, int16Frmt)};
        const std::uint32_t before = tbl[0].FLGPRM;
        EXPECT_EQ(StartCellEdit(tbl, 0, c.column).editor, c.editor) << c.kind << " " << c.column;
        EXPECT_EQ(tbl[0].FLGPRM ^ before, c.bit) << c.kind << " " << c.column;
    }
}

TEST_F(ParamCellEditTest, FormatChangesOnlyWithinTheirWidth) {
    std::vector<TParam> tbl{prm("UST_INT", int16Frmt), prm("UST_INT", int16Frmt | (2u << flg::BaseShift)),
                            prm("UST_TEXT", NtxtFrmt), prm("UST_4BYTE", floatFrmt), prm("UST_4BYTE", sec2Frmt),
                            prm("UST_4BYTE", uns32Frmt), prm("UST_4BYTE", sec2Frmt)};
    // Refused: a base (without a repaint), a list, a float, a second word.
    const CellEditPlan based = StartCellEdit(tbl, 1, PgFormat);
    EXPECT_EQ(based.editor, CellEditor::None);
    EXPECT_FALSE(based.repaint);
    for (int r : {2, 3, 4}) EXPECT_EQ(StartCellEdit(tbl, r, PgFormat).editor, CellEditor::None) << r;

    const CellEditPlan p16 = StartCellEdit(tbl, 0, PgFormat);
    ASSERT_EQ(p16.editor, CellEditor::List);
    EXPECT_EQ(p16.formatList, 1);
    EXPECT_EQ(p16.items, (QStringList{"Hex16Frmt", "int16Frmt", "HourMinFrmt", "MinSecFrmt", "refFrmt", "MonDayFrmt",
                                      "uns16Frmt", "refJrnFmt", "ConfigFrmt", "OsUpdateFrmt"}));
    EXPECT_EQ(p16.selected, 1);
    commitCellList(tbl, 0, PgFormat, 4, p16.items[4], p16.formatList);
    EXPECT_EQ(flgFormat(tbl[0].FLGPRM), adrFrmt);

    const CellEditPlan p32 = StartCellEdit(tbl, 5, PgFormat);
    ASSERT_EQ(p32.editor, CellEditor::List);
    EXPECT_EQ(p32.formatList, 2);
    EXPECT_EQ(p32.items, (QStringList{"int32Frmt", "HmsFrmt", "UTimeFrmt", "uns32Frmt", "Hex32Frmt", "IPv4Frmt"}));
    EXPECT_EQ(p32.selected, 3);
    commitCellList(tbl, 5, PgFormat, 4, p32.items[4], p32.formatList);
    EXPECT_EQ(flgFormat(tbl[5].FLGPRM), Hex32Frmt);
}

// Group 5: 16-bit numbers 1 and 20, a 32-bit pair at 3/4, a journal
// reference numbered 10 (another numbering space), number 9 in group 6.
TEST_F(ParamCellEditTest, FreeNumbersOfAGroup) {
    std::vector<TParam> tbl{prm("UST_INT", int16Frmt, 5, 1),   prm("UST_4BYTE", int32Frmt, 5, 3),
                            prm("UST_4BYTE", sec2Frmt, 5, 4),  prm("UST_INT", int16Frmt, 5, 20),
                            prm("UST_INT", refJrnFmt, 5, 10),  prm("UST_INT", int16Frmt, 6, 9),
                            prm("UST_4BYTE", int32Frmt, 5, 50), prm("UST_4BYTE", sec2Frmt, 5, 51)};
    const auto missing = [](const QStringList& l, std::initializer_list<int> nums) {
        for (int n : nums)
            if (l.contains(QString::number(n))) return false;
        return true;
    };
    // The 16-bit parameter numbered 1 may keep its number.
    const QStringList free16 = freeNumbersInGroup(tbl, 0);
    EXPECT_TRUE(missing(free16, {3, 4, 20, 50, 51}));
    EXPECT_TRUE(free16.contains("1") && free16.contains("10") && free16.contains("9") && free16.contains("99"));
    EXPECT_EQ(free16.size(), 100 - 5);

    // The 32-bit parameter at 3: n only with n + 1 free, never 98.
    const QStringList free32 = freeNumbersInGroup(tbl, 1);
    EXPECT_TRUE(missing(free32, {0, 1, 19, 20, 49, 50, 51, 98}));
    EXPECT_TRUE(free32.contains("3") && free32.contains("2") && free32.contains("97") && free32.contains("99"));

    // The journal reference sees only its own space: every number but its own is free.
    EXPECT_EQ(freeNumbersInGroup(tbl, 4).size(), 100);

    // Group 99 always offers 99, also for a 32-bit parameter.
    std::vector<TParam> g99{prm("UST_INT", int16Frmt, 99, 99), prm("UST_4BYTE", int32Frmt, 99, 99),
                            prm("UST_4BYTE", sec2Frmt, 99, 99)};
    EXPECT_EQ(freeNumbersInGroup(g99, 1).back(), "99");
    EXPECT_EQ(freeNumbersInGroup(g99, 0).back(), "99");
}

TEST_F(ParamCellEditTest, NumberAndGroupCommitsReachTheSecondWord) {
    std::vector<TParam> tbl{prm("UST_4BYTE", int32Frmt, 5, 3), prm("UST_4BYTE", sec2Frmt, 5, 4),
                            prm("UST_INT", refJrnFmt, 7, 2)};
    commitCellList(tbl, 0, PgNumber, 0, QStringLiteral("12"), 0);
    EXPECT_EQ(tbl[0].IDPRM, 12);
    EXPECT_EQ(tbl[1].IDPRM, 13);
    commitCellList(tbl, 0, PgNumber, 0, QStringLiteral("99"), 0);
    EXPECT_EQ(tbl[0].IDPRM, 99);
    EXPECT_EQ(tbl[1].IDPRM, 99);
    EXPECT_EQ(commitCellText(tbl, 0, PgGroup, QStringLiteral("8")), CommitResult::Stored);
    EXPECT_EQ(tbl[1].IDGR, 8);
    EXPECT_EQ(commitCellText(tbl, 0, PgGroup, QStringLiteral("")), CommitResult::Refused);
    // A journal reference takes only the number of an existing journal.
    model().TblJrnRec.push_back(TJrnRec{});
    model().TblJrnRec.back().Num = 3;
    EXPECT_EQ(commitCellText(tbl, 2, PgGroup, QStringLiteral("4")), CommitResult::Refused);
    EXPECT_EQ(tbl[2].IDGR, 7);
    EXPECT_EQ(commitCellText(tbl, 2, PgGroup, QStringLiteral("3")), CommitResult::Stored);
    EXPECT_EQ(tbl[2].IDGR, 3);
}

// 70000 = 0x0001'1170: low word 0x1170, high word 1.
TEST_F(ParamCellEditTest, A32BitValueTypedWithAndWithoutASecondWord) {
    for (int column : {PgMin, PgMax, PgDefault}) {
        SCOPED_TRACE(column);
        std::vector<TParam> tbl{prm("UST_4BYTE", int32Frmt), prm("UST_4BYTE", sec2Frmt), prm("UST_4BYTE", int32Frmt)};
        // Max 0x7FFF'FFFF (and 32767 without a second word): Min 70000 fits under it.
        tbl[0].HIGHLIM = tbl[1].HIGHLIM = tbl[2].HIGHLIM = 0x7FFF;
        tbl[0].HIGHLIM = 0xFFFF;
        // A Min may not pass the default: for that column the default is Max.
        if (column == PgMin)
            for (TParam& r : tbl) r.DEFAULTSET = r.HIGHLIM;
        model().TblParam = tbl;
        ASSERT_EQ(commitCellText(tbl, 0, column, QStringLiteral("70000")), CommitResult::Stored);
        const ParamWord f = column == PgMin ? &TParam::LOWLIM : column == PgMax ? &TParam::HIGHLIM : &TParam::DEFAULTSET;
        EXPECT_EQ(tbl[0].*f, 0x1170);
        EXPECT_EQ(tbl[1].*f, 1);
        // The last record has no second word: only the low word is kept.
        ASSERT_EQ(commitCellText(tbl, 2, column, QStringLiteral("70000")), CommitResult::Stored);
        EXPECT_EQ(tbl[2].*f, 0x1170);
        // Text that does not convert leaves the field.
        EXPECT_EQ(commitCellText(tbl, 0, column, QStringLiteral("abc")), CommitResult::Refused);
        EXPECT_EQ(tbl[0].*f, 0x1170);
    }
}

// A default outside [Min, Max] is refused, compared as the format orders its
// values (signed, unsigned, 32 bits over two records); a record whose
// limits the firmware supplies is not judged.
TEST_F(ParamCellEditTest, ADefaultOutsideItsLimitsIsRefused) {
    const struct {
        const char* what;
        int format;
        std::uint16_t low, high, lowHi, highHi;  // limits; the high words on a second record
        const char* typed;
        bool refused;
    } cases[] = {
        {"int16 below a negative Min", int16Frmt, std::uint16_t(-10), 10, 0, 0, "-11", true},
        {"int16 at a negative Min", int16Frmt, std::uint16_t(-10), 10, 0, 0, "-10", false},
        {"uns16 above Max", uns16Frmt, 0, 1500, 0, 0, "5000", true},
        {"uns16 at Max", uns16Frmt, 0, 1500, 0, 0, "1500", false},
        {"int32 above Max 100000", int32Frmt, 0, 0x86A0, 0, 1, "100001", true},
        {"int32 below Min -1", int32Frmt, 0xFFFF, 0x86A0, 0xFFFF, 1, "-2", true},
        {"int32 inside", int32Frmt, 0xFFFF, 0x86A0, 0xFFFF, 1, "99999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TParam> tbl{prm("UST", c.format)};
        if (GetFrmtRegCount(c.format) == 2) tbl.push_back(prm("UST_4BYTE", sec2Frmt));
        tbl[0].LOWLIM = c.low;
        tbl[0].HIGHLIM = c.high;
        if (tbl.size() > 1) {
            tbl[1].LOWLIM = c.lowHi;
            tbl[1].HIGHLIM = c.highHi;
        }
        model().TblParam = tbl;
        const std::vector<TParam> before = tbl;
        QString why;
        EXPECT_EQ(commitCellText(tbl, 0, PgDefault, QString::fromLatin1(c.typed), &why) == CommitResult::Refused, c.refused);
        if (c.refused) {
            EXPECT_TRUE(why.startsWith(QStringLiteral(u"DefVal «%1»").arg(QString::fromLatin1(c.typed)))) << why.toStdString();
            EXPECT_EQ(tbl, before);
        }
    }
    // Limits the firmware supplies: not the table's to judge by.
    std::vector<TParam> var{prm("UST", uns16Frmt)};
    var[0].FLGPRM |= flg::VarLimits;
    EXPECT_EQ(commitCellText(var, 0, PgDefault, QStringLiteral("5000")), CommitResult::Stored);
}

// A limit may not pass the default, nor may a new format leave the words it
// keeps crossed; limits 0..0 are "no limits" and leave the default free.
TEST_F(ParamCellEditTest, EditsThatWouldLeaveTheDefaultOutsideAreRefused) {
    std::vector<TParam> tbl{prm("UST", uns16Frmt), prm("UST", int16Frmt), prm("UST", int16Frmt)};
    tbl[0].HIGHLIM = 1500;
    tbl[0].DEFAULTSET = 50;
    tbl[1].LOWLIM = std::uint16_t(-100);
    tbl[1].HIGHLIM = 1500;
    tbl[2].HIGHLIM = 1500;
    tbl[2].DEFAULTSET = std::uint16_t(-5);
    model().TblParam = tbl;
    const struct {
        int row, column;
        const char* text;
        const char* says;
    } texts[] = {
        {0, PgMin, "100", "Min «100» больше DefVal «50»"},
        {0, PgMax, "40", "Max «40» меньше DefVal «50»"},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        QString why;
        EXPECT_EQ(commitCellText(tbl, c.row, c.column, QString::fromUtf8(c.text), &why), CommitResult::Refused);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    }
    EXPECT_EQ(tbl, model().TblParam);
    EXPECT_EQ(commitCellText(tbl, 0, PgMin, QStringLiteral("50")), CommitResult::Stored);

    // int16 → uns16 (list 1, item 6): Min -100 would read 65436, above Max
    // 1500; a default of -5 would read 65531, above Max.
    const int uns16Item = FrmtCodeToIndex(1, uns16Frmt);
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        QString why;
        EXPECT_EQ(commitCellList(tbl, row, PgFormat, uns16Item, QStringLiteral("uns16Frmt"), 1, &why),
                  CommitResult::Refused);
        EXPECT_TRUE(why.contains(QStringLiteral(u"формат не изменен"))) << why.toStdString();
        EXPECT_TRUE(why.contains(row == 1 ? QStringLiteral(u"больше Max") : QStringLiteral(u"DefVal"))) << why.toStdString();
        EXPECT_EQ(flgFormat(tbl[std::size_t(row)].FLGPRM), int16Frmt);
    }
    tbl[2].DEFAULTSET = 5;
    EXPECT_EQ(commitCellList(tbl, 2, PgFormat, uns16Item, QStringLiteral("uns16Frmt"), 1), CommitResult::Stored);
    EXPECT_EQ(flgFormat(tbl[2].FLGPRM), uns16Frmt);

    // No limits: any default; a first limit must then hold it.
    std::vector<TParam> free{prm("UST", uns16Frmt)};
    model().TblParam = free;
    EXPECT_EQ(commitCellText(free, 0, PgDefault, QStringLiteral("5000")), CommitResult::Stored);
    EXPECT_EQ(commitCellText(free, 0, PgMax, QStringLiteral("1500")), CommitResult::Refused);
    EXPECT_EQ(commitCellText(free, 0, PgMax, QStringLiteral("6000")), CommitResult::Stored);
}

// A parameter moved to another group may not land on an address another
// parameter holds; what refers to it by address follows it.
TEST_F(ParamCellEditTest, AGroupMoveKeepsAddressesApartAndReferencesFollow) {
    auto& tbl = model().TblParam;
    tbl = {prm("UST_INT", int16Frmt, 1, 1), prm("TEK_INT", int16Frmt, 2, 1), prm("UST_4BYTE", int32Frmt, 1, 5),
           prm("UST_4BYTE", sec2Frmt, 1, 6), prm("TEK_INT", int16Frmt, 3, 6)};
    tbl[1].Name = QStringLiteral("TEK1");
    tbl[4].Name = QStringLiteral("TEK6");
    model().SpezPrmRV57.ADR_WORK = {std::uint16_t(prmCode(1, 1)), std::uint16_t(prmCode(7, 7))};
    model().SpezPrmRV57.ADR_STAT1 = std::uint16_t(prmCode(1, 1));
    const struct {
        int row;
        const char* group;
        const char* says;  // empty: stored
    } cases[] = {
        {0, "2", "Адрес 2/1 занят параметром TEK1"},
        {2, "3", "Адрес 3/6 занят параметром TEK6"},  // the second word's number
        {0, "99", ""},
        {2, "2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const std::vector<TParam> before = tbl;
        QString why;
        const CommitResult r = commitCellText(tbl, c.row, PgGroup, QString::fromLatin1(c.group), &why);
        if (*c.says) {
            EXPECT_EQ(r, CommitResult::Refused);
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
            EXPECT_EQ(tbl, before);
        } else {
            EXPECT_EQ(r, CommitResult::Stored) << why.toStdString();
        }
    }
    EXPECT_EQ(tbl[0].IDGR, 99);
    EXPECT_EQ(model().SpezPrmRV57.ADR_WORK, (std::vector<std::uint16_t>{std::uint16_t(prmCode(99, 1)), std::uint16_t(prmCode(7, 7))}));
    EXPECT_EQ(model().SpezPrmRV57.ADR_STAT1, prmCode(99, 1));
    // A new number moves the references too.
    commitCellList(tbl, 0, PgNumber, 0, QStringLiteral("4"), 0);
    EXPECT_EQ(model().SpezPrmRV57.ADR_WORK[0], prmCode(99, 4));
}

// In every view a typed text is stored only when the cell shows it back: a
// based int16 value of base 2000 with one decimal; in per mille 4096 is
// "100,0", without conversion the word itself.
TEST_F(ParamCellEditTest, ATypedValueIsShownBackAsTypedInEveryView) {
    model().BaseNames = {{QStringLiteral("I"), 2000}};
    std::vector<TParam> tbl{prm("UST", int16Frmt)};
    tbl[0].FLGPRM = flgWithBase(flgWithDecimals(int16Frmt, 1), 1);
    tbl[0].HIGHLIM = 30000;
    model().TblParam = tbl;
    const struct {
        int view;
        const char* typed;
        int stored;  // -1: refused
    } cases[] = {
        // 50.3 × 4096 / 2000 × 10 = 1030.1; 1030 shows 50.29 → "50,3".
        {BaseViewByBase, "50,3", 1030},
        {BaseViewByBase, "50.3", 1030},
        {BaseViewByBase, "50,35", -1},  // 1031 shows "50,3"
        // 50.3 × 4096 / 1000 × 10 = 2060.3 → 2060; shows 50.29 → "50,3".
        {BaseViewPercent, "50.3", 2060},
        {BaseViewPercent, "100", 4096},
        {BaseViewPercent, "50,35", -1},  // 2062 shows "50,3"
        {BaseViewRaw, "2060", 2060},
        {BaseViewRaw, "12,3", -1},  // no decimals: 12
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + " " + c.typed);
        model().BaseViewMode = c.view;
        tbl[0].HIGHLIM = 30000;
        QString why;
        const CommitResult r = commitCellText(tbl, 0, PgMax, QString::fromLatin1(c.typed), &why);
        if (c.stored < 0) {
            EXPECT_EQ(r, CommitResult::Refused);
            EXPECT_TRUE(why.contains(QStringLiteral(u"нельзя сохранить точно"))) << why.toStdString();
            EXPECT_EQ(tbl[0].HIGHLIM, 30000);
        } else {
            EXPECT_EQ(r, CommitResult::Stored) << why.toStdString();
            EXPECT_EQ(tbl[0].HIGHLIM, c.stored);
        }
    }
    // The point key follows the view's decimals, not the format word's.
    TParam d0 = prm("UST", int16Frmt);
    d0.FLGPRM = flgWithBase(int16Frmt, 1);
    model().BaseViewMode = BaseViewPercent;
    EXPECT_TRUE(keyAccepted(KeyClass::Value, QLatin1Char('.'), d0));
    model().BaseViewMode = BaseViewRaw;
    EXPECT_FALSE(keyAccepted(KeyClass::Value, QLatin1Char(','), tbl[0]));
    model().BaseViewMode = BaseViewByBase;
    EXPECT_FALSE(keyAccepted(KeyClass::Value, QLatin1Char('.'), d0));
    EXPECT_TRUE(keyAccepted(KeyClass::Value, QLatin1Char(','), tbl[0]));
}

TEST_F(ParamCellEditTest, ValueEditorsByFormat) {
    // 2021-03-04 05:06:07 = 1614834367 s = 24640:27327.
    std::vector<TParam> tbl{prm("UST_4BYTE", UTimeFrmt), prm("UST_4BYTE", sec2Frmt), prm("UST_INT", adrFrmt),
                            prm("UST_4BYTE", IPv4Frmt), prm("UST_4BYTE", sec2Frmt), prm("UST_TEXT", NtxtFrmt)};
    tbl[0].HIGHLIM = 27327;
    tbl[1].HIGHLIM = 24640;
    tbl[2].LOWLIM = 5 * 128 + 12;
    tbl[5].Texts = {QStringLiteral("a"), QStringLiteral("b")};
    tbl[5].DEFAULTSET = 1;
    model().TblParam = tbl;
    const CellEditPlan dt = StartCellEdit(tbl, 0, PgMax);
    ASSERT_EQ(dt.editor, CellEditor::DateTime);
    EXPECT_EQ(dt.field, PickerField::High);
    EXPECT_EQ(dt.date, QDate(2021, 3, 4));
    EXPECT_EQ(dt.time, QTime(5, 6, 7));
    commitCellDateTime(tbl, 0, PickerField::Low, dt.date, dt.time);
    EXPECT_EQ(tbl[0].LOWLIM, 27327);
    EXPECT_EQ(tbl[1].LOWLIM, 24640);

    const CellEditPlan mask = StartCellEdit(tbl, 2, PgMin);
    EXPECT_EQ(mask.editor, CellEditor::Mask);
    EXPECT_EQ(mask.text, QStringLiteral("05:12"));
    commitCellMask(tbl, 2, PgMin, QStringLiteral("_7:1_"));  // blanks are zeros: 07:10
    EXPECT_EQ(tbl[2].LOWLIM, 7 * 128 + 10);

    const CellEditPlan ip = StartCellEdit(tbl, 3, PgMin);
    EXPECT_EQ(ip.editor, CellEditor::Text);
    EXPECT_EQ(ip.maxLength, 15);
    EXPECT_TRUE(isIpv4Entry(ip.keys, tbl[3]));

    const CellEditPlan list = StartCellEdit(tbl, 5, PgDefault);
    EXPECT_EQ(list.editor, CellEditor::List);
    EXPECT_EQ(list.items, (QStringList{"a", "b"}));
    EXPECT_EQ(list.selected, 1);
}

TEST_F(ParamCellEditTest, IPv4EntryRegroupsTheDigits) {
    QString text = QStringLiteral("000.000.000.000");
    int caret = 0;
    for (QChar d : QStringLiteral("192168001010")) {
        const Ipv4Typed t = ipv4Type(text, caret, caret, 0, d);
        text = t.text;
        caret = t.caret;
    }
    EXPECT_EQ(text, QStringLiteral("192.168.001.010"));
    EXPECT_EQ(caret, 15);
    // Over a selection: the selected characters go first.
    const Ipv4Typed all = ipv4Type(QStringLiteral("192.168.001.010"), 15, 0, 15, QLatin1Char('5'));
    EXPECT_EQ(all.text, QStringLiteral("500.000.000.000"));
    EXPECT_EQ(all.caret, 1);
    // A digit typed just before a dot leaves the caret behind the dot.
    const Ipv4Typed dot = ipv4Type(QStringLiteral("123.000.000.000"), 3, 3, 0, QLatin1Char('4'));
    EXPECT_EQ(dot.text, QStringLiteral("123.400.000.000"));
    EXPECT_EQ(dot.caret, 5);
}

TEST_F(ParamCellEditTest, KeyClasses) {
    const QChar bs(8);
    const struct {
        KeyClass keys;
        std::uint32_t flg;
        QChar ch;
        bool ok;
    } cases[] = {
        {KeyClass::Decimal, 0, QLatin1Char('7'), true},   {KeyClass::Decimal, 0, bs, true},
        {KeyClass::Decimal, 0, QLatin1Char('a'), false},  {KeyClass::Octal, 0, QLatin1Char('7'), true},
        {KeyClass::Octal, 0, QLatin1Char('8'), false},    {KeyClass::Hex, 0, QLatin1Char('f'), true},
        {KeyClass::Hex, 0, QLatin1Char('g'), false},      {KeyClass::Hex, 0, bs, false},
        {KeyClass::Value, Hex16Frmt, QLatin1Char('$'), true},
        {KeyClass::Value, Hex16Frmt, QLatin1Char('-'), false},
        {KeyClass::Value, int16Frmt, QLatin1Char('-'), true},
        {KeyClass::Value, int16Frmt, QLatin1Char(','), false},
        {KeyClass::Value, int16Frmt | (2u << flg::DecimalsShift), QLatin1Char(','), true},
        {KeyClass::Value, uns16Frmt | (1u << flg::DecimalsShift), QLatin1Char('.'), true},
        {KeyClass::Value, uns16Frmt | (1u << flg::DecimalsShift), QLatin1Char('-'), false},
        {KeyClass::Value, floatFrmt, QLatin1Char('-'), true},
        {KeyClass::Value, HourMinFrmt, QLatin1Char(':'), true},
        {KeyClass::Value, MonDayFrmt, QLatin1Char('.'), true},
        {KeyClass::Value, MonDayFrmt, QLatin1Char(':'), false},
        {KeyClass::Value, int32Frmt, bs, true},
    };
    for (const auto& c : cases) {
        TParam p = prm("UST_INT", 0);
        p.FLGPRM = c.flg;
        EXPECT_EQ(keyAccepted(c.keys, c.ch, p), c.ok) << int(c.keys) << " " << c.flg << " " << int(c.ch.unicode());
    }
}

TEST_F(ParamCellEditTest, TextCommits) {
    std::vector<TParam> tbl{prm("UST_INT", int16Frmt)};
    EXPECT_EQ(commitCellText(tbl, 0, PgMask, QStringLiteral("1a2B")), CommitResult::Stored);
    EXPECT_EQ(tbl[0].SHORTNAME, 0x1A2Bu);
    // Not hexadecimal (an empty text too): refused, the field kept.
    EXPECT_EQ(commitCellText(tbl, 0, PgExtraFlags, QString()), CommitResult::Refused);
    EXPECT_EQ(commitCellText(tbl, 0, PgMask, QStringLiteral("xyz")), CommitResult::Refused);
    EXPECT_EQ(tbl[0].SHORTNAME, 0x1A2Bu);
    commitCellText(tbl, 0, PgAddrPar, QString(200, QLatin1Char('a')));
    EXPECT_EQ(tbl[0].ADDRPAR.size(), 128);
    commitCellText(tbl, 0, PgPower, QStringLiteral("5"));
    EXPECT_EQ(flgDecimals(tbl[0].FLGPRM), 5);
    EXPECT_EQ(commitCellText(tbl, 0, PgPower, QString()), CommitResult::Refused);
    EXPECT_EQ(flgDecimals(tbl[0].FLGPRM), 5);
    commitCellVersions(tbl, 0, 0x8005);
    EXPECT_EQ(tbl[0].VER, 0x8005);
}

// Whatever a cell cannot take is refused with a reason in Russian, and the
// record is left exactly as it was.
TEST_F(ParamCellEditTest, RefusedTextsSayWhyAndChangeNothing) {
    std::vector<TParam> tbl{prm("UST_INT", int16Frmt), prm("UST_INT", Hex16Frmt), prm("UST_4BYTE", int32Frmt),
                            prm("UST_4BYTE", sec2Frmt), prm("UST_INT", refJrnFmt)};
    tbl[0].LOWLIM = std::uint16_t(-10);
    tbl[0].HIGHLIM = 20;
    tbl[2].LOWLIM = 0;  // int32 limits 0 .. 100000 (0x0001'86A0)
    tbl[2].HIGHLIM = 0x86A0;
    tbl[3].HIGHLIM = 1;
    model().TblParam = tbl;
    const struct {
        int row, column;
        const char* text;
        const char* says;  // a piece of the reason
    } cases[] = {
        {0, PgMin, "0-5", "не является значением в формате int16Frmt"},
        {0, PgMax, "99999999999", "вне диапазона формата int16Frmt"},
        // Read back signed, 32768 would be another number.
        {0, PgMax, "32768", "вне диапазона формата int16Frmt"},
        {0, PgDefault, "65535", "вне диапазона формата int16Frmt"},
        {1, PgDefault, "$12345", "вне диапазона формата Hex16Frmt"},
        {0, PgDefault, "", "Пустое значение"},
        {0, PgMin, "21", "Min «21» больше Max «20»"},
        {0, PgMax, "-11", "Max «-11» меньше Min «-10»"},
        // Signed 32-bit limits compare as numbers across both words.
        {2, PgMin, "100001", "больше Max «100000»"},
        {2, PgMax, "-1", "меньше Min «0»"},
        {0, PgGroup, "100", "от 0 до 99"},
        {0, PgGroup, "", "от 0 до 99"},
        {0, PgPower, "", "от 0 до 7"},
        {4, PgGroup, "4", "Журнала с номером 4 нет"},
        {0, PgMask, "$12", "не является шестнадцатеричным числом"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.column));
        const std::vector<TParam> before = tbl;
        QString why;
        EXPECT_EQ(commitCellText(tbl, c.row, c.column, QString::fromUtf8(c.text), &why), CommitResult::Refused);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_EQ(tbl, before);
    }
    // Within the limits, and equal limits, are taken.
    tbl[0].DEFAULTSET = 20;
    EXPECT_EQ(commitCellText(tbl, 0, PgMin, QStringLiteral("20")), CommitResult::Stored);
    EXPECT_EQ(commitCellText(tbl, 2, PgMax, QStringLiteral("70000")), CommitResult::Stored);
    // A list parameter's limits are item indexes.
    std::vector<TParam> list{prm("UST_TEXT", NtxtFrmt)};
    list[0].Texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    list[0].HIGHLIM = 1;
    list[0].DEFAULTSET = 1;
    QString why;
    EXPECT_EQ(commitCellList(list, 0, PgMin, 2, QStringLiteral("c"), 0, &why), CommitResult::Refused);
    EXPECT_EQ(list[0].LOWLIM, 0);
    EXPECT_EQ(commitCellList(list, 0, PgMin, 1, QStringLiteral("b"), 0), CommitResult::Stored);
}

// The number list opens on the record's own number, so leaving it without a
// choice writes nothing new; a number not offered leaves nothing selected.
TEST_F(ParamCellEditTest, NumberListOpensOnTheOwnNumber) {
    std::vector<TParam> tbl{prm("UST_INT", int16Frmt, 1, 1), prm("UST_INT", int16Frmt, 1, 0),
                            prm("UST_4BYTE", int32Frmt, 2, 5), prm("UST_4BYTE", sec2Frmt, 2, 6),
                            prm("UST_4BYTE", int32Frmt, 2, 8), prm("UST_4BYTE", sec2Frmt, 2, 9),
                            prm("UST_4BYTE", int32Frmt, 2, 8), prm("UST_4BYTE", sec2Frmt, 2, 9)};
    const CellEditPlan own = StartCellEdit(tbl, 0, PgNumber);
    ASSERT_GE(own.selected, 0);
    EXPECT_EQ(own.items[own.selected], QStringLiteral("1"));
    EXPECT_EQ(StartCellEdit(tbl, 1, PgNumber).items[StartCellEdit(tbl, 1, PgNumber).selected], QStringLiteral("0"));
    // Record 6 shares 8/9 with record 4: its own number is not free.
    EXPECT_EQ(StartCellEdit(tbl, 6, PgNumber).selected, -1);
    EXPECT_EQ(commitCellList(tbl, 6, PgNumber, -1, QString(), 0), CommitResult::Unchanged);
    EXPECT_EQ(tbl[6].IDPRM, 8);
}

}  // namespace
}  // namespace movra
