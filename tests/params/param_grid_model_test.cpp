// The parameter-system grid without its window: which cells are marked how
// against the reserve copy, what each column shows for each display format,
// the column widths and visibility rules, and the model over the live table.
// Expected texts are worked out by hand; the separators are pinned ("," decimal,
// ":" time, "." date).
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

#include "compiler/derived_tables.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "params/param_grid_model.h"
#include "platform/workstation.h"

// Prints a QString in quotes in gtest failure messages, so an empty text and a text of spaces can
// be told apart.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace movra {
// Indexes the names by the mark's integer value, so their order has to follow the enumerator order
// of CellMark for the failure messages to name the right mark.
static void PrintTo(CellMark m, std::ostream* os) {
    static const char* names[] = {"None", "CurrentRow", "NotApplicable", "Changed", "VariableChanged", "Variable",
                                  "RowChanged"};
    *os << names[int(m)];
}

namespace {

using Tbl = std::vector<TParam>;

// Packs a display format code with its decimals and base into one flag word; decimals go in first,
// then the base. For example, F(int16Frmt, 1) is a signed 16-bit value shown with one decimal and
// no base.
constexpr std::uint32_t F(int code, int decimals = 0, int base = 0) {
    return flgWithBase(flgWithDecimals(std::uint32_t(code), decimals), base);
}

// Builds a record named "P<number>" with only the kind, flags, group and number set; group and
// number are cut to 8 bits by the casts, and every other field keeps its default.
TParam rec(const char* kind, std::uint32_t flgprm, int group = 1, int number = 0) {
    TParam p;
    p.Name = QStringLiteral("P%1").arg(number);
    p.Kind = QString::fromLatin1(kind);
    p.FLGPRM = flgprm;
    p.IDGR = std::uint8_t(group);
    p.IDPRM = std::uint8_t(number);
    return p;
}

// Resets the project model and derived tables and pins the workstation before and after each test.
// No table or separator setting then leaks from one test into the next, and the expected texts can
// rely on "," and ":".
class ParamGridTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        model().reset();
        resetDerivedTables();
        setWorkstation(Workstation::pinned());
    }
    // Puts the table into the project model; the reserve copy is the same.
    static void install(const Tbl& tbl) {
        model().TblParam = tbl;
        model().TblParamRes = tbl;
    }
    // Builds the grid row for index i from the model's live and reserve tables, without
    // VerForPelta, and returns one column's text. It reads the model at call time, so tables set
    // after install still count.
    static QString text(int i, int column) {
        const ProjectModel& m = model();
        return paramCellText(paramGridRow(m.TblParam, m.TblParamRes, i, false), column);
    }
};

// ---------------------------------------------------------------------------
// Marks: one table of cases built from the column rules. Each case starts from
// the same three rows (a 16-bit setpoint, a current value, a 32-bit setpoint
// with its second word), edits the live table (or sets up both copies), and
// names the cell it looks at.

struct MarkCase {
    // Names the case; it is streamed into the failure message.
    const char* what;
    // Edits one or both copies of the same three-row table, built fresh for each case.
    std::function<void(Tbl& live, Tbl& reserve)> edit;
    int row;
    int column;
    CellMark want;
    // Passed to paramCellMark as whether the row is the current one.
    bool current = false;
    // Passed to paramGridRow as its last argument; the cases use it to turn on the VerForPelta
    // rule.
    bool pelta = false;
};

// Row 0 is a 16-bit setpoint with one decimal and NonVolatile set. Row 1 is a current value. Rows
// 2 and 3 are one 32-bit setpoint, and row 3 holds its second word in sec2Frmt, so a change to row
// 3 can show on row 2.
Tbl threeRows() {
    Tbl t;
    t.push_back(rec("UST_INT", F(int16Frmt, 1) | flg::NonVolatile, 1, 0));
    t.push_back(rec("TEK_INT", F(int16Frmt), 1, 1));
    t.push_back(rec("UST_INT_4BYTE", F(int32Frmt), 1, 2));
    t.push_back(rec("UST_INT_4BYTE", F(sec2Frmt), 1, 3));
    return t;
}

