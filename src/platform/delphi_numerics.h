#pragma once
// The run-time numerics the drive's files and texts were made with.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace movra {

// Round to nearest, ties to even (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2).
// NaN, infinities and values beyond 64 bits give INT64_MIN, as the x87 does.
std::int64_t Round(double v);
// Toward zero.
std::int64_t Trunc(double v);

// Fixed-point text with exactly `decimals` decimals and the given separator
// (FloatToStrF ffFixed: the decimal text is rounded half away from zero).
QString formatFixed(double v, int decimals, QChar decimalSeparator);

// Upper-case hexadecimal with at least `digits` digits (IntToHex).
QString IntToHex(std::uint64_t v, int digits);
// "$" followed by IntToHex.
QString dollarHex(std::uint64_t v, int digits);

// Integer parsing as StrToInt: leading and trailing blanks, an optional sign,
// decimal, "$" or "0x"/"0X" hexadecimal; anything else (trailing garbage, an
// empty text, overflow of 32 bits) fails. Hexadecimal may use every bit of the
// width: "$FFFFFFFF" is -1 for TryStrToInt, as the run time gives.
bool TryStrToInt(QStringView text, std::int32_t& out);
bool TryStrToInt64(QStringView text, std::int64_t& out);
std::int32_t StrToIntDef(QStringView text, std::int32_t def);
std::int64_t StrToInt64Def(QStringView text, std::int64_t def);

// TDateTime: days since 1899-12-30, the fraction the time of day (for negative
// values the integer part is the day and the fraction's absolute value the time).
// Local wall-clock times; a non-finite or absurd day count gives an invalid QDateTime.
QDateTime dateTimeFromDays(double days);
double daysFromDateTime(const QDateTime& dt);
QDate dateFromDays(int days);
int daysFromDate(const QDate& d);

}  // namespace movra
