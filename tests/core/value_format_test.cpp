// Display formats: raw register values to texts and back, base scaling, names
// and pickers. Expected texts and values are worked out by hand from the
// format rules; the separators are pinned ("," decimal, "." date, ":" time)
// unless a test sets others.
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/project_model.h"
#include "core/value_format.h"
#include "platform/workstation.h"

// Readable texts in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace movra {
namespace {

// Sentinel preloaded into every parse output. parse and parseEx return it when conversion fails,
// and the tables use it as the expected value, so an entry of kUntouched means the text must be
// refused.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// Converts one record through ParamToParamUni, so the wide-name lookup GetFrmtNamePrmW can be
// checked against the same record as GetFrmtNamePrm.
TParamUni toUni(const TParam& p) {
    TParamUni u;
    ParamToParamUni(p, u);
    return u;
}

// Builds a format word by putting the decimal count, then the base number, on the bare code. For
// example, F(3, 1, 1) is an int16Frmt word with one decimal and base 1. Failure messages decode it
// back with flgFormat and flgDecimals.
std::uint32_t F(int code, int decimals = 0, int base = 0) {
    return flgWithBase(flgWithDecimals(std::uint32_t(code), decimals), base);
}

// Every TEST_F here starts and ends with an empty project model and the pinned workstation.
// Records, bases, view modes, drive values and separators set by one test therefore never reach
// the next.
class ValueFormatTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    // Runs on both SetUp and TearDown, so the global model and the workstation are reset before
    // the first test and after the last one too.
    static void resetAll() {
        model().reset();
        setWorkstation(Workstation::pinned());
    }

    // Appends a record; the drive's decimal power defaults to the format word's.
    static int add(std::uint32_t flgprm, std::vector<QString> texts = {}, int drivePow = -1, int group = 1,
                   int number = -1) {
        ProjectModel& m = model();
        TParam p;
        p.FLGPRM = flgprm;
        p.Texts = std::move(texts);
        p.IDGR = std::uint8_t(group);
        // The parameter number defaults to the record's index, so consecutive records get distinct
        // numbers within group 1. Tests that later name a record by prmCode pass their own group
        // and number.
        p.IDPRM = std::uint8_t(number < 0 ? int(m.TblParam.size()) : number);
        m.TblParam.push_back(p);
        // TblPrmUnitPow is kept parallel to TblParam, one entry per record at the same index.
        // drivePow −1 copies the format word's decimals, so the plain and drive variants agree
        // unless a test sets another power. For example, add(F(12, 1), {}, 3) shows 1234 as
        // "123,4" plain and "1,234" by drive.
        m.TblPrmUnitPow.push_back({drivePow < 0 ? flgDecimals(flgprm) : drivePow, 0});
        // The returned index is what show, parse and the library calls take as the parameter
        // index.
        return int(m.TblParam.size()) - 1;
    }

    // Replaces the whole base table. The base number in a format word picks the coefficient at
    // position base − 1, so setBases({2048, ...}) gives base 1 the coefficient 2048.
    static void setBases(std::vector<std::int32_t> coefficients) {
        model().BaseNames.clear();
        int n = 1;
        for (std::int32_t c : coefficients)
            model().BaseNames.push_back({QStringLiteral("Base%1").arg(n++), c});
    }

    // The output is seeded with "stale" so a conversion that writes nothing stands out. Success is
    // required, with index and Lo in the failure message. Hi defaults to 0 and UseBase to false,
    // which is the raw display.
    static QString show(int index, std::uint16_t lo, std::uint16_t hi = 0, bool useBase = false) {
        QString s = QStringLiteral("stale");
        const bool ok = PrmValueToStr(s, lo, hi, index, useBase);
        EXPECT_TRUE(ok) << "index " << index << " lo " << lo;
        return s;
    }

    // Runs both drive-aware writers on the same inputs and requires identical text, so each showEx
    // check covers PrmValueToStrEx and PrmValueToWideStr. Hi is always 0 here, so only 16-bit
    // values pass through it.
    static QString showEx(int index, std::uint16_t lo, bool useBase, bool byDrive) {
        QString s;
        EXPECT_TRUE(PrmValueToStrEx(s, lo, 0, index, useBase, byDrive));
        QString w;
        EXPECT_TRUE(PrmValueToWideStr(w, lo, 0, index, useBase, byDrive));
        EXPECT_EQ(s, w);
        return s;
    }

    // Parses with StrToPrmValue; kUntouched when it fails (the value must stay).
    static std::uint32_t parse(int index, const QString& text, bool useBase = false) {
        std::uint32_t v = kUntouched;
        if (!StrToPrmValue(text, v, std::uint16_t(index), useBase)) {
            EXPECT_EQ(v, kUntouched) << "a failed conversion changed the value";
            return kUntouched;
        }
        return v;
    }

    // Same contract as parse, for StrToPrmValueEx. That reader takes the decimal power from
    // TblPrmUnitPow and, with UseBase, can scale by the live drive values.
    static std::uint32_t parseEx(int index, const QString& text, bool useBase = false) {
        std::uint32_t v = kUntouched;
        if (!StrToPrmValueEx(text, v, std::uint16_t(index), useBase)) {
            EXPECT_EQ(v, kUntouched);
            return kUntouched;
        }
        return v;
    }
};