// Both copies: the state the build left.
auto both(std::function<void(TParam&)> f, int i) {
    // Applies the edit to both copies, so the mark shows a state the two copies share rather than
    // a change.
    return [f, i](Tbl& live, Tbl& res) {
        f(live[std::size_t(i)]);
        f(res[std::size_t(i)]);
    };
}
// Edits the live copy only, so comparing it with the reserve shows a change.
auto liveOnly(std::function<void(TParam&)> f, int i) {
    return [f, i](Tbl& live, Tbl&) { f(live[std::size_t(i)]); };
}
// Leaves both copies as built: the case tests the marks of an untouched table.
auto none() {
    return [](Tbl&, Tbl&) {};
}
// XOR on the live copy only: a bit set in the reserve becomes clear and the other way round, so
// either direction counts as a change.
auto flip(std::uint32_t bit, int i) {
    return liveOnly([bit](TParam& p) { p.FLGPRM ^= bit; }, i);
}
// Sets the bit in both copies, as a state rather than a change; contrast with flip.
auto setBit(std::uint32_t bit, int i) {
    return both([bit](TParam& p) { p.FLGPRM |= bit; }, i);
}
// Runs a then b on the same pair. The order matters where b overrides a, as in "base changed": the
// base is first set to 1 in both copies, then to 2 in the live one.
template <typename A, typename B>
auto seq(A a, B b) {
    return [a, b](Tbl& l, Tbl& r) {
        a(l, r);
        b(l, r);
    };
}

