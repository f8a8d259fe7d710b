/*
 * Converts parameter register values, one or two 16-bit words, to display text and back, following
 * the format code, decimals and base number packed in the parameter's FLGPRM flags. The text
 * direction runs from the Prm*ToStr* entry points through valueToTextMain and baseScaleFor into
 * formatValue. formatValue writes into a TextBuf, using appendFixed for scaled and float values
 * and appendScaledInt for exact integers. The reverse direction runs from StrToPrmValue* through
 * textToValue, which reads numbers with scanDecimal-based parsers. Both directions read model()
 * and workstation() on every call, so base coefficients, view mode and separators are the current
 * ones. Helpers at the end name formats, count their registers, map picker indexes, swap
 * separators, compare number texts and give a sort key.
 */
#include "core/value_format.h"

#include <QDate>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/param_lookup.h"
#include "core/project_model.h"
#include "core/value_format_detail.h"
#include "platform/delphi_numerics.h"
#include "platform/workstation.h"

namespace movra {
namespace {

// Day count before each month of a leap year; entry 13 ends the year.
constexpr std::array<std::uint16_t, 14> kMonthDays = {0,   0,   31,  60,  91,  121, 152,
                                                      182, 213, 244, 274, 305, 335, 65535};

// These are the powers 10^0 to 10^19, the largest that fits in uint64. Every index into this table
// (d, r, −s, extraShift) must stay below 20, which is why decimals are clamped to at most 18.
constexpr std::array<std::uint64_t, 20> kPow10 = {1ull,
                                                  10ull,
                                                  100ull,
                                                  1000ull,
                                                  10000ull,
                                                  100000ull,
                                                  1000000ull,
                                                  10000000ull,
                                                  100000000ull,
                                                  1000000000ull,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};

// Significant digits of the fixed-point texts; a number with more integer
// digits than this is written in scientific notation.
constexpr int kPrecision = 10;
// The most decimals a fixed-point text carries.
constexpr int kMaxDecimals = 18;

// Subtracting this value from a QDate Julian day gives the day count since the Unix epoch;
// multiplying by 86400 turns that count into seconds. No time zone is applied in either direction.
constexpr std::int64_t kUnixEpochJulianDay = 2440588;  // 1970-01-01

// Empties the text, keeping its buffer when no one else shares it.
void clearText(QString& text) {
    if (text.isDetached())
        text.resize(0);
    else
        text = QString();
}

// This clamp keeps every decimals count usable as an index into kPow10. For example, −3 becomes 0
// and 25 becomes 18.
int clampDecimals(int d) { return d < 0 ? 0 : (d > kMaxDecimals ? kMaxDecimals : d); }

// ---------------------------------------------------------------------------
// A value text is built in a fixed buffer and appended to the result once.
struct TextBuf {
    // The buffer never grows: n counts the characters written so far, and flushTo appends b[0..n)
    // to the result in a single step.
    char16_t b[96];
    int n = 0;