// ---------------------------------------------------------------------------
// Raw value to text, every format.

struct ShowCase {
    // flgprm is a word built with F; lo and hi are the two registers, and hi matters only for
    // two-register formats. text is the exact display under the pinned separators.
    std::uint32_t flgprm;
    std::uint16_t lo;
    std::uint16_t hi;
    const char16_t* text;
};

// Worked examples: F(3, 1) with Lo 65535 reads the word signed as −1 and divides by 10, giving
// "-0,1". F(15, 2) with Lo 255 takes 255 × 10^−2 = 2.55, keeps the integer 2 and pads it to
// "$0002". F(10) with Lo 1285 splits 1285 = 10 × 128 + 5 into "10:05".
TEST_F(ValueFormatTest, RawValuesShowAsTheirFormatsText) {
    const ShowCase cases[] = {
        // Hex16Frmt: "$" and at least two upper-case digits.
        {F(2), 0, 0, u"$00"},
        {F(2), 10, 0, u"$0A"},
        {F(2), 255, 0, u"$FF"},
        {F(2), 4096, 0, u"$1000"},
        {F(2), 0xABCD, 0, u"$ABCD"},
        // int16Frmt: signed, d decimals.
        {F(3, 1), 65535, 0, u"-0,1"},
        {F(3, 0), 32767, 0, u"32767"},
        {F(3, 0), 32768, 0, u"-32768"},
        {F(3, 2), 1234, 0, u"12,34"},
        {F(3, 2), 5, 0, u"0,05"},
        {F(3, 3), 64536, 0, u"-1,000"},
        {F(3, 7), 32767, 0, u"0,0032767"},
        // HourMinFrmt / MinSecFrmt.
        {F(4), 75, 0, u"01:15"},
        {F(4), 0, 0, u"00:00"},
        {F(5), 3725, 0, u"62:05"},
        {F(5), 65535, 0, u"1092:15"},
        // floatFrmt: the single in Hi:Lo; more than 10 integer digits go scientific.
        {F(6, 2), 0x0000, 0x3FC0, u"1,50"},
        {F(6, 1), 0x0000, 0xC010, u"-2,3"},  // -2.25, the half away from zero
        {F(6, 3), 0xCCCD, 0x3DCC, u"0,100"},
        {F(6, 7), 0x2065, 0x47F1, u"123456,7891000"},  // 123456.7890625, 10 significant digits
        {F(6, 0), 0x0000, 0x0000, u"0"},
        {F(6, 0), 0x02F9, 0x5015, u"1E10"},
        // int32Frmt.
        {F(7, 1), 0xFFFE, 0xFFFF, u"-0,2"},
        {F(7, 0), 0x0000, 0x0001, u"65536"},
        {F(7, 2), 0x0000, 0x8000, u"-21474836,48"},
        {F(7, 0), 0xFFFF, 0x7FFF, u"2147483647"},
        // HmsFrmt: hours may have more than two digits.
        {F(8), 3725, 0, u"01:02:05"},
        {F(8), 0x5180, 0x0001, u"24:00:00"},
        {F(8), 0x7E40, 0x0005, u"100:00:00"},
        // UTimeFrmt: seconds since 1970-01-01.
        {F(9), 0, 0, u"01.01.1970 00:00:00"},
        {F(9), 0x517F, 0x0001, u"01.01.1970 23:59:59"},
        {F(9), 0xF100, 0x6553, u"14.11.2023 22:13:20"},
        {F(9), 0xFFFF, 0xFFFF, u"07.02.2106 06:28:15"},
        // adrFrmt / refJrnFmt: group ":" number.
        {F(10), 1285, 0, u"10:05"},
        {F(10), 0, 0, u"00:00"},
        {F(10), 127, 0, u"00:127"},
        {F(10), 65535, 0, u"511:127"},
        {F(14), 1285, 0, u"10:05"},
        // MonDayFrmt: day of the year.
        {F(11), 31, 0, u"31.01"},
        {F(11), 32, 0, u"01.02"},
        {F(11), 60, 0, u"29.02"},
        {F(11), 0, 0, u"00.01"},
        {F(11), 335, 0, u"30.11"},
        {F(11), 336, 0, u"01.12"},
        {F(11), 366, 0, u"31.12"},
        {F(11), 400, 0, u"65.12"},
        // uns16Frmt, ConfigFrmt, OsUpdateFrmt.
        {F(12, 2), 65535, 0, u"655,35"},
        {F(12, 0), 65535, 0, u"65535"},
        {F(16, 1), 123, 0, u"12,3"},
        {F(17, 3), 7, 0, u"0,007"},
        // uns32Frmt.
        {F(13, 3), 0xFFFF, 0xFFFF, u"4294967,295"},
        {F(13, 0), 0, 1, u"65536"},
        // Hex32Frmt: the integer part of value × 10^−d, at least four digits.
        {F(15, 0), 0x3456, 0x0012, u"$123456"},
        {F(15, 0), 0x00FF, 0, u"$00FF"},
        {F(15, 1), 100, 0, u"$000A"},
        {F(15, 2), 255, 0, u"$0002"},
        // IPv4Frmt.
        {F(18), 0x010A, 0xC0A8, u"192.168.001.010"},
        {F(18), 0xFFFF, 0xFFFF, u"255.255.255.255"},
        // Codes without a text.
        {F(19), 5, 0, u""},
        {F(31), 5, 0, u""},
    };
    for (const ShowCase& c : cases) {
        // Each case appends a fresh record, so no two cases share a format word; the model grows
        // by one record per case.
        const int i = add(c.flgprm);
        EXPECT_EQ(show(i, c.lo, c.hi), QString::fromUtf16(c.text))
            << "format " << flgFormat(c.flgprm) << " d " << flgDecimals(c.flgprm) << " lo " << c.lo
            << " hi " << c.hi;
    }
}