// Built once on first use; the lambdas capture their values, so the static table holds no
// references.
const std::vector<MarkCase>& markCases() {
    using M = CellMark;
    // Example: "min of a 32-bit value changed in its high word only" edits LOWLIM of row 3 and
    // looks at row 2. The 32-bit limit is built from both records, so row 2's min shows Changed
    // although its own record is untouched.
    static const std::vector<MarkCase> cases = {
        // Address and name: the current row, then the row-changed mark.
        {"address of the current row", none(), 0, PgAddress, M::CurrentRow, true},
        {"address of another row", none(), 0, PgAddress, M::None},
        {"name, nothing changed", none(), 0, PgName, M::None},
        {"name, a limit changed", liveOnly([](TParam& p) { p.LOWLIM = 7; }, 0), 0, PgName, M::RowChanged},
        {"name of the current row wins over changed", liveOnly([](TParam& p) { p.LOWLIM = 7; }, 0), 0, PgName,
         M::CurrentRow, true},
        {"name, only the second word's high limit changed", liveOnly([](TParam& p) { p.HIGHLIM = 1; }, 3), 2, PgName,
         M::RowChanged},
        {"name, the format word changed", flip(flg::VarVisible, 0), 0, PgName, M::RowChanged},
        {"name, the help changed", liveOnly([](TParam& p) { p.OFSHLP = QStringLiteral("h"); }, 0), 0, PgName,
         M::RowChanged},
        {"name, the full name is not in the list", liveOnly([](TParam& p) { p.FullName = QStringLiteral("x"); }, 0), 0,
         PgName, M::None},
        {"name, the address text counts only with VerForPelta",
         liveOnly([](TParam& p) { p.ADDRPAR = QStringLiteral("a"); }, 0), 0, PgName, M::None},
        {"name, the address text with VerForPelta", liveOnly([](TParam& p) { p.ADDRPAR = QStringLiteral("a"); }, 0),
         0, PgName, M::RowChanged, false, true},
        {"full name changed shows nothing", liveOnly([](TParam& p) { p.FullName = QStringLiteral("x"); }, 0), 0,
         PgFullName, M::None},
        // Address text.
        {"address text of a second word", none(), 3, PgAddrPar, M::NotApplicable},
        {"address text changed", liveOnly([](TParam& p) { p.ADDRPAR = QStringLiteral("a"); }, 0), 0, PgAddrPar,
         M::Changed},
        // Limits, with and without variable limits (bit 18).
        {"min of a second word", none(), 3, PgMin, M::NotApplicable},
        {"min changed", liveOnly([](TParam& p) { p.LOWLIM = 3; }, 0), 0, PgMin, M::Changed},
        {"min unchanged", none(), 0, PgMin, M::None},
        {"min variable", setBit(flg::VarLimits, 0), 0, PgMin, M::Variable},
        {"min variable and changed", seq(setBit(flg::VarLimits, 0), liveOnly([](TParam& p) { p.LOWLIM = 3; }, 0)), 0,
         PgMin, M::VariableChanged},
        {"min of a 32-bit value changed in its high word only", liveOnly([](TParam& p) { p.LOWLIM = 1; }, 3), 2, PgMin,
         M::Changed},
        {"max of a 32-bit value changed in its high word only", liveOnly([](TParam& p) { p.HIGHLIM = 1; }, 3), 2,
         PgMax, M::Changed},
        {"max variable, the high word changed",
         seq(setBit(flg::VarLimits, 2), liveOnly([](TParam& p) { p.HIGHLIM = 1; }, 3)), 2, PgMax, M::VariableChanged},
        {"min does not follow the max", liveOnly([](TParam& p) { p.HIGHLIM = 1; }, 0), 0, PgMin, M::None},
        // Unit and power, with and without variable power and unit (bit 19).
        {"unit of a list parameter", both([](TParam& p) { p.FLGPRM = F(NtxtFrmt); }, 0), 0, PgUnit, M::NotApplicable},
        {"unit of a second word", none(), 3, PgUnit, M::NotApplicable},
        {"unit changed", liveOnly([](TParam& p) { p.UNITRAZM = 2; }, 0), 0, PgUnit, M::Changed},
        {"unit variable", setBit(flg::VarPowUnit, 0), 0, PgUnit, M::Variable},
        {"unit variable and changed", seq(setBit(flg::VarPowUnit, 0), liveOnly([](TParam& p) { p.UNITRAZM = 2; }, 0)),
         0, PgUnit, M::VariableChanged},
        {"power changed", liveOnly([](TParam& p) { p.FLGPRM = flgWithDecimals(p.FLGPRM, 3); }, 0), 0, PgPower,
         M::Changed},
        {"power variable, the unit changed", seq(setBit(flg::VarPowUnit, 0), liveOnly([](TParam& p) { p.UNITRAZM = 2; }, 0)),
         0, PgPower, M::Variable},
        {"power of a list parameter", both([](TParam& p) { p.FLGPRM = F(NtxtFrmt); }, 0), 0, PgPower,
         M::NotApplicable},
        // Base.
        {"no base", none(), 0, PgBase, M::NotApplicable},
        {"base unchanged", both([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 1); }, 0), 0, PgBase, M::None},
        {"base changed", seq(both([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 1); }, 0),
                             liveOnly([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 2); }, 0)),
         0, PgBase, M::Changed},
        {"base removed shows not applicable",
         seq(both([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 1); }, 0),
             liveOnly([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 0); }, 0)),
         0, PgBase, M::NotApplicable},
        // Non-volatile: not applicable to a current value, changed shows over it.
        {"non-volatile of a current value", none(), 1, PgNonVolatile, M::NotApplicable},
        {"non-volatile changed on a current value", flip(flg::NonVolatile, 1), 1, PgNonVolatile, M::Changed},
        {"non-volatile changed", flip(flg::NonVolatile, 0), 0, PgNonVolatile, M::Changed},
        {"non-volatile of a second word", none(), 3, PgNonVolatile, M::NotApplicable},
        // Always not applicable, changed or not.
        {"variable limits flag", flip(flg::VarLimits, 0), 0, PgVarLimits, M::NotApplicable},
        {"variable power flag", flip(flg::VarPowUnit, 0), 0, PgVarPowUnit, M::NotApplicable},
        {"possible values", none(), 0, PgTextList, M::NotApplicable},
        {"original name", none(), 0, PgOriginalName, M::NotApplicable},
        {"variable visibility", flip(flg::VarVisible, 0), 0, PgVarVisible, M::NotApplicable},
        // Edit type: changed shows over not applicable.
        {"edit type of a current value", none(), 1, PgEditType, M::NotApplicable},
        {"edit type changed on a current value", liveOnly([](TParam& p) { p.FLGPRM = flgWithEditType(p.FLGPRM, 2); }, 1),
         1, PgEditType, M::Changed},
        // Format: not over not applicable.
        {"format changed", liveOnly([](TParam& p) { p.FLGPRM = flgWithFormat(p.FLGPRM, uns16Frmt); }, 0), 0, PgFormat,
         M::Changed},
        {"format of a based value, changed",
         seq(both([](TParam& p) { p.FLGPRM = flgWithBase(p.FLGPRM, 1); }, 0),
             liveOnly([](TParam& p) { p.FLGPRM = flgWithFormat(p.FLGPRM, uns16Frmt); }, 0)),
         0, PgFormat, M::NotApplicable},
        {"format of a float", both([](TParam& p) { p.FLGPRM = F(floatFrmt); }, 2), 2, PgFormat, M::NotApplicable},
        {"format of a list", both([](TParam& p) { p.FLGPRM = F(NtxtFrmt); }, 0), 0, PgFormat, M::NotApplicable},
        {"format of a second word", none(), 3, PgFormat, M::NotApplicable},
        // Default: not applicable to a current value, not over it.
        {"default of a current value, changed", liveOnly([](TParam& p) { p.DEFAULTSET = 9; }, 1), 1, PgDefault,
         M::NotApplicable},
        {"default changed", liveOnly([](TParam& p) { p.DEFAULTSET = 9; }, 0), 0, PgDefault, M::Changed},
        {"default of a 32-bit value, high word changed", liveOnly([](TParam& p) { p.DEFAULTSET = 9; }, 3), 2,
         PgDefault, M::Changed},
        {"help changed", liveOnly([](TParam& p) { p.OFSHLP = QStringLiteral("h"); }, 0), 0, PgHelp, M::Changed},
        {"help of a second word", none(), 3, PgHelp, M::NotApplicable},
        {"group changed", liveOnly([](TParam& p) { p.IDGR = 4; }, 0), 0, PgGroup, M::Changed},
        {"number changed", liveOnly([](TParam& p) { p.IDPRM = 40; }, 0), 0, PgNumber, M::Changed},
        {"number of a second word", none(), 3, PgNumber, M::NotApplicable},
        // Rights: view rights apply to current values; of the edit rights only
        // the Master's shows changed over not applicable.
        {"master view of a current value changed", flip(flg::MasterView, 1), 1, PgMasterView, M::Changed},
        {"master edit of a current value", none(), 1, PgMasterEdit, M::NotApplicable},
        {"master edit of a current value changed", flip(flg::MasterEdit, 1), 1, PgMasterEdit, M::Changed},
        {"techn view changed", flip(flg::TechnView, 0), 0, PgTechnView, M::Changed},
        {"techn edit of a current value changed", flip(flg::TechnEdit, 1), 1, PgTechnEdit, M::NotApplicable},
        {"techn edit changed", flip(flg::TechnEdit, 0), 0, PgTechnEdit, M::Changed},
        {"user view of a current value changed", flip(flg::UserView, 1), 1, PgUserView, M::Changed},
        {"user edit of a current value changed", flip(flg::UserEdit, 1), 1, PgUserEdit, M::NotApplicable},
        {"user edit of a second word", none(), 3, PgUserEdit, M::NotApplicable},
        // Mask, extra flags, register address, function, version.
        {"mask changed", liveOnly([](TParam& p) { p.SHORTNAME = 1; }, 0), 0, PgMask, M::Changed},
        {"extra flags changed", liveOnly([](TParam& p) { p.SHORTNAME = 1; }, 0), 0, PgExtraFlags, M::Changed},
        {"mask of a second word", none(), 3, PgMask, M::NotApplicable},
        {"register address, the number changed", liveOnly([](TParam& p) { p.IDPRM = 40; }, 0), 0, PgRegAddress,
         M::Changed},
        {"register address, the group changed", liveOnly([](TParam& p) { p.IDGR = 4; }, 0), 0, PgRegAddress,
         M::Changed},
        {"register address of a second word", none(), 3, PgRegAddress, M::NotApplicable},
        {"function changed", liveOnly([](TParam& p) { p.FLGPRM = flgWithFunc(p.FLGPRM, 3); }, 0), 0, PgFunc,
         M::Changed},
        {"function of a second word unchanged", none(), 3, PgFunc, M::None},
        {"version changed shows nothing", liveOnly([](TParam& p) { p.VER = 3; }, 0), 0, PgVersion, M::None},
    };
    // The same vector is returned on every call.
    return cases;
}