    void ch(char16_t c) { b[n++] = c; }
    void ch(QChar c) { b[n++] = c.unicode(); }
    void ascii(const char* s) {
        while (*s) b[n++] = char16_t(*s++);
    }
    // Decimal digits of v, at least minDigits of them.
    void dec(std::uint64_t v, int minDigits = 1) {
        // Digits are produced least significant first into tmp, zero-padded up to minDigits, and
        // then copied out in reverse. For example, dec(7, 2) writes "07".
        char16_t tmp[24];
        int k = 0;
        do {
            tmp[k++] = char16_t(u'0' + v % 10);
            v /= 10;
        } while (v);
        while (k < minDigits) tmp[k++] = u'0';
        while (k) b[n++] = tmp[--k];
    }
    // Each hex digit takes 4 bits, and the output is padded with leading zeros to minDigits. For
    // example, hex(0x1F, 4) writes "001F".
    void hex(std::uint64_t v, int minDigits) {
        static constexpr char16_t kHex[] = u"0123456789ABCDEF";
        char16_t tmp[20];
        int k = 0;
        do {
            tmp[k++] = kHex[v & 15];
            v >>= 4;
        } while (v);
        while (k < minDigits) tmp[k++] = u'0';
        while (k) b[n++] = tmp[--k];
    }
    void flushTo(QString& text) const { text.append(QStringView(b, n)); }
};

// Integer v × 10^−d with exactly d decimals: exact, no rounding involved.
void appendScaledInt(TextBuf& out, std::int64_t v, int d, QChar sep) {
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64 is negated
    // without overflow.
    std::uint64_t mag = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
    if (v < 0) out.ch(u'-');
    if (d == 0) {
        out.dec(mag);
        return;
    }
    // The integer part is mag / 10^d and the fraction is mag % 10^d, padded to d digits. For
    // example, v = −1234 with d = 2 gives "-12", sep, "34", and v = 5 with d = 2 gives "0", sep,
    // "05".
    out.dec(mag / kPow10[size_t(d)]);
    out.ch(sep);
    out.dec(mag % kPow10[size_t(d)], d);
}

// v × 10^−shift as a fixed-point text with d decimals: at most kPrecision
// significant digits, rounded half away from zero on the value's shortest
// decimal text (the digits that read back as the same double); a result that
// rounds to zero carries no minus sign.
void appendFixed(TextBuf& out, double v, int shift, int d, QChar sep) {
    if (std::isnan(v)) {
        out.ascii("NAN");
        return;
    }
    if (std::isinf(v)) {
        out.ascii(v < 0 ? "-INF" : "INF");
        return;
    }
    // signbit is also true for −0.0. The scientific path always writes the minus sign, while the
    // fixed path writes it only when the rounded result is not zero.
    const bool negative = std::signbit(v);
    char buf[40];
    // When no precision is given, to_chars in scientific form writes the shortest digits that read
    // back as the same double. These are at most 17 digits, so they fit in the uint64 digit count
    // below.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    // buf: d[.ddd]e±XX
    std::uint64_t digits = 0;
    int k = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.') continue;
        digits = digits * 10 + std::uint64_t(*p - '0');
        ++k;
    }
    int exp10 = 0;
    // The exponent is read after the 'e'. A '+' sign is skipped because from_chars does not accept
    // one, while a '-' sign is left in place for from_chars to read.
    std::from_chars(p + (*(p + 1) == '+' ? 2 : 1), res.ptr, exp10);
    // A zero value is written as 0 with d decimals, for example "0.00" when d = 2, and never
    // carries a sign.
    if (digits == 0) {
        appendScaledInt(out, 0, d, sep);
        return;
    }
    // The value is digits × 10^(point − k): point digits stand before the separator.
    const int point = exp10 + 1 - shift;
    if (point > kPrecision) {
        // Scientific: the mantissa to kPrecision significant digits, no trailing zeros.
        std::uint64_t m = digits;
        int mk = k;
        // The mantissa is rounded to kPrecision digits, half up on its magnitude. If rounding
        // carries over, as 9999999999.5 does to 10^10, the mantissa is divided by ten and the
        // exponent rises by one.
        if (mk > kPrecision) {
            const std::uint64_t div = kPow10[size_t(mk - kPrecision)];
            const std::uint64_t r = m % div;
            m /= div;
            if (r >= div / 2) ++m;
            mk = kPrecision;
            if (m == kPow10[size_t(kPrecision)]) {
                m /= 10;
                ++exp10;
            }
        }
        while (m % 10 == 0 && mk > 1) {
            m /= 10;
            --mk;
        }
        if (negative) out.ch(u'-');
        TextBuf mant;
        mant.dec(m, mk);
        out.ch(mant.b[0]);
        if (mk > 1) {
            out.ch(sep);
            for (int i = 1; i < mant.n; ++i) out.ch(mant.b[i]);
        }
        out.ch(u'E');
        // The printed exponent applies the shift, so the written text has the same value as v ×
        // 10^−shift.
        const int e = exp10 - shift;
        if (e < 0) out.ch(u'-');
        out.dec(std::uint64_t(e < 0 ? -e : e));
        return;
    }
    // Decimals kept: d, fewer when the integer digits leave no room for them
    // within the precision (point + r never exceeds kPrecision).
    const int r = std::min(d, kPrecision - point);
    // m = value × 10^r rounded half away from zero.
    const int s = point + r - k;
    std::uint64_t m = 0;
    if (s >= 0) {
        m = digits * kPow10[size_t(s)];  // k + s = point + r <= kPrecision digits
    } else if (-s <= 19) {
        const std::uint64_t div = kPow10[size_t(-s)];
        m = digits / div;
        if (digits % div >= div / 2) ++m;
    }
    if (negative && m != 0) out.ch(u'-');
    // The integer part is m / 10^r, and the fraction is m % 10^r, padded to r digits.
    out.dec(m / kPow10[size_t(r)]);
    if (d > 0) {
        out.ch(sep);
        if (r > 0) out.dec(m % kPow10[size_t(r)], r);
        for (int i = r; i < d; ++i) out.ch(u'0');
    }
}

// ---------------------------------------------------------------------------
// Texts as the user types them.

// Blanks and control characters at both ends removed.
QStringView trimmed(QStringView s) {
    // Every character at or below U+0020 counts as a blank here, control characters included.
    qsizetype i = 0;
    qsizetype e = s.size();
    while (i < e && s[i].unicode() <= u' ') ++i;
    while (e > i && s[e - 1].unicode() <= u' ') --e;
    return s.mid(i, e - i);
}

// A number as the user's locale writes it: blanks, an optional sign, digits
// with at most one decimal separator (at least one digit), an optional
// exponent, blanks. No group separators, no hexadecimal.
struct DecimalText {
    // The fields build up during a scan, so each scan needs a freshly constructed DecimalText. A
    // mantissa of more than 304 digits makes the scan fail.
    bool negative = false;
    char digits[304];  // mantissa digits, separator left out
    int count = 0;
    int fractionDigits = 0;
    std::int64_t exponent = 0;
};

// Returns true only when the whole trimmed text has been read. For example, "-1,5e3" with sep ','
// gives negative true, digits "15", fractionDigits 1 and exponent 3.
bool scanDecimal(QStringView s, QChar sep, DecimalText& out) {
    qsizetype i = 0;
    qsizetype e = s.size();
    while (i < e && s[i].unicode() <= u' ') ++i;
    while (e > i && s[e - 1].unicode() <= u' ') --e;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
        out.negative = s[i] == u'-';
        ++i;
    }
    bool seenSep = false;
    for (; i < e; ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (out.count == int(sizeof out.digits)) return false;
            out.digits[out.count++] = char(c);
            if (seenSep) ++out.fractionDigits;
        } else if (c == sep.unicode() && !seenSep) {
            seenSep = true;
        } else {
            break;
        }
    }
    if (out.count == 0) return false;
    if (i < e && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (s[i] == u'+' || s[i] == u'-')) expNegative = s[i++] == u'-';
        int expDigits = 0;
        for (; i < e && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits) {
            // The exponent stops growing once it reaches 100000. A huge exponent therefore
            // saturates instead of overflowing, and later converts to zero or to a value that is
            // not finite.
            if (out.exponent < 100000) out.exponent = out.exponent * 10 + (s[i].unicode() - u'0');
        }
        if (expDigits == 0) return false;
        if (expNegative) out.exponent = -out.exponent;
    }
    return i == e;
}

// The number is rebuilt as ASCII "digits e exponent" and passed to from_chars for correct
// rounding. For example, "1,5e3" becomes "15e2", which is 1500. Values that are not finite are
// refused, and a "-0" text gives −0.0.
bool parseFloat(QStringView s, QChar sep, double& out) {
    DecimalText t;
    if (!scanDecimal(s, sep, t)) return false;
    char buf[340];
    std::memcpy(buf, t.digits, size_t(t.count));
    int n = t.count;
    buf[n++] = 'e';
    const auto r = std::to_chars(buf + n, buf + sizeof buf, t.exponent - t.fractionDigits);
    double v = 0;
    const auto res = std::from_chars(buf, r.ptr, v);
    if (res.ec != std::errc() || res.ptr != r.ptr || !std::isfinite(v)) return false;
    out = t.negative ? -v : v;
    return true;
}

// Trunc(number × 10^d) worked out on the decimal digits themselves, so that a
// typed 0,29 with two decimals gives 29 (the binary product 28.999999999999996
// would truncate to 28). False when the number is beyond ±2^62.
bool parseTruncScaled(QStringView s, QChar sep, int d, std::int64_t& out) {
    DecimalText t;
    if (!scanDecimal(s, sep, t)) return false;
    // The number is digits × 10^shift.
    const std::int64_t shift = t.exponent - t.fractionDigits + d;
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 62;
    std::uint64_t m = 0;
    const std::int64_t keep = std::int64_t(t.count) + std::min<std::int64_t>(shift, 0);
    for (std::int64_t k = 0; k < keep; ++k) {
        // The check runs before each multiply by ten and refuses the text once m already exceeds
        // 2^62 / 10. This keeps m within int64, so the negation below stays valid.
        if (m > kLimit / 10) return false;
        m = m * 10 + std::uint64_t(t.digits[k] - '0');
    }
    for (std::int64_t k = 0; k < shift && m != 0; ++k) {
        if (m > kLimit / 10) return false;
        m *= 10;
    }
    out = t.negative ? -std::int64_t(m) : std::int64_t(m);
    return true;
}