// Refused cases are format 0, a list Lo equal to the text count, index 2 past the two records, and
// index −1. The checked refusals empty the output rather than leave "stale".
TEST_F(ValueFormatTest, NoTextForSecondWordsMissingListTextsAndBadIndexes) {
    const int second = add(F(0));
    const int list = add(F(1), {QStringLiteral("Выкл"), QStringLiteral("Вкл")});
    QString s = QStringLiteral("stale");
    EXPECT_FALSE(PrmValueToStr(s, 1, 0, second, false));
    EXPECT_TRUE(s.isEmpty());

    EXPECT_TRUE(PrmValueToStr(s, 1, 0, list, false));
    EXPECT_EQ(s, QStringLiteral("Вкл"));
    s = QStringLiteral("stale");
    EXPECT_FALSE(PrmValueToStr(s, 2, 0, list, false));  // Lo equal to the number of texts
    EXPECT_TRUE(s.isEmpty());

    s = QStringLiteral("stale");
    EXPECT_FALSE(PrmValueToStr(s, 0, 0, 2, false));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_FALSE(PrmValueToStr(s, 0, 0, -1, false));
    EXPECT_FALSE(PrmValueToStrEx(s, 0, 0, 2, false, false));
}

TEST_F(ValueFormatTest, OtherSeparatorsComeFromTheWorkstation) {
    // All three separators change in one Workstation copy installed before any record is shown.
    // TearDown restores the pinned one for the next test.
    Workstation ws = Workstation::pinned();
    ws.decimalSeparator = QLatin1Char('.');
    ws.dateSeparator = QLatin1Char('/');
    ws.timeSeparator = QLatin1Char('-');
    setWorkstation(ws);
    EXPECT_EQ(show(add(F(3, 1)), 65535), QStringLiteral("-0.1"));
    EXPECT_EQ(show(add(F(5)), 3725), QStringLiteral("62-05"));
    EXPECT_EQ(show(add(F(11)), 32), QStringLiteral("01/02"));
    // UTimeFrmt uses both separators: the date separator between day, month and year, and the time
    // separator in the clock part.
    EXPECT_EQ(show(add(F(9)), 0xF100, 0x6553), QStringLiteral("14/11/2023 22-13-20"));
    // Group and number, and IPv4 parts, keep their own separators.
    EXPECT_EQ(show(add(F(10)), 1285), QStringLiteral("10:05"));
    // IPv4 shows Hi's high byte first: Hi 0x0A00 and Lo 0x0001 give 10, 0, 0, 1, each padded to
    // three digits.
    EXPECT_EQ(show(add(F(18)), 0x0001, 0x0A00), QStringLiteral("010.000.000.001"));

    const int i16 = add(F(3, 1));
    // One decimal: "3276.7" × 10 = 32767, the largest signed 16-bit word.
    EXPECT_EQ(parse(i16, QStringLiteral("3276.7")), 32767u);
    EXPECT_EQ(parse(i16, QStringLiteral("3276,7")), 32767u);  // "," becomes "."
    EXPECT_EQ(parse(add(F(5)), QStringLiteral("62-05")), 3725u);
    EXPECT_EQ(parse(add(F(11)), QStringLiteral("01/02")), 32u);
    EXPECT_EQ(parse(add(F(9)), QStringLiteral("14/11/2023 22-13-20")), 1700000000u);
    // Formats read with the plain number reader take only the locale's separator.
    const int u16 = add(F(12, 1));
    EXPECT_EQ(parse(u16, QStringLiteral("12.3")), 123u);
    EXPECT_EQ(parse(u16, QStringLiteral("12,3")), kUntouched);
}

// ---------------------------------------------------------------------------
// Base scaling of int16Frmt values.