// Every case starts from a fresh table and a reserve copied before the edit. The reserve thus
// holds the build state unless the edit touches it too, and no case sees another's edits.
TEST_F(ParamGridTest, CellMarksFollowTheColumnRules) {
    for (const MarkCase& c : markCases()) {
        Tbl live = threeRows();
        Tbl res = live;
        c.edit(live, res);
        const ParamGridRow row = paramGridRow(live, res, c.row, c.pelta);
        // The case's description names the failing row of the table.
        EXPECT_EQ(paramCellMark(row, c.column, c.current), c.want) << c.what;
    }
}

// Pins the 24-bit colour value of each mark; None gives 0.
TEST_F(ParamGridTest, MarkColours) {
    EXPECT_EQ(cellMarkRgb(CellMark::None), 0u);
    EXPECT_EQ(cellMarkRgb(CellMark::CurrentRow), 0xAAAA59u);
    EXPECT_EQ(cellMarkRgb(CellMark::NotApplicable), 0xFFFF80u);
    EXPECT_EQ(cellMarkRgb(CellMark::Changed), 0x9DFFBDu);
    EXPECT_EQ(cellMarkRgb(CellMark::VariableChanged), 0x00BF3Fu);
    EXPECT_EQ(cellMarkRgb(CellMark::Variable), 0xC6C600u);
    EXPECT_EQ(cellMarkRgb(CellMark::RowChanged), 0x00FF00u);
}

