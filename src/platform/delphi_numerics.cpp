#include "platform/delphi_numerics.h"

#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace movra {
namespace {

constexpr std::int64_t kInvalidInt64 = std::numeric_limits<std::int64_t>::min();
constexpr qint64 kMsecsPerDay = 86400000;

// The value a double too large for 64 bits (or NaN) converts to on the x87
// ("integer indefinite"): the run time the files were made with gives it too.
bool fitsInt64(double v) {
    return std::isfinite(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Parses into an unsigned magnitude with a sign. Hexadecimal texts may use every
// bit of the width (so "$FFFFFFFF" is -1 for 32 bits, as the run time gives);
// decimal texts must fit the signed range.
bool parseInteger(QStringView text, int bits, std::int64_t& out) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    if (i >= end) return false;
    bool negative = false;
    if (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < end && text[i] == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < end && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    } else if (i < end && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        hex = true;
        ++i;
    }
    if (i >= end) return false;
    const std::uint64_t mask = bits == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << bits) - 1);
    std::uint64_t mag = 0;
    if (hex) {
        for (; i < end; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0) return false;
            if (mag > (mask >> 4)) return false;
            mag = (mag << 4) | std::uint64_t(d);
        }
        // Sign-extend the full-width pattern, then apply the sign.
        std::int64_t v;
        if (bits == 64) {
            v = static_cast<std::int64_t>(mag);
        } else {
            const std::uint64_t sign = std::uint64_t(1) << (bits - 1);
            v = (mag & sign) ? static_cast<std::int64_t>(mag | ~mask) : static_cast<std::int64_t>(mag);
        }
        out = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v;
        if (bits < 64) {
            // Wrap into the width (negating the lowest value keeps it).
            const std::uint64_t w = static_cast<std::uint64_t>(out) & mask;
            const std::uint64_t sign = std::uint64_t(1) << (bits - 1);
            out = (w & sign) ? static_cast<std::int64_t>(w | ~mask) : static_cast<std::int64_t>(w);
        }
        return true;
    }
    const std::uint64_t limit = (std::uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    for (; i < end; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9') return false;
        const unsigned d = u - u'0';
        if (mag > (limit - d) / 10) return false;
        mag = mag * 10 + d;
    }
    out = negative ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
    return true;
}

const QDate& epoch() {
    static const QDate d(1899, 12, 30);
    return d;
}

}  // namespace

std::int64_t Round(double v) {
    if (!fitsInt64(v)) return kInvalidInt64;
    // nearbyint uses the current rounding mode, which is round-half-even by default.
    const double r = std::nearbyint(v);
    if (!fitsInt64(r)) return kInvalidInt64;
    return static_cast<std::int64_t>(r);
}

std::int64_t Trunc(double v) {
    if (!fitsInt64(v)) return kInvalidInt64;
    return static_cast<std::int64_t>(v);
}

// The value's decimal digits are taken from its shortest text that reads back as
// the same double ("2.675", not 2.67499999999999982236...), then rounded half away
// from zero at the wanted decimal. The run time the drive's files were written with
// rounds its own decimal digit text the same way, and this keeps a value the user
// typed as 2,675 showing as 2,68 and 0,125 as 0,13. A result that rounds to zero is
// written without a minus sign.
QString formatFixed(double v, int decimals, QChar decimalSeparator) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;

    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: d[.ddd]e±XX
    const auto epos = sci.find('e');
    std::string mant = sci.substr(0, epos);
    const int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mant)
        if (c != '.') digits.push_back(c);
    // Value = 0.digits * 10^(exp10 + 1). Position of the decimal point in digits:
    int point = exp10 + 1;
    // Build an integer-part / fraction digit string with enough room.
    if (point <= 0) {
        digits.insert(0, std::string(size_t(-point), '0'));
        point = 0;
    }
    if (int(digits.size()) < point) digits.append(size_t(point - int(digits.size())), '0');
    // Keep point + decimals digits, rounding half away from zero on the next one.
    const int keep = point + decimals;
    if (int(digits.size()) < keep) digits.append(size_t(keep - int(digits.size())), '0');
    bool roundUp = int(digits.size()) > keep && digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (roundUp) {
        int k = keep - 1;
        while (k >= 0 && digits[size_t(k)] == '9') {
            digits[size_t(k)] = '0';
            --k;
        }
        if (k >= 0) {
            ++digits[size_t(k)];
        } else {
            digits.insert(0, 1, '1');
            ++point;
        }
    }
    std::string intPart = digits.substr(0, size_t(point));
    std::string frac = digits.substr(size_t(point));
    // Strip leading zeros of the integer part, keep one.
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string("0") : intPart.substr(nz);
    const bool allZero = intPart == "0" && frac.find_first_not_of('0') == std::string::npos;

    QString out;
    if (v < 0 && !allZero) out += QLatin1Char('-');
    out += QString::fromLatin1(intPart.data(), qsizetype(intPart.size()));
    if (decimals > 0) {
        out += decimalSeparator;
        out += QString::fromLatin1(frac.data(), qsizetype(frac.size()));
    }
    return out;
}

QString IntToHex(std::uint64_t v, int digits) {
    QString s = QString::number(v, 16).toUpper();
    if (s.size() < digits) s.prepend(QString(digits - s.size(), QLatin1Char('0')));
    return s;
}

QString dollarHex(std::uint64_t v, int digits) { return QLatin1Char('$') + IntToHex(v, digits); }

bool TryStrToInt(QStringView text, std::int32_t& out) {
    std::int64_t v = 0;
    if (!parseInteger(text, 32, v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool TryStrToInt64(QStringView text, std::int64_t& out) {
    std::int64_t v = 0;
    if (!parseInteger(text, 64, v)) return false;
    out = v;
    return true;
}

std::int32_t StrToIntDef(QStringView text, std::int32_t def) {
    std::int32_t v = 0;
    return TryStrToInt(text, v) ? v : def;
}

std::int64_t StrToInt64Def(QStringView text, std::int64_t def) {
    std::int64_t v = 0;
    return TryStrToInt64(text, v) ? v : def;
}

// The integer part is the day, the fraction's absolute value the time of day
// (so -1.25 is 1899-12-29 06:00). Times are rounded to the millisecond; a time
// that rounds to 24:00 moves to the start of the next day (away from day 0 for
// negative values). Times are local wall-clock times.
QDateTime dateTimeFromDays(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 1e8) return {};
    double ip = 0;
    const double fp = std::modf(days, &ip);
    qint64 day = static_cast<qint64>(ip);
    qint64 ms = static_cast<qint64>(std::llround(std::fabs(fp) * double(kMsecsPerDay)));
    if (ms >= kMsecsPerDay) {
        ms -= kMsecsPerDay;
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(epoch().addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double daysFromDateTime(const QDateTime& dt) {
    if (!dt.isValid()) return 0;
    const double day = double(epoch().daysTo(dt.date()));
    const double t = double(dt.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return day < 0 ? day - t : day + t;
}

QDate dateFromDays(int days) { return epoch().addDays(days); }

int daysFromDate(const QDate& d) {
    if (!d.isValid()) return 0;
    return int(epoch().daysTo(d));
}

}  // namespace movra