TEST_F(ValueFormatTest, BaseScalingByViewMode) {
    // Bases are numbered from 1: base 1 = 2048, base 2 = 5000, base 3 = 20000, base 4 = 8192. In
    // ByBase mode the scaled value is raw × coefficient / 4096 before the format's decimals apply.
    setBases({2048, 5000, 20000, 8192});
    const int b1 = add(F(3, 1, 1));
    const int b2 = add(F(3, 2, 2));
    const int b2d0 = add(F(3, 0, 2));

    // BaseViewMode is model-wide and read at display time, so switching it re-renders the same
    // records differently.
    model().BaseViewMode = BaseViewByBase;
    EXPECT_EQ(show(b1, 100, 0, true), QStringLiteral("5,0"));     // 100 × 2048 / 4096 = 50
    EXPECT_EQ(show(b1, 100, 0, false), QStringLiteral("10,0"));   // UseBase clear: raw
    EXPECT_EQ(show(b2, 1000, 0, true), QStringLiteral("12,21"));  // 1220.703125 → 12.20703125
    EXPECT_EQ(show(b2d0, 1000, 0, true), QStringLiteral("1221"));
    // Halves of the scaled value go away from zero.
    EXPECT_EQ(show(add(F(3, 0, 1)), 1, 0, true), QStringLiteral("1"));       // 0.5
    EXPECT_EQ(show(add(F(3, 0, 1)), 0xFFFF, 0, true), QStringLiteral("-1"));  // -0.5
    EXPECT_EQ(show(add(F(3, 0, 1)), 0xFFFE, 0, true), QStringLiteral("-1"));  // -1

    model().BaseViewMode = BaseViewPercent;  // per mille of 4096 with one decimal
    // The coefficient plays no part in this mode. b1 and b2d0 both map 4096 to 1000 tenths, and
    // b2d0's zero decimals do not remove the one decimal shown.
    EXPECT_EQ(show(b1, 4096, 0, true), QStringLiteral("100,0"));
    EXPECT_EQ(show(b2d0, 100, 0, true), QStringLiteral("2,4"));  // 24.4140625 × 0.1
    EXPECT_EQ(show(b2d0, 100, 0, false), QStringLiteral("100"));

    model().BaseViewMode = BaseViewRaw;  // no decimals
    EXPECT_EQ(show(b2, 1000, 0, true), QStringLiteral("1000"));
    // With UseBase clear, Raw mode still applies the format word's two decimals.
    EXPECT_EQ(show(b2, 1000, 0, false), QStringLiteral("10,00"));
}

TEST_F(ValueFormatTest, DriveVariantsTakePowerAndBasesFromTheDrive) {
    setBases({2048, 5000, 20000, 8192});
    // BaseSpoValue holds a live drive value per base slot, index 0 for base 1. With byDrive the Ex
    // writer uses it in place of the coefficient: b1 gives 100 × 8192 / 4096 = 200.
    model().BaseSpoValue[0] = 8192;
    model().BaseSpoValue[1] = 100;
    model().BaseSpoValue[2] = 4096;
    model().BaseSpoValue[3] = 1024;

    // The drive's decimal power replaces the format word's.
    const int u16 = add(F(12, 1), {}, 3);
    EXPECT_EQ(show(u16, 1234), QStringLiteral("123,4"));
    EXPECT_EQ(showEx(u16, 1234, false, false), QStringLiteral("1,234"));

    const int b1 = add(F(3, 0, 1));
    EXPECT_EQ(showEx(b1, 100, true, false), QStringLiteral("50"));   // coefficient 2048
    EXPECT_EQ(showEx(b1, 100, true, true), QStringLiteral("200"));   // live value 8192

    // Base 4 shows through bases 2 and 3: 4096 × 5000 × 20000 / (4096 × 10000).
    const int k4 = add(F(3, 0, 4), {}, -1, 7, 1);
    EXPECT_EQ(showEx(k4, 4096, true, false), QStringLiteral("10000"));
    // By the drive: 4096 × 100 × 4096 / 10000 / 4096 = 40.96, one decimal.
    const int k4d1 = add(F(3, 1, 4), {}, -1, 7, 2);
    EXPECT_EQ(showEx(k4d1, 4096, true, true), QStringLiteral("4,1"));
    // The plain variant knows no product rule: coefficient of base 4.
    EXPECT_EQ(show(k4, 4096, 0, true), QStringLiteral("8192"));

    // A base-4 parameter that selects a base slot is scaled by base 4 itself.
    model().MassBaseSpo[5].AdrPrm = std::uint16_t(prmCode(7, 1));
    // Worked: by coefficient 4096 × 8192 / 4096 = 8192; by the live BaseSpoValue[3], 4096 × 1024 /
    // 4096 = 1024.
    EXPECT_EQ(showEx(k4, 4096, true, false), QStringLiteral("8192"));
    EXPECT_EQ(showEx(k4, 4096, true, true), QStringLiteral("1024"));
}

// Reading inverts showing. ByBase multiplies by 4096 and divides by the coefficient, or by the
// live value for parseEx: 200 × 4096 / 8192 = 100. Percent multiplies by 4096 / 1000. Raw passes
// the number through.
TEST_F(ValueFormatTest, TextsOfBasedValuesReadBackByViewMode) {
    setBases({2048, 5000});
    model().BaseSpoValue[0] = 8192;
    const int b1 = add(F(3, 1, 1));
    const int b1d0 = add(F(3, 0, 1));

    model().BaseViewMode = BaseViewByBase;
    EXPECT_EQ(parse(b1, QStringLiteral("5,0"), true), 100u);  // 5 × 4096 / 2048 = 10
    // UseBase clear reads "5,0" with the format's single decimal, giving 50.
    EXPECT_EQ(parse(b1, QStringLiteral("5,0"), false), 50u);
    EXPECT_EQ(parseEx(b1d0, QStringLiteral("200"), true), 100u);  // by the live value 8192

    model().BaseViewMode = BaseViewPercent;
    EXPECT_EQ(parse(b1d0, QStringLiteral("2,4"), true), 98u);  // 2.4 × 4096 / 1000 = 9.8304 → 98.3
    EXPECT_EQ(parse(b1d0, QStringLiteral("100,0"), true), 4096u);

    model().BaseViewMode = BaseViewRaw;
    EXPECT_EQ(parse(b1, QStringLiteral("100"), true), 100u);
    // With UseBase clear the plain reader also drops the decimals; the drive variant keeps them.
    const int plain = add(F(3, 1));
    EXPECT_EQ(parse(plain, QStringLiteral("12,3"), false), 12u);
    EXPECT_EQ(parseEx(plain, QStringLiteral("12,3"), false), 123u);
}