// parseFloat after the first "." and the first "," of the text were turned into
// the decimal separator, the way ToLocalDecimalSeparator does it.
bool parseFloatLocalised(QStringView s, QChar sep, double& out) {
    QVarLengthArray<QChar, 64> b(s.begin(), s.end());
    const auto replaceFirst = [&b](QChar from, QChar to) {
        for (QChar& c : b) {
            if (c == from) {
                c = to;
                return;
            }
        }
    };
    // With sep ',' the first '.' becomes ',', so "1.5" reads as 1.5. With sep '.' the first ','
    // becomes '.'.
    if (sep != u'.') replaceFirst(u'.', u',');
    if (sep != u',') replaceFirst(u',', u'.');
    return parseFloat(QStringView(b.data(), b.size()), sep, out);
}

// The same with the first "." and the first "," both replaced by the separator.
bool parseFloatEitherPoint(QStringView s, QChar sep, double& out) {
    // Both the first '.' and the first ',' become the separator, so "1.5" and "1,5" both read as
    // 1.5. A text containing both, such as "1,234.5", ends up with two separators and fails.
    QVarLengthArray<QChar, 64> b(s.begin(), s.end());
    for (QChar& c : b) {
        if (c == u'.') {
            c = sep;
            break;
        }
    }
    for (QChar& c : b) {
        if (c == u',') {
            c = sep;
            break;
        }
    }
    return parseFloat(QStringView(b.data(), b.size()), sep, out);
}

bool parseInt(QStringView s, std::int64_t& out) {
    std::int32_t v = 0;
    // The value passes through a 32-bit integer, so the range is that of int32 even though out is
    // 64-bit.
    if (!TryStrToInt(s, v)) return false;
    out = v;
    return true;
}

// "$" + s read as a hexadecimal integer.
bool parseDollarHex(QStringView s, std::int32_t& out) {
    QVarLengthArray<QChar, 32> b;
    b.append(QLatin1Char('$'));
    b.append(s.data(), s.size());
    return TryStrToInt(QStringView(b.data(), b.size()), out);
}

// Two integers around the first occurrence of sep; hasSep tells whether it was there.
bool splitInts(QStringView t, QChar sep, std::int64_t& a, std::int64_t& b, bool& hasSep) {
    // For example, "12:34" with ':' gives a = 12 and b = 34. A plain "12" gives a = 12 with hasSep
    // false and leaves b untouched.
    const qsizetype p = t.indexOf(sep);
    hasSep = p >= 0;
    if (!hasSep) return parseInt(t, a);
    return parseInt(t.left(p), a) && parseInt(t.mid(p + 1), b);
}