// Covers an empty reserve and an index past the table (99). Both give None; the past-the-end row
// gives None even when asked as the current row, instead of CurrentRow.
TEST_F(ParamGridTest, ARecordWithoutReserveCopyShowsNoChange) {
    Tbl live = threeRows();
    const ParamGridRow row = paramGridRow(live, {}, 0, false);
    EXPECT_EQ(paramCellMark(row, PgName, false), CellMark::None);
    EXPECT_EQ(paramCellMark(row, PgMin, false), CellMark::None);
    EXPECT_EQ(paramCellMark(paramGridRow(live, live, 99, false), PgName, true), CellMark::None);
}

// ---------------------------------------------------------------------------
// Texts.

TEST_F(ParamGridTest, LimitsAndDefaultByDisplayFormat) {
    // One word goes into all three value fields of the record and the other into the following
    // second-word record, so min, max and default share one expected text.
    struct Case {
        std::uint32_t flgprm;
        std::uint16_t lo, hi;  // the record's LOWLIM and the next record's
        const char16_t* want;
    };
    const Case cases[] = {
        {F(Hex16Frmt), 0x1F, 0, u"$1F"},
        {F(int16Frmt, 1), std::uint16_t(-125), 0, u"-12,5"},
        {F(HourMinFrmt), 125, 0, u"02:05"},
        {F(MinSecFrmt), 61, 0, u"01:01"},
        {F(floatFrmt, 1), 0x0000, 0x3FC0, u"1,5"},
        {F(int32Frmt), 0x86A0, 0x0001, u"100000"},
        {F(HmsFrmt), 3725 & 0xFFFF, 0, u"01:02:05"},
        {F(adrFrmt), 5 * 128 + 7, 0, u"05:07"},
        {F(uns16Frmt, 2), 65535, 0, u"655,35"},
        {F(uns32Frmt), 0, 1, u"65536"},
        {F(refJrnFmt), 2 * 128 + 3, 0, u"02:03"},
        {F(Hex32Frmt), 0x5678, 0x1234, u"$12345678"},
        {F(IPv4Frmt), 0x0101, 0xC0A8, u"192.168.001.001"},
    };
    // Each case installs a fresh two-record table, so no record from the previous case acts as a
    // high word.
    for (const Case& c : cases) {
        Tbl t;
        // Kind "UST_X" makes the record a setpoint, whose default is shown; a current value's
        // default stays empty, as PropertyColumns shows.
        TParam p = rec("UST_X", c.flgprm);
        p.LOWLIM = c.lo;
        p.HIGHLIM = c.lo;
        p.DEFAULTSET = c.lo;
        // The second record carries the high word in all three fields, so min, max and default
        // each find their own high half.
        TParam second = rec("UST_X", F(sec2Frmt));
        second.LOWLIM = second.HIGHLIM = second.DEFAULTSET = c.hi;
        t.push_back(p);
        t.push_back(second);
        install(t);
        const QString want = QString::fromUtf16(c.want);
        EXPECT_EQ(text(0, PgMin), want) << "format " << flgFormat(c.flgprm);
        EXPECT_EQ(text(0, PgMax), want) << "format " << flgFormat(c.flgprm);
        EXPECT_EQ(text(0, PgDefault), want) << "format " << flgFormat(c.flgprm);
        // The format name is compared with what GetFrmtNamePrm gives for the same table, not with
        // a literal.
        EXPECT_EQ(text(0, PgFormat), GetFrmtNamePrm(t, 0));
    }
}

// A list parameter shows its limits as plain indexes and its default as the text at that index:
// DEFAULTSET 1 picks the second text.
TEST_F(ParamGridTest, AListParameterShowsIndexesAsLimitsAndItsTextAsDefault) {
    TParam p = rec("UST_LIST_TEXT", F(NtxtFrmt));
    p.Texts = {QStringLiteral(u"Выкл"), QStringLiteral(u"Вкл"), QStringLiteral(u"Авто")};
    p.LOWLIM = 0;
    p.HIGHLIM = 2;
    p.DEFAULTSET = 1;
    p.TextNet = QStringLiteral("TXT_MODE");
    install({p});
    EXPECT_EQ(text(0, PgMin), QStringLiteral("0"));
    EXPECT_EQ(text(0, PgMax), QStringLiteral("2"));
    EXPECT_EQ(text(0, PgDefault), QStringLiteral(u"Вкл"));
    EXPECT_EQ(text(0, PgTextList), QStringLiteral("TXT_MODE"));
    EXPECT_EQ(text(0, PgFormat), QStringLiteral("NtxtFrmt"));
    // A default past the texts shows its number, not an empty cell.
    p.DEFAULTSET = 5;
    install({p});
    EXPECT_EQ(text(0, PgDefault), QStringLiteral("5"));
}