// Worked: base 1 is 2048 / 4096 = ½, so 3 → 1.5 → 2 and 5 → 2.5 → 2, both ties going to the even
// neighbour. Base 2 is 16384 / 4096 = 4, so 8191 → 32764 fits while 10000 → 40000 clamps to 32767.
// The format word's two decimals do not enter: 100 halves to 50.
TEST_F(ValueFormatTest, ScalePrmValueRoundsTiesToEvenAndClampsToSigned16) {
    setBases({2048, 16384});
    const int half = add(F(3, 2, 1));
    const int times4 = add(F(3, 0, 2));
    EXPECT_EQ(ScalePrmValue(100, half), 50);
    EXPECT_EQ(ScalePrmValue(3, half), 2);       // 1.5
    EXPECT_EQ(ScalePrmValue(5, half), 2);       // 2.5
    EXPECT_EQ(ScalePrmValue(0xFFFD, half), 0xFFFE);  // -1.5 → -2
    EXPECT_EQ(ScalePrmValue(8191, times4), 32764);
    EXPECT_EQ(ScalePrmValue(10000, times4), 32767);                  // 40000 does not fit
    EXPECT_EQ(ScalePrmValue(std::uint16_t(-10000), times4), 0x8000);  // -40000 neither
    // Everything else unchanged.
    EXPECT_EQ(ScalePrmValue(1234, add(F(12, 0, 1))), 1234);
    EXPECT_EQ(ScalePrmValue(1234, add(F(3, 0, 0))), 1234);
    EXPECT_EQ(ScalePrmValue(1234, add(F(3, 0, 9))), 1234);  // base without an entry
    // Index 999 is past the table, so the raw value comes back as given.
    EXPECT_EQ(ScalePrmValue(1234, 999), 1234);
}

// ---------------------------------------------------------------------------
// Text to raw value.

struct ParseCase {
    std::uint32_t flgprm;
    const char16_t* text;
    std::uint32_t value;  // kUntouched: the text fails
};