// A date and time as the locale writes them: the date's numbers in the order of
// the short date format joined by the date separator (the year may be left out
// or given with two digits), then optionally blanks and hours, minutes and
// seconds joined by the time separator.
bool parseDateTime(QStringView t, const Workstation& ws, std::int64_t& unixSeconds) {
    // Order of day, month and year in the short date format.
    char order[3] = {'d', 'm', 'y'};
    // The order comes from the first d, m and y letters met in the format, with case ignored, so a
    // y-M-d format gives y, m, d. If any of the three letters is missing, the order falls back to
    // d, m, y.
    int found = 0;
    for (QChar c : ws.shortDateFormat) {
        const char16_t l = c.toLower().unicode();
        if ((l == u'd' || l == u'm' || l == u'y') && found < 3) {
            const char o = char(l);
            bool dup = false;
            for (int i = 0; i < found; ++i) dup = dup || order[i] == o;
            if (!dup) order[found++] = o;
        }
    }
    if (found != 3) {
        order[0] = 'd';
        order[1] = 'm';
        order[2] = 'y';
    }

    qsizetype i = 0;
    const qsizetype e = t.size();
    // Each number is limited to 9 digits so that it fits in an int. The lambda advances the shared
    // position i past the digits it reads.
    const auto number = [&](int& v, int& digits) {
        v = 0;
        digits = 0;
        while (i < e && t[i] >= u'0' && t[i] <= u'9' && digits < 9) {
            v = v * 10 + (t[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        return digits > 0;
    };
    int nums[3] = {0, 0, 0};
    int lens[3] = {0, 0, 0};
    int count = 0;
    // The loop reads up to three numbers joined by the date separator. A lone number is refused
    // just below, because it cannot be a date.
    while (count < 3) {
        if (!number(nums[count], lens[count])) return false;
        ++count;
        if (i < e && t[i] == ws.dateSeparator && count < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (count < 2) return false;
    int day = 0, month = 0, year = 0, yearLen = 4;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == 'd') day = nums[k];
            if (order[k] == 'm') month = nums[k];
            if (order[k] == 'y') {
                year = nums[k];
                yearLen = lens[k];
            }
        }
    } else {
        // No year: the other two in the format's order, this year.
        int k = 0;
        for (char o : order) {
            if (o == 'y') continue;
            (o == 'd' ? day : month) = nums[k++];
        }
        year = QDate::currentDate().year();
    }
    // A year is treated as two-digit when it was typed with one or two digits; a date typed
    // without a year keeps yearLen 4. The base is this year minus 50, and the base's century is
    // added to the typed year. If the result still falls below the base, another 100 years are
    // added.
    if (yearLen <= 2) {
        // Two-digit years fall within 50 years either side of this one.
        const int thisYear = QDate::currentDate().year();
        const int centuryBase = thisYear - 50;
        year += centuryBase / 100 * 100;
        if (year < centuryBase) year += 100;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return false;

    int hms[3] = {0, 0, 0};
    if (i < e) {
        // A time must be set off from the date by at least one blank, and may give one to three
        // numbers. A bare hour is accepted, and each part is range-checked after the whole text
        // has been read.
        if (t[i].unicode() > u' ') return false;
        while (i < e && t[i].unicode() <= u' ') ++i;
        int parts = 0;
        while (parts < 3) {
            int len = 0;
            if (!number(hms[parts], len)) return false;
            ++parts;
            if (i < e && t[i] == ws.timeSeparator && parts < 3) {
                ++i;
                continue;
            }
            break;
        }
        if (i != e) return false;
        if (hms[0] > 23 || hms[1] > 59 || hms[2] > 59) return false;
    }
    // The result counts seconds since the Unix epoch, using the day count times 86400 plus the
    // time of day, with no time zone applied.
    unixSeconds = (date.toJulianDay() - kUnixEpochJulianDay) * 86400 + hms[0] * 3600 + hms[1] * 60 + hms[2];
    return true;
}

// ---------------------------------------------------------------------------
// Base scaling of int16Frmt values.

using detail::BaseScale;

// Base numbers are 1-based indexes into BaseNames. An out-of-range base returns false and leaves
// coef unchanged.
bool baseCoefficient(const ProjectModel& m, int base, double& coef) {
    if (base < 1 || size_t(base) > m.BaseNames.size()) return false;
    coef = double(m.BaseNames[size_t(base - 1)].Value);
    return true;
}

using detail::BaseRule;

// group and number identify the record for the product rule of base 4.
BaseScale baseScaleFor(const ProjectModel& m, std::uint32_t flgprm, int group, int number, bool useBase,
                       BaseRule rule, bool byDrive) {
    // Every early return gives back s exactly as BaseScale default-constructs it.
    BaseScale s;
    const int b = flgBase(flgprm);
    if (!useBase || b < 1) return s;
    switch (m.BaseViewMode) {
    case BaseViewByBase: {
        double coef = 0;
        // The look-up behind IsSpecPrmKind4 is a scan, so it runs only for base 4.
        if (rule == BaseRule::DriveProduct && b == 4 && IsSpecPrmKind4(group, number)) {
            double c2 = 0, c3 = 0;
            if (byDrive) {
                c2 = m.BaseSpoValue[1];
                c3 = m.BaseSpoValue[2];
            } else if (!baseCoefficient(m, 2, c2) || !baseCoefficient(m, 3, c3)) {
                return s;
            }
            s.scaled = true;
            s.num = c2 * c3;
            s.extraShift = 4;
            return s;
        }
        // The drive's own coefficient is used only when the rule is not Names and byDrive is set.
        // In every other case the coefficient comes from BaseNames.
        if (rule != BaseRule::Names && byDrive) {
            coef = m.BaseSpoValue[size_t(b - 1)];
        } else if (!baseCoefficient(m, b, coef)) {
            return s;
        }
        s.scaled = true;
        s.num = coef;
        return s;
    }
    // In the percent view the scale is 1000 per 4096 with one decimal. For example, a raw 4096
    // becomes 1000, which is read with one decimal and written as "100.0".
    case BaseViewPercent:
        s.scaled = true;
        s.num = 1000;
        s.decimals = 1;
        return s;
    // In the raw view the word is shown as a plain integer, with no scale and no decimals.
    case BaseViewRaw:
        s.decimals = 0;
        return s;
    default:
        return s;
    }
}

// ---------------------------------------------------------------------------
// Every format but NtxtFrmt (whose texts the variants look up themselves).
bool formatValue(QString& text, int code, int d, std::uint16_t lo, std::uint16_t hi, const BaseScale& scale) {
    // The hi word forms the upper 16 bits of the 32-bit value, and lo forms the lower 16 bits.
    const std::uint32_t v32 = (std::uint32_t(hi) << 16) | lo;
    TextBuf out;
    switch (code) {
    case sec2Frmt:
        return false;
    case Hex16Frmt:
        out.ch(u'$');
        // The text is "$" followed by at least two hex digits, so lo = 10 gives "$0A".
        out.hex(lo, 2);
        break;
    case int16Frmt: {
        const QChar sep = workstation().decimalSeparator;
        // When unsignedWord is set, lo reads as 0..65535; otherwise it is sign-extended from 16
        // bits.
        const std::int32_t x = scale.unsignedWord ? std::int32_t(lo) : std::int32_t(std::int16_t(lo));
        // A view's own decimals replace those of the flags: 1 in the percent view and 0 in the raw
        // view.
        if (scale.decimals >= 0) d = scale.decimals;
        if (scale.scaled && scale.unsignedWord) {
            // As the drive converts a file's image value: to whole units of
            // the last decimal shown, ties to even.
            const double units = double(x) * scale.num / 4096.0 / double(kPow10[size_t(scale.extraShift)]);
            appendScaledInt(out, Round(units), d, sep);
        } else if (scale.scaled) {
            // The product x·num/4096 is read as a number of 10^−(d + extraShift) units. For
            // example, x = 4096, num = 1500, d = 1 and extraShift 0 give "150.0".
            appendFixed(out, double(x) * scale.num / 4096.0, d + scale.extraShift, d, sep);
        } else {
            appendScaledInt(out, x, d, sep);
        }
        break;
    }
    case HourMinFrmt:
    case MinSecFrmt:
        // The word counts minutes or seconds and is written as two two-digit fields, so 125 gives
        // "02:05".
        out.dec(lo / 60, 2);
        out.ch(workstation().timeSeparator);
        out.dec(lo % 60, 2);
        break;
    case floatFrmt: {
        float f;
        // The 32 bits are reinterpreted as an IEEE single-precision float, with hi as the upper
        // half.
        std::memcpy(&f, &v32, sizeof f);
        appendFixed(out, double(f), 0, d, workstation().decimalSeparator);
        break;
    }
    case int32Frmt:
        appendScaledInt(out, std::int32_t(v32), d, workstation().decimalSeparator);
        break;
    case HmsFrmt: {
        const QChar sep = workstation().timeSeparator;
        // For example, 3725 gives "01:02:05". The hours field is padded to two digits but may run
        // longer.
        out.dec(v32 / 3600, 2);
        out.ch(sep);
        out.dec(v32 % 3600 / 60, 2);
        out.ch(sep);
        out.dec(v32 % 60, 2);
        break;
    }
    case UTimeFrmt: {
        const Workstation& ws = workstation();
        const QChar dsep = ws.dateSeparator;
        const QChar tsep = ws.timeSeparator;
        int y = 0, mo = 0, dd = 0;
        // The value counts seconds since the Unix epoch and is written as day, month, four-digit
        // year, then hours, minutes and seconds, using the workstation's separators.
        QDate::fromJulianDay(kUnixEpochJulianDay + v32 / 86400).getDate(&y, &mo, &dd);
        const std::uint32_t sec = v32 % 86400;
        out.dec(std::uint64_t(dd), 2);
        out.ch(dsep);
        out.dec(std::uint64_t(mo), 2);
        out.ch(dsep);
        out.dec(std::uint64_t(y), 4);
        out.ch(u' ');
        out.dec(sec / 3600, 2);
        out.ch(tsep);
        out.dec(sec % 3600 / 60, 2);
        out.ch(tsep);
        out.dec(sec % 60, 2);
        break;
    }
    case adrFrmt:
    case refJrnFmt:
        // The group is lo >> 7 and the number is the low 7 bits, so 300 gives "02:44".
        out.dec(lo >> 7, 2);
        out.ch(u':');
        out.dec(lo & 127, 2);
        break;
    case MonDayFrmt: {
        int m = 12;
        for (int i = 1; i <= 12; ++i) {
            if (lo <= kMonthDays[size_t(i + 1)]) {
                m = i;
                break;
            }
        }
        out.dec(lo - kMonthDays[size_t(m)], 2);
        out.ch(workstation().dateSeparator);
        out.dec(std::uint64_t(m), 2);
        break;
    }
    case uns16Frmt:
    case ConfigFrmt:
    case OsUpdateFrmt:
        appendScaledInt(out, lo, d, workstation().decimalSeparator);
        break;
    case uns32Frmt:
        appendScaledInt(out, v32, d, workstation().decimalSeparator);
        break;
    case Hex32Frmt:
        out.ch(u'$');
        // The value is divided by 10^d before printing, with at least four hex digits shown.
        // textToValue multiplies by 10^d again when the text is read back.
        out.hex(v32 / kPow10[size_t(d)], 4);
        break;
    case IPv4Frmt:
        // Each byte of the address is written zero-padded to three digits, with the high byte of
        // hi first.
        out.dec(hi >> 8, 3);
        out.ch(u'.');
        out.dec(hi & 255, 3);
        out.ch(u'.');
        out.dec(lo >> 8, 3);
        out.ch(u'.');
        out.dec(lo & 255, 3);
        break;
    // These codes return true with the text left empty, since valueToTextMain has already cleared
    // it.
    default:  // 19..31: no text
        return true;
    }
    out.flushTo(text);
    return true;
}

int decimalsFromDrive(const ProjectModel& m, int index, std::uint32_t flgprm) {
    // The drive's power table wins whenever it has a row for this index; its value is clamped to
    // 0..18. Otherwise the decimals come from the flags.
    if (size_t(index) < m.TblPrmUnitPow.size()) return clampDecimals(m.TblPrmUnitPow[size_t(index)].Pow);
    return flgDecimals(flgprm);
}

// Raw to text over TblParam.
bool valueToTextMain(QString& text, std::uint16_t lo, std::uint16_t hi, int index, bool useBase, bool ex,
                     bool byDrive, bool unsignedWord = false) {
    // The text is cleared first, so every false return below leaves it empty.
    clearText(text);
    const ProjectModel& m = model();
    if (index < 0 || size_t(index) >= m.TblParam.size()) return false;
    const TParam& p = m.TblParam[size_t(index)];
    const int code = flgFormat(p.FLGPRM);
    if (code == NtxtFrmt) {
        // A number with no text in the list fails here. ShowListNumberWithoutText can then write
        // the bare number instead.
        if (lo >= p.Texts.size()) return false;
        text = p.Texts[lo];
        return true;
    }
    const int d = ex ? decimalsFromDrive(m, index, p.FLGPRM) : flgDecimals(p.FLGPRM);
    BaseScale scale;
    // Base scaling applies only to int16Frmt. With ex set, base 4 follows the drive's product
    // rule; otherwise the BaseNames coefficients are used.
    if (code == int16Frmt) {
        scale = baseScaleFor(m, p.FLGPRM, p.IDGR, p.IDPRM, useBase,
                             ex ? BaseRule::DriveProduct : BaseRule::Names, byDrive);
        scale.unsignedWord = unsignedWord;
    }
    return formatValue(text, code, d, lo, hi, scale);
}

// ---------------------------------------------------------------------------
// Text to raw value.
bool textToValue(QStringView s, std::uint32_t& value, int index, bool useBase, bool ex) {
    const ProjectModel& m = model();
    if (index < 0 || size_t(index) >= m.TblParam.size()) return false;
    const QStringView t = trimmed(s);
    if (t.isEmpty()) return false;
    const TParam& p = m.TblParam[size_t(index)];
    const int code = flgFormat(p.FLGPRM);
    int d = ex ? decimalsFromDrive(m, index, p.FLGPRM) : flgDecimals(p.FLGPRM);

    switch (code) {
    case sec2Frmt:
        return false;
    case NtxtFrmt:
        for (size_t i = 0; i < p.Texts.size(); ++i) {
            if (p.Texts[i] == t) {
                value = std::uint32_t(i);
                return true;
            }
        }
        return false;
    case Hex16Frmt: {
        std::int32_t n = 0;
        // Both "$1F" and "1F" are accepted. A negative result or one above 0xFFFF is refused.
        const bool ok = t.startsWith(u'$') ? TryStrToInt(t, n) : parseDollarHex(t, n);
        // A text beyond the register would reach the drive as another number.
        if (!ok || n < 0 || n > 0xFFFF) return false;
        value = std::uint32_t(n);
        return true;
    }
    case int16Frmt: {
        double x = 0;
        if (!parseFloatLocalised(s, workstation().decimalSeparator, x)) return false;
        const int b = flgBase(p.FLGPRM);
        if (useBase && b >= 1) {
            switch (m.BaseViewMode) {
            case BaseViewByBase: {
                double coef = 0;
                if (ex) {
                    coef = m.BaseSpoValue[size_t(b - 1)];
                } else if (!baseCoefficient(m, b, coef)) {
                    return false;
                }
                if (coef == 0) return false;
                // This undoes the display scaling. For example, 100 in the percent view gives x =
                // 409.6, which later rounds to 4096.
                x = x * 4096.0 / coef;
                break;
            }
            case BaseViewPercent:
                x = x * 4096.0 / 1000.0;
                d = 1;
                break;
            case BaseViewRaw:
                d = 0;
                break;
            default:
                break;
            }
        } else if (!useBase && !ex && m.BaseViewMode == BaseViewRaw) {
            d = 0;
        }
        // Rounding happens in two steps: first to tenths of the last decimal, then to whole units.
        // In the percent example, 409.6 × 10 × 10 gives 40960, and 4096 is stored.
        const double scaled = x * double(kPow10[size_t(d)]) * 10.0;
        const std::int64_t y = Round(scaled);
        if (y < std::numeric_limits<std::int32_t>::min() || y > std::numeric_limits<std::int32_t>::max())
            return false;
        std::int64_t v = Round(double(y) / 10.0);
        // The word is read back signed: 32768 and above would come back as
        // another number, so they are refused like anything past the register.
        if (v < -32768 || v > 32767) return false;
        value = std::uint32_t(v);
        return true;
    }
    case HourMinFrmt:
    case MinSecFrmt: {
        std::int64_t a = 0, b = 0;
        bool hasSep = false;
        if (!splitInts(t, workstation().timeSeparator, a, b, hasSep)) return false;
        // The text reads as a × 60 + b, where b is not limited to 59, so "1:75" gives 135. A
        // negative result or one above 0xFFFF is refused.
        const std::int64_t product = a * 60;
        if (product < 0) return false;
        const std::int64_t sum = product + (hasSep ? b : 0);
        if (sum < 0 || sum > 0xFFFF) return false;
        value = std::uint32_t(sum);
        return true;
    }
    case floatFrmt: {
        double x = 0;
        // Either decimal point is accepted. A value too large for a float becomes infinite and is
        // refused; otherwise the float's bits are stored as the value.
        if (!parseFloatEitherPoint(t, workstation().decimalSeparator, x)) return false;
        const float f = float(x);
        if (std::isinf(f)) return false;
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        value = bits;
        return true;
    }
    case int32Frmt: {
        std::int64_t v = 0;
        // The scaled number is truncated, not rounded: "1,239" with d = 2 gives 123.
        if (!parseTruncScaled(s, workstation().decimalSeparator, d, v)) return false;
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        value = std::uint32_t(std::int32_t(v));
        return true;
    }
    case HmsFrmt: {
        const QChar sep = workstation().timeSeparator;
        std::int64_t h = 0, mi = 0, sec = 0;
        // The accepted shapes are "h", "h:m" and "h:m:s". Parts are not bounded on their own, so
        // "0:90" gives 5400 seconds.
        const qsizetype p1 = t.indexOf(sep);
        if (p1 < 0) {
            if (!parseInt(t, h)) return false;
        } else {
            if (!parseInt(t.left(p1), h)) return false;
            const QStringView rest = t.mid(p1 + 1);
            const qsizetype p2 = rest.indexOf(sep);
            if (p2 < 0) {
                if (!parseInt(rest, mi)) return false;
            } else if (!parseInt(rest.left(p2), mi) || !parseInt(rest.mid(p2 + 1), sec)) {
                return false;
            }
        }
        const std::int64_t v = h * 3600 + mi * 60 + sec;
        if (v < 0 || v > 0xFFFFFFFFll) return false;
        value = std::uint32_t(v);
        return true;
    }
    case UTimeFrmt: {
        std::int64_t secs = 0;
        if (!parseDateTime(t, workstation(), secs)) return false;
        if (secs < 0 || secs > 0xFFFFFFFFll) return false;
        value = std::uint32_t(secs);
        return true;
    }
    case adrFrmt:
    case refJrnFmt: {
        std::int64_t g = 0, n = 0;
        bool hasSep = false;
        if (!splitInts(t, QLatin1Char(':'), g, n, hasSep)) return false;
        // The result is group × 128 + number. The number is not limited to 127, so "1:200" gives
        // 328.
        const std::int64_t v = g * 128 + (hasSep ? n : 0);
        if (v < 0 || v > 0xFFFF) return false;
        value = std::uint32_t(v);
        return true;
    }
    case MonDayFrmt: {
        std::int64_t day = 0, month = 0;
        bool hasSep = false;
        // The separator is required. For example, "11.03" gives day 11 and month 3, which is 11 +
        // 60 = 71, and formatValue shows 71 as "11.03" again.
        if (!splitInts(t, workstation().dateSeparator, day, month, hasSep) || !hasSep) return false;
        if (month < 0 || month > 13) return false;
        const std::int64_t v = day + kMonthDays[size_t(month)];
        // A day of a month that month has not ("40.02", stored as 71 and
        // shown "11.03") is another day: a text is taken only as the value
        // it shows as (29.02 counts, the year is not known; December also
        // shows every value past the year, as it stands).
        if (month >= 1 && month <= 12 && v >= 0 && v <= 0xFFFF) {
            // This is the same month search that formatValue runs, so a text is checked against
            // the month its value would be shown in.
            int shown = 12;
            for (int i = 1; i <= 12; ++i)
                if (v <= kMonthDays[size_t(i + 1)]) {
                    shown = i;
                    break;
                }
            if (shown != month) return false;
        }
        if (v < 0 || v > 0xFFFF) return false;
        value = std::uint32_t(v);
        return true;
    }
    case uns16Frmt:
    case ConfigFrmt:
    case OsUpdateFrmt: {
        double x = 0;
        // Unlike int16Frmt, only the workstation's own separator is accepted here. The rounding is
        // two-step as in int16Frmt, and the result must fall within 0..65535.
        if (!parseFloat(s, workstation().decimalSeparator, x)) return false;
        const std::int64_t y = Round(x * double(kPow10[size_t(d)]) * 10.0);
        if (y < std::numeric_limits<std::int32_t>::min() || y > std::numeric_limits<std::int32_t>::max())
            return false;
        const std::int64_t v = Round(double(y) / 10.0);
        if (v < 0 || v > 0xFFFF) return false;
        value = std::uint32_t(v);
        return true;
    }
    case uns32Frmt: {
        std::int64_t v = 0;
        // The scaled value is truncated as in int32Frmt and must fall within 0..0xFFFFFFFF.
        if (!parseTruncScaled(s, workstation().decimalSeparator, d, v)) return false;
        if (v < 0 || v > 0xFFFFFFFFll) return false;
        value = std::uint32_t(v);
        return true;
    }
    case Hex32Frmt: {
        // The text as the value is shown ("$" and up to 8 digits, 80000000 and
        // above included) converts back: an editor opened on a value must
        // take its own text.
        const QStringView h = trimmed(s.startsWith(u'$') ? s.mid(1) : s);
        if (h.isEmpty() || h.size() > 8) return false;
        for (QChar c : h)
            if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) return false;
        bool ok = false;
        const std::uint32_t n = h.toUInt(&ok, 16);
        if (!ok) return false;
        // Capping the power at 10^9 keeps n × 10^d within int64, since n is below 2^32. For any d
        // above 9, only zero is taken.
        const std::int64_t v = std::int64_t(n) * std::int64_t(kPow10[size_t(std::min(d, 9))]);
        if (d > 9 && n != 0) return false;
        if (v > 0xFFFFFFFFll) return false;
        value = std::uint32_t(v);
        return true;
    }
    case IPv4Frmt: {
        value = 0;
        QStringView parts[4];
        QStringView rest = s;
        for (int i = 0; i < 3; ++i) {
            const qsizetype dot = rest.indexOf(u'.');
            if (dot < 0) return true;
            parts[i] = rest.left(dot);
            rest = rest.mid(dot + 1);
        }
        parts[3] = rest;
        std::uint32_t v = 0;
        for (const QStringView& part : parts) {
            std::int64_t n = 0;
            // A part beyond one byte would give another address.
            if (!parseInt(part, n) || n < 0 || n > 255) return false;
            // The parts are packed in order, so the first part becomes the top byte of the 32-bit
            // value.
            v = (v << 8) | std::uint32_t(n);
        }
        value = v;
        return true;
    }
    default:  // 19..31
        return true;
    }
}

template <typename Record>
QString frmtNameOf(const std::vector<Record>& table, int index) {
    if (index < 0 || size_t(index) >= table.size()) return {};
    const int code = flgFormat(table[size_t(index)].FLGPRM);
    // adrFrmt is named "refFrmt" here, whereas GetFrmtName calls it "adrFrmt".
    if (code == adrFrmt) return QStringLiteral("refFrmt");
    return GetFrmtName(code);
}

// Each list gives the format codes in picker order: kPicker16 holds the one-register formats and
// kPicker32 the two-register formats.
constexpr std::array<int, 10> kPicker16 = {Hex16Frmt, int16Frmt, HourMinFrmt, MinSecFrmt, adrFrmt,
                                           MonDayFrmt, uns16Frmt, refJrnFmt, ConfigFrmt, OsUpdateFrmt};
constexpr std::array<int, 6> kPicker32 = {int32Frmt, HmsFrmt, UTimeFrmt, uns32Frmt, Hex32Frmt, IPv4Frmt};

}  // namespace

namespace detail {
// These wrappers give the helpers in the anonymous namespace names that can be reached outside it,
// and they change nothing in behaviour.
void clearValueText(QString& text) { clearText(text); }
int decimalsFromDriveFor(const ProjectModel& m, int index, std::uint32_t flgprm) {
    return decimalsFromDrive(m, index, flgprm);
}
BaseScale baseScale(const ProjectModel& m, std::uint32_t flgprm, int group, int number, bool useBase, BaseRule rule,
                    bool byDrive) {
    return baseScaleFor(m, flgprm, group, number, useBase, rule, byDrive);
}
bool formatScaledValue(QString& text, int code, int d, std::uint16_t lo, std::uint16_t hi, const BaseScale& scale) {
    return formatValue(text, code, d, lo, hi, scale);
}
}  // namespace detail

// ---------------------------------------------------------------------------
void ShowListNumberWithoutText(QString& text, std::uint16_t Lo, int Index) {
    const ProjectModel& m = model();
    // The bare number is written only when the text is still empty and the format is NtxtFrmt with
    // Lo past its list; in every other case the text is left as it is.
    if (!text.isEmpty() || Index < 0 || size_t(Index) >= m.TblParam.size()) return;
    const TParam& p = m.TblParam[size_t(Index)];
    if (flgFormat(p.FLGPRM) == NtxtFrmt && Lo >= p.Texts.size()) text = QString::number(Lo);
}

bool PrmValueToStr(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase) {
    // This variant uses the decimals from the flags and the BaseNames coefficients.
    return valueToTextMain(text, Lo, Hi, Index, UseBase, false, false);
}

bool PrmValueToStrEx(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                     bool ByDrive) {
    // This variant uses the drive's decimals and the product rule of base 4. ByDrive chooses the
    // drive's coefficients over BaseNames.
    return valueToTextMain(text, Lo, Hi, Index, UseBase, true, ByDrive);
}

bool PrmValueToWideStr(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                       bool ByDrive) {
    // This variant runs exactly the same path as PrmValueToStrEx.
    return valueToTextMain(text, Lo, Hi, Index, UseBase, true, ByDrive);
}

bool PrmUnsignedValueToStrEx(QString& text, std::uint16_t Lo, std::uint16_t Hi, int Index, bool UseBase,
                             bool ByDrive) {
    // This variant reads the 16-bit word as unsigned before any scaling.
    return valueToTextMain(text, Lo, Hi, Index, UseBase, true, ByDrive, true);
}


bool StrToPrmValueByDrive(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UnsignedWord) {
    const ProjectModel& m = model();
    if (Index >= m.TblParam.size()) return false;
    const TParam& p = m.TblParam[size_t(Index)];
    // Anything other than an int16Frmt value with a base goes through StrToPrmValueEx with UseBase
    // set.
    if (flgFormat(p.FLGPRM) != int16Frmt || flgBase(p.FLGPRM) < 1) return StrToPrmValueEx(text, Value, Index, true);
    if (trimmed(text).isEmpty()) return false;
    // The scale the text was shown with: the same view, the same bases, the
    // same product rule of base 4, the same decimals.
    const BaseScale scale = baseScaleFor(m, p.FLGPRM, p.IDGR, p.IDPRM, true, BaseRule::DriveProduct, true);
    int d = decimalsFromDrive(m, Index, p.FLGPRM);
    if (scale.decimals >= 0) d = scale.decimals;
    double x = 0;
    if (!parseFloatLocalised(text, workstation().decimalSeparator, x)) return false;
    // This inverts the unsigned display path. For example, in the percent view (d = 1, num 1000),
    // "100,0" gives 1000, then 1000 × 4096 / 1000 = 4096.
    double word = x * double(kPow10[size_t(clampDecimals(d))]);
    if (scale.scaled) {
        if (scale.num == 0) return false;
        word = word * double(kPow10[size_t(scale.extraShift)]) * 4096.0 / scale.num;
    }
    // Values beyond ±1e9, and values that are not finite, are refused before rounding.
    if (!std::isfinite(word) || std::fabs(word) > 1e9) return false;
    const std::int64_t v = Round(word);
    if (UnsignedWord ? (v < 0 || v > 0xFFFF) : (v < -32768 || v > 32767)) return false;
    Value = std::uint32_t(v);
    return true;
}

bool StrToPrmValue(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UseBase) {
    // textToValue may write to v before failing (the IPv4Frmt case sets it to 0 first), so Value
    // is updated only on success.
    std::uint32_t v = Value;
    if (!textToValue(text, v, Index, UseBase, false)) return false;
    Value = v;
    return true;
}

bool StrToPrmValueEx(QStringView text, std::uint32_t& Value, std::uint16_t Index, bool UseBase) {
    std::uint32_t v = Value;
    if (!textToValue(text, v, Index, UseBase, true)) return false;
    Value = v;
    return true;
}

std::uint16_t ScalePrmValue(std::uint16_t Value, int Index) {
    const ProjectModel& m = model();
    if (Index < 0 || size_t(Index) >= m.TblParam.size()) return Value;
    const std::uint32_t f = m.TblParam[size_t(Index)].FLGPRM;
    double coef = 0;
    if (flgFormat(f) != int16Frmt || !baseCoefficient(m, flgBase(f), coef)) return Value;
    // The word is read as signed. For example, 2048 with a coefficient of 100 gives Round(50.0),
    // which is 50.
    std::int64_t v = Round(double(std::int16_t(Value)) * coef / 4096.0);
    // A result beyond the signed 16-bit range keeps its sign at the range's end.
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return std::uint16_t(v);
}

QString GetFrmtName(int code) {
    static const std::array<QString, DisplayFormatCount> kNames = {
        QStringLiteral("sec2Frmt"),   QStringLiteral("NtxtFrmt"),   QStringLiteral("Hex16Frmt"),
        QStringLiteral("int16Frmt"),  QStringLiteral("HourMinFrmt"), QStringLiteral("MinSecFrmt"),
        QStringLiteral("floatFrmt"),  QStringLiteral("int32Frmt"),  QStringLiteral("HmsFrmt"),
        QStringLiteral("UTimeFrmt"),  QStringLiteral("adrFrmt"),    QStringLiteral("MonDayFrmt"),
        QStringLiteral("uns16Frmt"),  QStringLiteral("uns32Frmt"),  QStringLiteral("refJrnFmt"),
        QStringLiteral("Hex32Frmt"),  QStringLiteral("ConfigFrmt"), QStringLiteral("OsUpdateFrmt"),
        QStringLiteral("IPv4Frmt")};
    // An unknown code gives an empty name.
    if (code < 0 || code >= DisplayFormatCount) return {};
    return kNames[size_t(code)];
}

QString GetFrmtNamePrm(const std::vector<TParam>& table, int Index) { return frmtNameOf(table, Index); }

QString GetFrmtNamePrmW(const std::vector<TParamUni>& table, int Index) { return frmtNameOf(table, Index); }

int GetFrmtRegCount(int code) {
    // The listed formats span two registers; every other code, unknown codes included, counts as
    // one register.
    switch (code) {
    case floatFrmt:
    case int32Frmt:
    case HmsFrmt:
    case UTimeFrmt:
    case uns32Frmt:
    case Hex32Frmt:
    case IPv4Frmt:
        return 2;
    default:
        return 1;
    }
}

int FrmtIndexToCode(int width, int index) {
    if (width == 1 && index >= 0 && size_t(index) < kPicker16.size()) return kPicker16[size_t(index)];
    if (width == 2 && index >= 0 && size_t(index) < kPicker32.size()) return kPicker32[size_t(index)];
    // Any width other than 1 or 2, or an index outside the list, is returned unchanged as the
    // code.
    return index;
}

int FrmtCodeToIndex(int width, int code) {
    const auto find = [code](const auto& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == code) return int(i);
        }
        return 0;
    };
    // A code missing from the list maps to picker index 0.
    if (width == 1) return find(kPicker16);
    if (width == 2) return find(kPicker32);
    return 0;
}