// Record a is followed by a uns16 record, not a sec2 one, yet its high word is still taken from
// it: 1*65536+5 = 65541. Record b is last and has no following record, so its high word is 0 and
// it shows 5.
TEST_F(ParamGridTest, TheLast32BitRecordFormatsWithAHighWordOf0) {
    TParam a = rec("UST_A", F(int32Frmt));
    a.LOWLIM = 5;
    TParam b = rec("UST_B", F(int32Frmt));
    b.LOWLIM = 5;
    TParam next = rec("UST_C", F(uns16Frmt));
    next.LOWLIM = 1;
    install({a, next, b});
    EXPECT_EQ(text(0, PgMin), QStringLiteral("65541"));  // the next record's word as high half
    EXPECT_EQ(text(2, PgMin), QStringLiteral("5"));
}

// The second-word record has its own address text, help and mask set. The listed columns still
// show empty, while address, name, format, group, number and the variable-limits flag are shown.
TEST_F(ParamGridTest, SecondWordRowsAreMostlyEmpty) {
    TParam a = rec("UST_A", F(int32Frmt), 3, 4);
    TParam s = rec("UST_A", F(sec2Frmt), 3, 5);
    s.ADDRPAR = QStringLiteral("x");
    s.OFSHLP = QStringLiteral("help");
    s.SHORTNAME = 0xAB;
    s.Name = QStringLiteral("A2");
    install({a, s});
    for (int c : {PgAddrPar, PgMin, PgMax, PgUnit, PgPower, PgNonVolatile, PgEditType, PgDefault, PgHelp,
                  PgMasterView, PgMasterEdit, PgTechnView, PgTechnEdit, PgUserView, PgUserEdit, PgMask, PgExtraFlags,
                  PgRegAddress})
        EXPECT_EQ(text(1, c), QString()) << "column " << c;
    // The address column shows the row's index in the table, here 1.
    EXPECT_EQ(text(1, PgAddress), QStringLiteral("1"));
    EXPECT_EQ(text(1, PgName), QStringLiteral("A2"));
    EXPECT_EQ(text(1, PgFormat), QStringLiteral("sec2Frmt"));
    EXPECT_EQ(text(1, PgGroup), QStringLiteral("3"));
    EXPECT_EQ(text(1, PgNumber), QStringLiteral("5"));
    EXPECT_EQ(text(1, PgVarLimits), QStringLiteral(u"Нет"));
}