// Worked: "12,25" with one decimal is 122.5, rounded to even 122; "12,35" is 123.5 → 124. "-0,1"
// is −1 stored sign-extended to all 32 bits. adrFrmt "10:05" is 10 × 128 + 5 = 1285, and "511:127"
// reaches 65535.
TEST_F(ValueFormatTest, TextsReadBackIntoRawValues) {
    const ParseCase cases[] = {
        // Hex16Frmt: with or without "$"; a value beyond 16 bits fails.
        {F(2), u"$FF", 255},
        {F(2), u"ff", 255},
        {F(2), u" 1000 ", 0x1000},
        {F(2), u"$FFFF", 0xFFFF},
        {F(2), u"$12345", kUntouched},
        {F(2), u"-5", kUntouched},
        {F(2), u"0x10", kUntouched},
        {F(2), u"$FFFFFFFF", kUntouched},
        // int16Frmt: ties to even in both roundings; a value past the signed
        // word (32768..65535 too, which would read back negative) fails.
        {F(3, 1), u"3276,7", 32767},
        {F(3, 1), u"3276.8", kUntouched},
        {F(3, 1), u"3276,8", kUntouched},
        {F(3, 1), u"4000", kUntouched},
        {F(3, 1), u"6553,5", kUntouched},
        {F(3, 1), u"6553,6", kUntouched},
        {F(3, 1), u"7000", kUntouched},
        {F(3, 1), u"-4000", kUntouched},
        {F(3, 1), u"-3276,8", 0xFFFF8000},
        {F(3, 1), u"-0,1", 0xFFFFFFFF},
        {F(3, 2), u"12,34", 1234},
        {F(3, 1), u"12,25", 122},
        {F(3, 1), u"12,35", 124},
        {F(3, 1), u"0,25", 2},
        {F(3, 1), u"0,35", 4},
        {F(3, 0), u"1e2", 100},
        {F(3, 0), u" 7 ", 7},
        {F(3, 0), u"abc", kUntouched},
        {F(3, 0), u"1,2,3", kUntouched},
        // HourMinFrmt / MinSecFrmt.
        {F(5), u"62:05", 3725},
        {F(5), u"7", 420},
        {F(4), u"01:15", 75},
        {F(4), u"1092:15", 65535},
        {F(4), u"1092:16", kUntouched},
        {F(4), u"1:-5", 55},
        {F(4), u"0:-5", kUntouched},
        {F(4), u"-1:0", kUntouched},
        {F(4), u"1:x", kUntouched},
        // floatFrmt: "." or "," as the decimal point; beyond a single fails.
        {F(6), u"1,5", 0x3FC00000},
        {F(6), u"1.5", 0x3FC00000},
        {F(6), u"-2.25", 0xC0100000},
        {F(6), u"1e39", kUntouched},
        {F(6), u"x", kUntouched},
        // int32Frmt: truncated, must fit 32 bits.
        {F(7, 2), u"-1,5", 0xFFFFFF6A},
        {F(7, 2), u"21474836,47", 0x7FFFFFFF},
        {F(7, 2), u"21474836,48", kUntouched},
        {F(7, 2), u"0,019", 1},
        {F(7, 2), u"-0,019", 0xFFFFFFFF},
        {F(7, 2), u"1.5", kUntouched},
        {F(7, 2), u"0,29", 29},  // not the binary product's 28.999999999999996
        {F(7, 0), u"1e3", 1000},
        // HmsFrmt.
        {F(8), u"01:02:05", 3725},
        {F(8), u"1:2", 3720},
        {F(8), u"100", 360000},
        {F(8), u"1193046:28:15", 0xFFFFFFFF},
        {F(8), u"1193046:28:16", kUntouched},
        {F(8), u"1:2:3:4", kUntouched},
        // UTimeFrmt.
        {F(9), u"01.01.1970 00:00:00", 0},
        {F(9), u"14.11.2023 22:13:20", 1700000000},
        {F(9), u"15.11.2023", 1700006400},
        {F(9), u"07.02.2106 06:28:15", 0xFFFFFFFF},
        {F(9), u"07.02.2106 06:28:16", kUntouched},
        {F(9), u"31.12.1969 23:59:59", kUntouched},
        {F(9), u"32.01.2020", kUntouched},
        {F(9), u"14.11.2023 24:00:00", kUntouched},
        {F(9), u"not a date", kUntouched},
        // adrFrmt / refJrnFmt.
        {F(10), u"10:05", 1285},
        {F(10), u"10:5", 1285},
        {F(10), u"10", 1280},
        {F(14), u"10:05", 1285},
        {F(10), u"511:127", 65535},
        {F(10), u"512:0", kUntouched},
        {F(10), u"-1:5", kUntouched},
        // MonDayFrmt.
        {F(11), u"31.01", 31},
        {F(11), u"01.02", 32},
        {F(11), u"29.02", 60},
        {F(11), u"31.12", 366},
        {F(11), u"40.02", kUntouched},
        {F(11), u"30.02", kUntouched},
        {F(11), u"31.04", kUntouched},
        {F(11), u"0.05", kUntouched},
        {F(11), u"0.13", 65535},
        {F(11), u"1.13", kUntouched},
        {F(11), u"1.14", kUntouched},
        {F(11), u"5.-1", kUntouched},
        {F(11), u"70000.01", kUntouched},
        {F(11), u"31", kUntouched},
        // uns16Frmt, ConfigFrmt, OsUpdateFrmt: 0..65535.
        {F(12, 1), u"6553,5", 65535},
        {F(12, 1), u"6553,6", kUntouched},
        {F(12, 1), u"12,25", 122},
        {F(12, 1), u"-0,1", kUntouched},
        {F(12, 0), u"70000", kUntouched},
        {F(16, 0), u"70000", kUntouched},
        {F(17, 0), u"65535", 65535},
        // uns32Frmt: truncated, 0..4294967295.
        {F(13, 0), u"4294967295", 0xFFFFFFFF},
        {F(13, 0), u"4294967296", kUntouched},
        {F(13, 0), u"-1", kUntouched},
        {F(13, 2), u"1,999", 199},
        {F(13, 2), u"0,29", 29},
        {F(13, 0), u"99999999999999999999", kUntouched},
        // Hex32Frmt: the text as shown ("$" optional), up to FFFFFFFF.
        {F(15, 0), u"1F", 0x1F},
        {F(15, 1), u"1F", 310},
        {F(15, 0), u"7FFFFFFF", 0x7FFFFFFF},
        {F(15, 0), u"80000000", 0x80000000u},
        {F(15, 0), u"$FFFFFFFF", 0xFFFFFFFFu},
        {F(15, 0), u"$1F", 0x1F},
        {F(15, 0), u"100000000", kUntouched},
        {F(15, 0), u"-1", kUntouched},
        {F(15, 0), u"G", kUntouched},
        // IPv4Frmt: a missing "." reads as 0; a part beyond one byte fails.
        {F(18), u"192.168.1.10", 0xC0A8010A},
        {F(18), u"10.0.0.1", 0x0A000001},
        {F(18), u"10.0", 0},
        {F(18), u"10", 0},
        {F(18), u"300.1.1.1", kUntouched},
        {F(18), u"1.1.1.256", kUntouched},
        {F(18), u"-1.0.0.0", kUntouched},
        {F(18), u"1.2.3.4.5", kUntouched},
        {F(18), u"a.b.c.d", kUntouched},
    };
    for (const ParseCase& c : cases) {
        const int i = add(c.flgprm);
        // The message carries format code, decimals and text, so a failing row is found among the
        // many cases.
        EXPECT_EQ(parse(i, QString::fromUtf16(c.text)), c.value)
            << "format " << flgFormat(c.flgprm) << " d " << flgDecimals(c.flgprm) << " text \""
            << QString::fromUtf16(c.text).toStdString() << "\"";
    }
}

