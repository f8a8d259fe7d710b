/*
 * Pins down the Delphi-style numeric helpers against fixed tables: rounding with ties to even,
 * truncation, fixed-point text with a chosen decimal separator, hexadecimal text, integer parsing
 * with decimal and hex prefixes, and conversion between day counts and dates. Each test walks a
 * table of inputs and expected results and prints the failing input. Round and Trunc give the
 * smallest int64 for NaN, infinities and values too large for int64.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/delphi_numerics.h"

using namespace movra;

TEST(DelphiNumerics, RoundTiesToEven) {
    // Ties go to the even neighbour on both signs (2.5 to 2, -1.5 to -2). 1e15 + 0.5 is stored
    // exactly, so its tie goes to the even 1000000000000000. 2^52 + 1 has no fraction bits, so it
    // must come back unchanged.
    const struct { double v; std::int64_t r; } cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},  {-1.5, -2}, {-2.5, -2},
        {0.49999, 0}, {0.50001, 1}, {-0.50001, -1}, {2.4, 2}, {2.6, 3}, {-2.6, -3},
        {1e15 + 0.5, 1000000000000000}, {4503599627370497.0, 4503599627370497},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.v), c.r) << c.v;
}

TEST(DelphiNumerics, TruncTowardZero) {
    // The fraction is dropped toward zero, so -2.999 gives -2; 123456789012.7 needs more than 32
    // bits.
    const struct { double v; std::int64_t r; } cases[] = {
        {0.9, 0}, {-0.9, 0}, {2.999, 2}, {-2.999, -2}, {123456789012.7, 123456789012}};
    for (const auto& c : cases) EXPECT_EQ(Trunc(c.v), c.r) << c.v;
}

TEST(DelphiNumerics, OutOfRangeGivesIndefinite) {
    // 1e19 exceeds the int64 maximum of about 9.22e18, so it lands here like NaN.
    const auto indefinite = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(Round(std::nan("")), indefinite);
    EXPECT_EQ(Round(1e19), indefinite);
    EXPECT_EQ(Trunc(-std::numeric_limits<double>::infinity()), indefinite);
}

TEST(DelphiNumerics, FormatFixed) {
    // Rounding works on the double's shortest decimal text. 1.005 is stored just below 1.005, yet
    // it gives 1,01.
    const struct { double v; int dec; const char* text; } cases[] = {
        {0.125, 2, "0,13"},      // half away from zero on the shortest decimal
        {2.675, 2, "2,68"},      // binary value is 2.67499999..., its shortest text is 2.675
        {-2.675, 2, "-2,68"},
        {1.005, 2, "1,01"},
        {0.0, 2, "0,00"},
        {-0.001, 2, "0,00"},     // no minus sign on a zero result
        {-0.005, 2, "-0,01"},
        {999.995, 2, "1000,00"}, // carry through every digit
        {12.0, 0, "12"},
        {12.5, 0, "13"},
        {-12.5, 0, "-13"},
        {0.1, 5, "0,10000"},
        {123456.789, 1, "123456,8"},
        {1e20, 1, "100000000000000000000,0"},
        {1.23e-10, 3, "0,000"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatFixed(c.v, c.dec, QLatin1Char(',')), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(formatFixed(3.14159, 3, QLatin1Char('.')), QStringLiteral("3.142"));
    // NaN and infinities come out as fixed words rather than digits.
    EXPECT_EQ(formatFixed(std::nan(""), 2, QLatin1Char(',')), QStringLiteral("NAN"));
    EXPECT_EQ(formatFixed(-std::numeric_limits<double>::infinity(), 2, QLatin1Char(',')), QStringLiteral("-INF"));
}

TEST(DelphiNumerics, Hex) {
    // IntToHex pads to at least the given width but never cuts (0xABC at width 2 gives ABC).
    // dollarHex puts a dollar sign before the same text.
    EXPECT_EQ(IntToHex(0, 4), QStringLiteral("0000"));
    EXPECT_EQ(IntToHex(0xABC, 2), QStringLiteral("ABC"));
    EXPECT_EQ(IntToHex(0x1f, 4), QStringLiteral("001F"));
    // All 64 bits set prints in full, so the value is taken as unsigned.
    EXPECT_EQ(IntToHex(0xFFFFFFFFFFFFFFFFull, 1), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(dollarHex(0x2B, 2), QStringLiteral("$2B"));
    EXPECT_EQ(dollarHex(0x1234, 8), QStringLiteral("$00001234"));
}

TEST(DelphiNumerics, TryStrToIntTable) {
    // Blanks around the number are skipped, and a sign may precede a $ or 0x prefix. Hex takes the
    // whole 32-bit pattern, so $FFFFFFFF is -1 while decimal 2147483648 overflows.
    const struct { const char* text; bool ok; std::int32_t value; } cases[] = {
        {"0", true, 0},
        {"123", true, 123},
        {"  42  ", true, 42},
        {"\t7", true, 7},
        {"+5", true, 5},
        {"-17", true, -17},
        {"$1F", true, 31},
        {"$ff", true, 255},
        {"0x10", true, 16},
        {"0X10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},               // hexadecimal uses all 32 bits
        {"$80000000", true, std::numeric_limits<std::int32_t>::min()},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
        {"007", true, 7},
        {"2147483648", false, 0},               // overflow
        {"-2147483649", false, 0},
        {"$100000000", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"1 2", false, 0},
        {"1.5", false, 0},
        {"1,5", false, 0},
        {"--1", false, 0},
        {"$G1", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        // Starts at 12345 so an unset result shows; the value is compared only when the parse
        // succeeds.
        std::int32_t v = 12345;
        const bool ok = TryStrToInt(QString::fromLatin1(c.text), v);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
        if (ok && c.ok) EXPECT_EQ(v, c.value) << c.text;
        // StrToIntDef must agree with TryStrToInt: the parsed value on success, the default -99
        // otherwise.
        EXPECT_EQ(StrToIntDef(QString::fromLatin1(c.text), -99), c.ok ? c.value : -99) << c.text;
    }
}

TEST(DelphiNumerics, TryStrToInt64Table) {
    // The same rules at 64 bits: $FFFFFFFFFFFFFFFF is -1, one past the maximum fails, and an
    // exponent such as 1e3 is refused.
    const struct { const char* text; bool ok; std::int64_t value; } cases[] = {
        {"2147483648", true, 2147483648LL},
        {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {" 0x7fffffffffffffff ", true, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", false, 0},
        {"$10000000000000000", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t v = 0;
        const bool ok = TryStrToInt64(QString::fromLatin1(c.text), v);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok && c.ok) EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(DelphiNumerics, DateTimeFromDays) {
    // Days count from 30 December 1899. The whole part picks the day and the fraction the time,
    // taken by its size for negative days, so 2.75 is 1 January 1900 at 18:00.
    const struct { double days; QDateTime expected; } cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
        {45000.0, QDateTime(QDate(2023, 3, 15), QTime(0, 0))},
        {45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},   // day -1, time 0.25
        {-0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},   // day 0, time 0.5
        {1.0 / 86400.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1))},
        {0.99999999999, QDateTime(QDate(1899, 12, 31), QTime(0, 0))},  // rounds up into the next day
    };
    for (const auto& c : cases) EXPECT_EQ(dateTimeFromDays(c.days), c.expected) << c.days;
    // NaN gives an invalid QDateTime rather than some date.
    EXPECT_FALSE(dateTimeFromDays(std::nan("")).isValid());
}

TEST(DelphiNumerics, DaysFromDateTimeRoundTrips) {
    // The last value is 36526 days plus 13/24, which the table means as 1 January 2000 at 13:00.
    const double values[] = {0.0, 2.75, 45000.0, 45000.5, -1.25, 36526.0 + 13.0 / 24.0};
    // A tolerance of 1e-9 day is about 0.09 ms.
    for (double v : values) EXPECT_NEAR(daysFromDateTime(dateTimeFromDays(v)), v, 1e-9) << v;
    EXPECT_EQ(dateFromDays(45000), QDate(2023, 3, 15));
    EXPECT_EQ(daysFromDate(QDate(2023, 3, 15)), 45000);
    EXPECT_EQ(daysFromDate(QDate(1899, 12, 30)), 0);
    // Dates before the epoch count negative: 1 December 1899 lies 29 days before 30 December.
    EXPECT_EQ(daysFromDate(QDate(1899, 12, 1)), -29);
    EXPECT_EQ(dateFromDays(-29), QDate(1899, 12, 1));
}