// One current value with every property set. The expected texts show how the indexes are resolved:
// UNITRAZM 1 picks TblEdIzm's second entry, base 2 picks BaseNames' second entry, and function 1
// picks FunctTextList[1]. Group 5 and number 5 give register 5*128+5 = 645 = 0x285. Mask and extra
// flags both print SHORTNAME as eight hex digits, and VER 0x8003 prints as 32771.
TEST_F(ParamGridTest, PropertyColumns) {
    TParam p = rec("TEK_SPEED", F(uns16Frmt, 2, 2) | flg::NonVolatile | flg::MasterView | flg::TechnEdit |
                                    flg::VarLimits | flg::VarVisible,
                   5, 5);
    // Function and edit type are packed into the same flag word after the other bits are set, so
    // they do not clear them.
    p.FLGPRM = flgWithEditType(flgWithFunc(p.FLGPRM, 1), 2);
    p.FullName = QStringLiteral(u"Скорость");
    p.ADDRPAR = QStringLiteral("A.1");
    p.UNITRAZM = 1;
    p.OFSHLP = QStringLiteral("help");
    p.SHORTNAME = 0xABCD;
    p.VER = 0x8003;
    p.DEFAULTSET = 12;
    install({p});
    // Set after install; the texts are read from the model when text() is called.
    model().TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
    model().BaseNames = {{QStringLiteral("Base1"), 100}, {QStringLiteral(u"Uном"), 380}};
    derivedTables().FunctTextList = {QStringLiteral("Func0"), QStringLiteral("Func1")};
    const struct {
        int column;
        const char16_t* want;
    } cases[] = {
        {PgAddress, u"0"},          {PgName, u"P5"},           {PgFullName, u"Скорость"},
        {PgAddrPar, u"A.1"},        {PgUnit, u"В"},            {PgPower, u"2"},
        {PgBase, u"Uном"},          {PgNonVolatile, u"Да"},    {PgVarLimits, u"Да"},
        {PgVarPowUnit, u"Нет"},     {PgEditType, u"Ред всегда"}, {PgFormat, u"uns16Frmt"},
        {PgDefault, u""},  // a current value has no default shown
        {PgHelp, u"help"},          {PgOriginalName, u"TEK_SPEED"}, {PgGroup, u"5"},
        {PgNumber, u"5"},           {PgMasterView, u"Да"},     {PgMasterEdit, u"Нет"},
        {PgTechnView, u"Нет"},      {PgTechnEdit, u"Да"},      {PgUserView, u"Нет"},
        {PgUserEdit, u"Нет"},       {PgMask, u"0000ABCD"},     {PgExtraFlags, u"0000ABCD"},
        {PgRegAddress, u"0x0285 (645)"}, {PgFunc, u"Func1"},   {PgVarVisible, u"Да"},
        {PgVersion, u"32771"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(0, c.column), QString::fromUtf16(c.want)) << "column " << c.column;
}

// Out-of-range indexes: unit 500 and edit type 6 give an empty cell, while base 9 and function 14
// show their number.
TEST_F(ParamGridTest, IndexesBeyondTheirTablesShowEmptyOrTheNumber) {
    TParam p = rec("UST_X", F(int16Frmt, 0, 9));
    p.FLGPRM = flgWithFunc(p.FLGPRM, 14);
    p.FLGPRM = flgWithEditType(p.FLGPRM, 6);
    p.UNITRAZM = 500;
    install({p});
    model().TblEdIzm = {{QStringLiteral("bezRasm"), QString()}};
    model().BaseNames = {{QStringLiteral("Base1"), 100}};
    derivedTables().FunctTextList = {QStringLiteral("Func0")};
    EXPECT_EQ(text(0, PgUnit), QString());
    EXPECT_EQ(text(0, PgBase), QStringLiteral("9"));
    EXPECT_EQ(text(0, PgFunc), QStringLiteral("14"));
    EXPECT_EQ(text(0, PgEditType), QString());
    // A base beyond BaseNames is shown unscaled rather than failing.
    p.LOWLIM = 40;
    install({p});
    EXPECT_FALSE(text(0, PgMin).isEmpty());
}

// ---------------------------------------------------------------------------
// The model over the live table.

TEST_F(ParamGridTest, ModelRowsAndColumns) {
    // Without a table the model has no rows and no version column, and asking for a cell of row 0
    // gives an empty text.
    ParamGridModel empty;
    EXPECT_EQ(empty.rowCount(), 0);  // only the view's header row shows
    EXPECT_EQ(empty.columnCount(), 31);
    EXPECT_EQ(empty.cellText(0, PgName), QString());

    install(threeRows());
    // With CountVer 2 the version column is added, so after ShowStringGrid1 there are 32 columns;
    // with CountVer 1 there are 31 again. The header list itself always has all 32.
    derivedTables().CountVer = 2;
    empty.ShowStringGrid1();
    EXPECT_EQ(empty.rowCount(), 4);
    EXPECT_EQ(empty.columnCount(), 32);
    EXPECT_EQ(empty.headerData(PgVersion, Qt::Horizontal).toString(),
              QStringLiteral(u"Версия (Functional- (LedName (6-7))"));
    derivedTables().CountVer = 1;
    empty.ShowStringGrid1();
    EXPECT_EQ(empty.columnCount(), 31);
    EXPECT_EQ(paramGridHeaders().size(), 32);
}

// Marks are cached per paint: an edit made after beginPaint shows only from the next beginPaint.
// setCurrentRow takes effect without a new paint, and the MarkRole data carries the same mark as
// an int.
TEST_F(ParamGridTest, ModelMarksFollowEditsFromTheNextPaint) {
    install(threeRows());
    ParamGridModel m;
    m.beginPaint();
    EXPECT_EQ(m.cellMark(0, PgMin), CellMark::None);
    model().TblParam[0].LOWLIM = 11;
    // Within one paint a row's marks are worked out once.
    EXPECT_EQ(m.cellMark(0, PgMin), CellMark::None);
    m.beginPaint();
    EXPECT_EQ(m.cellMark(0, PgMin), CellMark::Changed);
    EXPECT_EQ(m.cellMark(0, PgName), CellMark::RowChanged);
    m.setCurrentRow(0);
    EXPECT_EQ(m.cellMark(0, PgName), CellMark::CurrentRow);
    EXPECT_EQ(m.data(m.index(0, PgAddress), ParamGridModel::MarkRole).toInt(), int(CellMark::CurrentRow));
    // LOWLIM 11 with one decimal shows as 1,1.
    EXPECT_EQ(m.data(m.index(0, PgMin)).toString(), QStringLiteral("1,1"));
    // A table that shrank under the model never fails a paint.
    model().TblParam.resize(1);
    m.beginPaint();
    EXPECT_EQ(m.cellMark(3, PgName), CellMark::None);
    EXPECT_EQ(m.cellText(3, PgName), QString());
}

// Row 0 gets base 1 and variable limits, with 4096 in the reserve and 2048 in the live table. Rows
// 1 and 3 get further edits, so the mark vector holds several different marks to compare across
// views.
TEST_F(ParamGridTest, SwitchingTheViewChangesValuesButNotMarks) {
    Tbl t = threeRows();
    t[0].FLGPRM = F(int16Frmt, 0, 1) | flg::VarLimits;
    t[0].LOWLIM = 4096;
    install(t);
    model().BaseNames = {{QStringLiteral("Base1"), 1000}};
    model().TblParam[0].LOWLIM = 2048;
    model().TblParam[1].FLGPRM ^= flg::MasterEdit;
    model().TblParam[3].DEFAULTSET = 1;
    ParamGridModel m;
    m.ShowStringGrid1();
    // Starts a new paint, so no cached marks are read, then collects every cell's mark in row
    // order.
    auto marks = [&m] {
        m.beginPaint();
        std::vector<CellMark> all;
        for (int r = 0; r < m.rowCount(); ++r)
            for (int c = 0; c < m.columnCount(); ++c) all.push_back(m.cellMark(r, c));
        return all;
    };
    const std::vector<CellMark> before = marks();
    // A limit is an image word like the default (4096 = the base): 2048 of
    // base 1000 is 500, 50,0 in per mille tenths, 2048 without conversion.
    const char16_t* want[] = {u"500", u"50,0", u"2048"};
    // want is indexed by the view value, so this loop depends on BaseViewByBase, BaseViewPercent
    // and BaseViewRaw being 0, 1 and 2.
    for (int view : {BaseViewByBase, BaseViewPercent, BaseViewRaw}) {
        model().BaseViewMode = view;
        EXPECT_EQ(m.cellText(0, PgMin), QString::fromUtf16(want[view])) << "view " << view;
        EXPECT_EQ(marks(), before) << "view " << view;
    }
}

// ---------------------------------------------------------------------------
// Widths.

TEST_F(ParamGridTest, StoredWidthsAndColumnRules) {
    // Header width of column c is 100+c, so a column 3 that takes its header width becomes 103.
    auto header = [](int c) { return 100 + c; };
    {
        // Lines that did not convert keep the width the column had.
        std::vector<int> w(31, 70);
        // A stored -1 keeps the column's width of 70, while a stored 0 is applied as 0. Stored
        // entries past the vector's size are dropped, as the two-column case shows.
        applyStoredWidths(w, {10, -1, 0, 55});
        EXPECT_EQ(w[0], 10);
        EXPECT_EQ(w[1], 70);
        EXPECT_EQ(w[2], 0);
        EXPECT_EQ(w[3], 55);
        std::vector<int> few(2, 70);
        applyStoredWidths(few, {1, 2, 3, 4});
        EXPECT_EQ(few, (std::vector<int>{1, 2}));
    }
    // Column 3 is hidden unless VerForPelta is set, and then a stored 0 becomes the header width.
    // Column 26 is hidden with VerForZuro07, and columns 27 and 28 are hidden without it; a shown
    // column keeps its 70.
    struct Case {
        bool pelta, zuro;
        int stored3;
        int want3, want26, want27, want28;
    };
    const Case cases[] = {
        {false, false, 55, 0, 70, 0, 0},
        {true, false, 55, 55, 70, 0, 0},
        {true, false, 0, 103, 70, 0, 0},  // a stored 0 becomes the header width
        {false, true, 55, 0, 0, 70, 70},
    };
    for (const Case& c : cases) {
        std::vector<int> w(32, 70);
        w[3] = c.stored3;
        TProjectNastr n;
        n.VerForPelta = c.pelta;
        n.VerForZuro07 = c.zuro;
        // The header width is asked through the callback, so the rules can be checked without a
        // view.
        applyColumnRules(w, n, header);
        EXPECT_EQ(w[3], c.want3) << c.pelta << c.zuro;
        EXPECT_EQ(w[26], c.want26) << c.pelta << c.zuro;
        EXPECT_EQ(w[27], c.want27) << c.pelta << c.zuro;
        EXPECT_EQ(w[28], c.want28) << c.pelta << c.zuro;
    }
}

}  // namespace
}  // namespace movra