// List lookup trims the text, matches case-sensitively and takes the first equal entry: two "Вкл"
// give index 1. Code 19 accepts any text but leaves the value at 77. Index 500 past the table
// fails in both readers.
TEST_F(ValueFormatTest, ListTextsEmptyTextsAndFormatsWithoutText) {
    const int list = add(F(1), {QStringLiteral("Выкл"), QStringLiteral("Вкл"), QStringLiteral("Вкл")});
    EXPECT_EQ(parse(list, QStringLiteral("Вкл")), 1u);  // the first equal text
    EXPECT_EQ(parse(list, QStringLiteral(" Выкл ")), 0u);
    EXPECT_EQ(parse(list, QStringLiteral("вкл")), kUntouched);

    EXPECT_EQ(parse(add(F(12)), QStringLiteral("   ")), kUntouched);
    EXPECT_EQ(parse(add(F(12)), QString()), kUntouched);
    EXPECT_EQ(parse(add(F(0)), QStringLiteral("1")), kUntouched);

    std::uint32_t v = 77;
    EXPECT_TRUE(StrToPrmValue(QStringLiteral("anything"), v, std::uint16_t(add(F(19))), false));
    EXPECT_EQ(v, 77u);
    EXPECT_FALSE(StrToPrmValue(QStringLiteral("1"), v, 500, false));
    EXPECT_FALSE(StrToPrmValueEx(QStringLiteral("1"), v, 500, false));
}

TEST_F(ValueFormatTest, DriveReaderDiffers) {
    // Power from the drive instead of the format word.
    const int i16 = add(F(3, 0), {}, 1);
    EXPECT_EQ(parseEx(i16, QStringLiteral("3276,7")), 32767u);
    EXPECT_EQ(parseEx(i16, QStringLiteral("3276,8")), kUntouched);
    EXPECT_EQ(parseEx(i16, QStringLiteral("-3276,8")), 0xFFFF8000u);
    EXPECT_EQ(parse(i16, QStringLiteral("3276,8")), 3277u);  // d = 0 from the format word
    const int u16 = add(F(12, 0), {}, 2);
    EXPECT_EQ(parseEx(u16, QStringLiteral("655,35")), 65535u);
    EXPECT_EQ(parseEx(u16, QStringLiteral("655,36")), kUntouched);
}

// Every 16-bit value of a 16-bit format survives the trip to text and back.
TEST_F(ValueFormatTest, SixteenBitValuesRoundTrip) {
    // Thirteen 16-bit formats, each tried on all 65536 raw words. ASSERT stops at the first
    // failure, so a broken format reports one text instead of thousands.
    const std::uint32_t formats[] = {F(2),    F(3, 0), F(3, 1), F(3, 3), F(4),     F(5),  F(10),
                                     F(11),   F(12, 0), F(12, 2), F(14),  F(16, 1), F(17)};
    for (std::uint32_t f : formats) {
        const int i = add(f);
        for (std::uint32_t raw = 0; raw <= 0xFFFF; ++raw) {
            QString s;
            ASSERT_TRUE(PrmValueToStr(s, std::uint16_t(raw), 0, i, false));
            std::uint32_t back = kUntouched;
            ASSERT_TRUE(StrToPrmValue(s, back, std::uint16_t(i), false))
                << "format " << flgFormat(f) << " text " << s.toStdString();
            // Only the low 16 bits are compared, because signed formats read negatives back
            // sign-extended ("-0,1" gives 0xFFFFFFFF).
            ASSERT_EQ(back & 0xFFFF, raw) << "format " << flgFormat(f) << " text " << s.toStdString();
        }
    }
}