void ToLocalDecimalSeparator(QString& text) {
    const QChar sep = workstation().decimalSeparator;
    // This follows the same rule as parseFloatLocalised, but changes the string in place: at most
    // one '.' and one ',' are changed.
    if (sep != u'.') {
        const qsizetype p = text.indexOf(u'.');
        if (p >= 0) text[p] = u',';
    }
    if (sep != u',') {
        const qsizetype p = text.indexOf(u',');
        if (p >= 0) text[p] = u'.';
    }
}

void CommaToPoint(QString& text) {
    // Only the first comma is replaced.
    const qsizetype p = text.indexOf(u',');
    if (p >= 0) text[p] = u'.';
}


bool sameDecimalNumber(QStringView a, QStringView b) {
    // Value = digits × 10^(exponent − fractionDigits), brought to its
    // significant digits so that "5", "5,00" and "0,5e1" compare equal.
    struct Canonical {
        bool negative = false;
        QByteArray digits;
        std::int64_t exponent = 0;
    };
    // ',' and '.' are both read as the point. Zero comes out as empty digits with exponent 0 and
    // no sign, so "0" and "-0,00" compare equal. A text that does not scan makes the comparison
    // false, even when both texts are identical.
    const auto canonical = [](QStringView s, Canonical& c) {
        QVarLengthArray<QChar, 64> buf(s.begin(), s.end());
        for (QChar& ch : buf)
            if (ch == u',') ch = u'.';
        DecimalText t;
        if (!scanDecimal(QStringView(buf.data(), buf.size()), u'.', t)) return false;
        int first = 0;
        while (first < t.count && t.digits[first] == '0') ++first;
        int last = t.count;
        std::int64_t exponent = t.exponent - t.fractionDigits;
        while (last > first && t.digits[last - 1] == '0') {
            --last;
            ++exponent;
        }
        c.digits = QByteArray(t.digits + first, last - first);
        c.negative = t.negative && !c.digits.isEmpty();
        c.exponent = c.digits.isEmpty() ? 0 : exponent;
        return true;
    };
    Canonical x, y;
    if (!canonical(a, x) || !canonical(b, y)) return false;
    return x.negative == y.negative && x.digits == y.digits && x.exponent == y.exponent;
}

double orderedParamValue(const std::vector<TParam>& tbl, int row, std::uint16_t lo, std::uint16_t hi) {
    const std::size_t i = std::size_t(row);
    const int format = flgFormat(tbl[i].FLGPRM);
    // The hi word counts only for a two-register format whose next row is its sec2Frmt second
    // register. row must be a valid index into tbl.
    const bool second = i + 1 < tbl.size() && flgFormat(tbl[i + 1].FLGPRM) == sec2Frmt;
    if (GetFrmtRegCount(format) == 1 || !second) hi = 0;
    const std::uint32_t v = pair32(lo, hi);
    switch (format) {
    case int16Frmt: return double(std::int16_t(lo));
    case int32Frmt: return double(std::int32_t(v));
    case floatFrmt: {
        float f = 0;
        std::memcpy(&f, &v, sizeof f);
        return double(f);
    }
    // Other one-register formats sort by lo read as unsigned, and other two-register formats by
    // the unsigned 32-bit value.
    default: return GetFrmtRegCount(format) == 1 ? double(lo) : double(v);
    }
}

}  // namespace movra