TEST_F(ValueFormatTest, ThirtyTwoBitValuesRoundTrip) {
    // Two-register formats are sampled at boundaries instead of exhaustively: zero, minute, hour
    // and day edges, signed and unsigned limits, and the largest 32-bit value. The full 32 bits
    // must come back.
    const std::uint32_t formats[] = {F(7, 0), F(7, 2), F(8), F(9), F(13, 0), F(13, 3), F(18)};
    const std::uint32_t values[] = {0, 1, 59, 60, 3599, 86399, 86400, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
                                    1700000000, 0x7FFFFFFF, 0x80000000, 0xC0A8010A, 0xFFFFFFFE, 0xFFFFFFFF};
    for (std::uint32_t f : formats) {
        const int i = add(f);
        for (std::uint32_t v : values) {
            QString s;
            // Lo takes the low half and Hi the high half, the order PrmValueToStr expects.
            ASSERT_TRUE(PrmValueToStr(s, std::uint16_t(v), std::uint16_t(v >> 16), i, false));
            std::uint32_t back = kUntouched;
            ASSERT_TRUE(StrToPrmValue(s, back, std::uint16_t(i), false)) << s.toStdString();
            EXPECT_EQ(back, v) << "format " << flgFormat(f) << " text " << s.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// Names, register counts, pickers, separator helpers.

TEST_F(ValueFormatTest, FormatNamesAndRegisterCounts) {
    const char* names[] = {"sec2Frmt",  "NtxtFrmt",  "Hex16Frmt",  "int16Frmt", "HourMinFrmt",
                           "MinSecFrmt", "floatFrmt", "int32Frmt",  "HmsFrmt",   "UTimeFrmt",
                           "adrFrmt",   "MonDayFrmt", "uns16Frmt", "uns32Frmt", "refJrnFmt",
                           "Hex32Frmt", "ConfigFrmt", "OsUpdateFrmt", "IPv4Frmt"};
    // Codes 0 to 18 have names in exactly this order; 19 and −1 give empty text.
    for (int c = 0; c < 19; ++c) EXPECT_EQ(GetFrmtName(c), QLatin1String(names[c]));
    EXPECT_TRUE(GetFrmtName(19).isEmpty());
    EXPECT_TRUE(GetFrmtName(-1).isEmpty());

    // The record-based lookup names code 10 "refFrmt", although GetFrmtName(10) is "adrFrmt", even
    // with decimals and base set. Code 25 and index 3 past the three records give empty text.
    std::vector<TParam> tbl(3);
    tbl[0].FLGPRM = F(10, 2, 3);
    tbl[1].FLGPRM = F(14);
    tbl[2].FLGPRM = F(25);
    EXPECT_EQ(GetFrmtNamePrm(tbl, 0), QStringLiteral("refFrmt"));
    EXPECT_EQ(GetFrmtNamePrm(tbl, 1), QStringLiteral("refJrnFmt"));
    EXPECT_TRUE(GetFrmtNamePrm(tbl, 2).isEmpty());
    EXPECT_TRUE(GetFrmtNamePrm(tbl, 3).isEmpty());
    std::vector<TParamUni> uni{toUni(tbl[0])};
    EXPECT_EQ(GetFrmtNamePrmW(uni, 0), QStringLiteral("refFrmt"));

    for (int c = 0; c < 32; ++c) {
        // Exactly seven codes, 6, 7, 8, 9, 13, 15 and 18, take two registers; every other code
        // from 0 to 31 takes one.
        const bool two = c == 6 || c == 7 || c == 8 || c == 9 || c == 13 || c == 15 || c == 18;
        EXPECT_EQ(GetFrmtRegCount(c), two ? 2 : 1) << c;
    }
}

// Register count 1 selects the ten 16-bit codes and 2 the six 32-bit ones. A code missing from the
// list maps to index 0. An index outside the list, or any index with count 3, comes back unchanged
// as the code.
TEST_F(ValueFormatTest, FormatPickers) {
    const int list16[] = {2, 3, 4, 5, 10, 11, 12, 14, 16, 17};
    const int list32[] = {7, 8, 9, 13, 15, 18};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(FrmtIndexToCode(1, i), list16[i]);
        EXPECT_EQ(FrmtCodeToIndex(1, list16[i]), i);
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(FrmtIndexToCode(2, i), list32[i]);
        EXPECT_EQ(FrmtCodeToIndex(2, list32[i]), i);
    }
    EXPECT_EQ(FrmtCodeToIndex(2, 13), 3);
    EXPECT_EQ(FrmtCodeToIndex(2, 12), 0);
    EXPECT_EQ(FrmtCodeToIndex(1, 7), 0);
    EXPECT_EQ(FrmtCodeToIndex(3, 2), 0);
    EXPECT_EQ(FrmtIndexToCode(2, 6), 6);
    EXPECT_EQ(FrmtIndexToCode(1, 10), 10);
    EXPECT_EQ(FrmtIndexToCode(1, -1), -1);
    EXPECT_EQ(FrmtIndexToCode(3, 1), 1);
}

TEST_F(ValueFormatTest, DecimalSeparatorHelpers) {
    QString s = QStringLiteral("1.5.5");
    // Only the first "." or "," becomes the workstation's separator: "1.5.5" → "1,5.5", and with
    // "." in force "1,5,5" → "1.5,5".
    ToLocalDecimalSeparator(s);  // "," in force
    EXPECT_EQ(s, QStringLiteral("1,5.5"));
    s = QStringLiteral("1,5");
    ToLocalDecimalSeparator(s);
    EXPECT_EQ(s, QStringLiteral("1,5"));

    Workstation ws = Workstation::pinned();
    ws.decimalSeparator = QLatin1Char('.');
    setWorkstation(ws);
    s = QStringLiteral("1,5,5");
    ToLocalDecimalSeparator(s);
    EXPECT_EQ(s, QStringLiteral("1.5,5"));

    s = QStringLiteral("1,5,5");
    // Likewise only the first comma changes.
    CommaToPoint(s);
    EXPECT_EQ(s, QStringLiteral("1.5,5"));
    s = QStringLiteral("15");
    CommaToPoint(s);
    EXPECT_EQ(s, QStringLiteral("15"));
}

// Compares by numeric value: either separator, exponents, leading zeros and −0 all match. No
// rounding is applied ("5,55" ≠ "5,6"). Texts that are not one number never match, not even
// themselves.
TEST_F(ValueFormatTest, SameDecimalNumberComparesValuesNotSpellings) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"5", "5,00", true},      {"50.3", "50,3", true},  {"0,5e1", "5", true},  {"-0", "0,0", true},
        {"007", "7", true},       {"1500", "15e2", true},  {"50.3", "503,0", false},
        {"5,55", "5,6", false},   {"-1", "1", false},      {"abc", "abc", false}, {"", "", false},
        {"1,2,3", "1,2,3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sameDecimalNumber(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace movra
