#include "biff_scan.h"

#include "office/formula_kind.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace xlsread {

namespace {

// Far above the workbook stream of any book the program reads.
constexpr gsf_off_t kMaxStream = 128 << 20;

std::uint16_t u16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8);
}
std::uint32_t u32(const std::string& s, std::size_t at) { return std::uint32_t(u16(s, at)) | std::uint32_t(u16(s, at + 2)) << 16; }

void putUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// `count` characters from `at`: one byte each (Latin-1) or UTF-16LE; false
// when the record ends first.
bool unicodeChars(const std::string& s, std::size_t at, std::size_t end, std::size_t count, bool wide, std::string& out) {
    out.clear();
    if (at + count * (wide ? 2 : 1) > end) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = wide ? u16(s, at + 2 * i) : std::uint8_t(s[at + i]);
        if (wide && c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const std::uint32_t lo = u16(s, at + 2 * (i + 1));
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        putUtf8(out, c);
    }
    return true;
}

const char* errorText(std::uint8_t code) {
    switch (code) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        case 0x2A: return "#N/A";
        default: return "#N/A";
    }
}

// Whether the "e" or "E" at `i` is a scientific number's exponent ("0.00E+00",
// "0.0e0", "##0E-0"): a digit place or a sign beside it. Elsewhere it is the
// year of an era ("e", "ggge").
bool exponentAt(const std::string& code, std::size_t i) {
    const auto digitPlace = [](char c) { return c && std::strchr("0#?.+-", c); };
    return (i > 0 && digitPlace(code[i - 1])) || (i + 1 < code.size() && digitPlace(code[i + 1]));
}

// What a number format's code shows a number as: a date (a day, month, year
// or era letter, with or without a time), a time of day (hours, minutes or
// seconds alone), an elapsed time ("[h]", "[mm]", "[ss]"), or the number.
// Letters in quoted texts, escapes and [colour] blocks are shown as they
// stand; an "m" beside hours or seconds is minutes. The same rule as the
// `.xlsx` reader's.
Shows formatShows(const std::string& code) {
    bool quoted = false, date = false, time = false, elapsed = false, month = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (quoted) {
            quoted = ch != '"';
            continue;
        }
        if (ch == '"') {
            quoted = true;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;  // the next character is shown as it stands
        } else if (ch == '[') {
            const std::size_t end = code.find(']', i);
            if (end == std::string::npos) break;
            const std::string inside = code.substr(i + 1, end - i - 1);
            const char first = inside.empty() ? 0 : char(std::tolower(static_cast<unsigned char>(inside[0])));
            if (first && std::strchr("hms", first) &&
                std::all_of(inside.begin(), inside.end(), [&](char c) { return std::tolower(static_cast<unsigned char>(c)) == first; }))
                elapsed = true;
            i = end;
        } else if (code.size() - i >= 7 && std::equal(code.begin() + std::ptrdiff_t(i), code.begin() + std::ptrdiff_t(i) + 7,
                                                      "general", [](char a, char b) {
                                                          return std::tolower(static_cast<unsigned char>(a)) == b;
                                                      })) {
            i += 6;  // the general format's name, no letter of a date
        } else if (std::strchr("dDyYgG", ch)) {
            date = true;
        } else if ((ch == 'e' || ch == 'E') && !exponentAt(code, i)) {
            date = true;  // a year of the era, unless it is a number's exponent
        } else if (std::strchr("hHsS", ch)) {
            time = true;
        } else if (ch == 'm' || ch == 'M') {
            month = true;
        }
    }
    if (date || (month && !time && !elapsed)) return Shows::Date;
    if (elapsed) return Shows::Elapsed;
    return time ? Shows::Time : Shows::Number;
}

// The number an RK value packs: a 30-bit integer or the high bits of a
// double, divided by 100 when its lowest bit says so.
double rkValue(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// The built-in number formats that show a date or a time.
Shows dateFormatId(unsigned id) {
    if (id == 46) return Shows::Elapsed;  // [h]:mm:ss
    if ((id >= 18 && id <= 21) || id == 45 || id == 47) return Shows::Time;
    const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
    return date ? Shows::Date : Shows::Number;
}

// A serial day number as the spreadsheet shows it ("2026-12-15", with the
// time when it has one), as FreeXL writes a date cell.
std::string serialDateText(double serial, bool date1904, Shows shows) {
    // A time alone: the fraction of the day, or every hour of an elapsed time.
    if ((shows == Shows::Time || shows == Shows::Elapsed) && serial >= 0 && serial < 2958466) {
        long long seconds = std::llround(serial * 86400.0);
        if (shows == Shows::Time) seconds %= 86400;
        char text[64];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
        return text;
    }
    if (!(serial >= 0 && serial < 2958466)) {  // past 31.12.9999: shown as a number
        char num[40];
        std::snprintf(num, sizeof num, "%.17g", serial);
        return num;
    }
    long long day = static_cast<long long>(std::floor(serial));
    long long seconds = std::llround((serial - double(day)) * 86400.0);
    if (seconds >= 86400) {
        ++day;
        seconds -= 86400;
    }
    // Days from 1970-01-01, counted as the `.xlsx` reader names a date (from
    // 30.12.1899), then the civil calendar from days (proleptic Gregorian).
    long long z = (date1904 ? day - 24107 : day - 25569) + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    const int y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    char text[64];
    if (serial < 1)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else if (seconds)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", y, m, d, seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// A BIFF8 parsed expression (its tokens in reverse Polish order) as the
// program's formula tokens, for the formula standing in cell (row, col) (rows
// and columns from 1; a shared formula's relative references count from it).
// A token of another kind, or one cut short, is read as Unread: the kind of
// such an expression is not known.
movra::formula::Tokens biffTokens(const std::string& s, std::size_t at, std::size_t end, unsigned long row,
                                  unsigned long col) {
    using movra::formula::Token;
    movra::formula::Tokens out;
    const auto put = [&](Token::Type type) {
        Token t;
        t.type = type;
        out.push_back(t);
    };
    const auto unread = [&] {
        put(Token::Unread);
        return out;
    };
    while (at < end) {
        const std::uint8_t t = std::uint8_t(s[at++]);
        std::size_t size = 0;
        if (t >= 0x03 && t <= 0x11) {  // binary operators
            put(t <= 0x07 ? Token::Arith : t == 0x08 ? Token::Concat : t <= 0x0E ? Token::Compare : Token::RefOp);
        } else if (t == 0x12 || t == 0x13 || t == 0x14) {
            put(t == 0x12 ? Token::Plus : t == 0x13 ? Token::Negate : Token::Percent);
        } else if (t == 0x15) {
            put(Token::Paren);
        } else if (t == 0x16) {
            put(Token::Missing);
        } else if (t == 0x17) {  // a text constant
            if (at + 2 > end) return unread();
            size = 2 + std::size_t(std::uint8_t(s[at])) * ((std::uint8_t(s[at + 1]) & 1) ? 2 : 1);
            put(Token::Text);
        } else if (t == 0x19) {  // an attribute: a SUM of one argument, else no value
            if (at + 3 > end) return unread();
            const std::uint8_t flags = std::uint8_t(s[at]);
            size = 3;
            if (flags & 0x04) size += 2 * (std::size_t(u16(s, at + 1)) + 1);
            if (flags & 0x10) {
                Token sum;
                sum.type = Token::Function;
                sum.gives = movra::formula::Gives::Number;
                sum.argc = 1;
                out.push_back(sum);
            }
        } else if (t == 0x1C || t == 0x1D) {  // an error or a logical constant
            size = 1;
            put(t == 0x1C ? Token::Error : Token::Logical);
        } else if (t == 0x1E || t == 0x1F) {  // a whole number, a number
            size = t == 0x1E ? 2 : 8;
            put(Token::Number);
        } else if (t >= 0x20 && t <= 0x7F) {
            switch (0x20 + (t & 0x1F)) {
                case 0x20: size = 7; put(Token::OtherRef); break;  // an array (its values follow the expression)
                case 0x21:                                        // a function of fixed arguments
                case 0x22: {                                      // a function of a variable number of arguments
                    const bool var = (0x20 + (t & 0x1F)) == 0x22;
                    size = var ? 3 : 2;
                    if (at + size > end) return unread();
                    Token f;
                    f.type = Token::Function;
                    int fixed = -1;
                    const bool listed = movra::formula::functionById(u16(s, at + (var ? 1 : 0)) & 0x7FFF, f.gives, fixed);
                    if (var) f.argc = std::uint8_t(s[at]) & 0x7F;
                    else if (listed && fixed >= 0) f.argc = std::uint8_t(fixed);
                    else return unread();  // its arguments are not counted here
                    out.push_back(f);
                    break;
                }
                case 0x24:    // a cell: its row, its column with the flags of both
                case 0x2C: {  // the same, relative to the formula's cell
                    size = 4;
                    if (at + size > end) return unread();
                    const std::uint16_t rw = u16(s, at), cw = u16(s, at + 2);
                    Token ref;
                    ref.type = Token::Ref;
                    ref.rowAbs = !(cw & 0x8000);
                    ref.colAbs = !(cw & 0x4000);
                    if ((t & 0x1F) == 0x04) {
                        ref.row = int(rw) + 1;
                        ref.col = int(cw & 0x3FFF) + 1;
                    } else {
                        ref.row = ref.rowAbs ? int(rw) + 1 : int(row) + std::int16_t(rw);
                        ref.col = ref.colAbs ? int(cw & 0xFF) + 1 : int(col) + std::int8_t(cw & 0xFF);
                    }
                    if (ref.row < 1 || ref.col < 1) ref.type = Token::OtherRef;
                    out.push_back(ref);
                    break;
                }
                case 0x23: case 0x2A: size = 4; put(Token::OtherRef); break;  // a name, a deleted cell
                case 0x25: case 0x2B: case 0x2D: size = 8; put(Token::OtherRef); break;  // ranges
                case 0x39: case 0x3A: case 0x3C: size = 6; put(Token::OtherRef); break;  // of other sheets, names
                case 0x3B: case 0x3D: size = 10; put(Token::OtherRef); break;
                default: return unread();  // a sub-expression's memory tokens, and the rest
            }
        } else {
            return unread();  // a shared formula's, a table's or an unknown token
        }
        if (at + size > end) return unread();
        at += size;
    }
    return out;
}

// Walks the records from `at`: calls f(type, body offset, length) until it
// returns false or the stream ends; false when a record runs past the end.
template <class F>
bool records(const std::string& s, std::size_t at, F f) {
    while (at + 4 <= s.size()) {
        const std::uint16_t type = u16(s, at), len = u16(s, at + 2);
        if (at + 4 + len > s.size()) return false;
        if (!f(type, at + 4, std::size_t(len))) return true;
        at += 4 + std::size_t(len);
    }
    return true;
}

struct Gobj {
    void* p = nullptr;
    ~Gobj() {
        if (p) g_object_unref(p);
    }
};

}  // namespace

bool BiffBook::open(const char* path) {
    gsf_init();
    Gobj in, ole, wb;
    in.p = gsf_input_stdio_new(path, nullptr);
    if (!in.p) return false;
    ole.p = gsf_infile_msole_new(GSF_INPUT(in.p), nullptr);
    if (!ole.p) return false;
    GsfInfile* dir = GSF_INFILE(ole.p);
    for (int i = 0; i < gsf_infile_num_children(dir) && !wb.p; ++i) {
        const char* n = gsf_infile_name_by_index(dir, i);
        if (n && (g_ascii_strcasecmp(n, "Workbook") == 0 || g_ascii_strcasecmp(n, "Book") == 0))
            wb.p = gsf_infile_child_by_index(dir, i);
    }
    if (!wb.p) return false;
    GsfInput* stream = GSF_INPUT(wb.p);
    const gsf_off_t size = gsf_input_size(stream);
    if (size <= 0 || size > kMaxStream) return false;
    stream_.resize(std::size_t(size));
    if (!gsf_input_read(stream, std::size_t(size), reinterpret_cast<guint8*>(stream_.data()))) return false;
    // The globals: the version from the first BOF, then every sheet.
    if (stream_.size() < 8 || u16(stream_, 0) != 0x0809) return false;
    biff8_ = u16(stream_, 4) == 0x0600;
    bool encrypted = false;
    std::map<unsigned, Shows> customDate;  // FORMAT: its number, what it shows a number as
    std::vector<unsigned> xfFormat;       // XF: its number format
    const bool whole = records(stream_, 0, [&](std::uint16_t type, std::size_t b, std::size_t len) {
        if (type == 0x000A) return false;  // EOF of the globals
        if (type == 0x002F) encrypted = true;
        if (type == 0x0022 && len >= 2) date1904_ = u16(stream_, b) != 0;  // DATEMODE
        if (type == 0x00E0 && len >= 4) xfFormat.push_back(u16(stream_, b + 2));
        if (type == 0x041E && len >= 3) {  // FORMAT: its number and code
            std::string code;
            if (biff8_ && len >= 5)
                unicodeChars(stream_, b + 5, b + len, u16(stream_, b + 2), std::uint8_t(stream_[b + 4]) & 1, code);
            else if (!biff8_)
                code.assign(stream_, b + 3, std::min<std::size_t>(std::uint8_t(stream_[b + 2]), len - 3));
            customDate[u16(stream_, b)] = formatShows(code);
        }
        if (type == 0x0085 && len >= 8) {
            BiffSheet sh;
            sh.at = u32(stream_, b);
            sh.hidden = (std::uint8_t(stream_[b + 4]) & 0x03) != 0;
            sh.chart = std::uint8_t(stream_[b + 5]) == 0x02;
            const std::size_t cch = std::uint8_t(stream_[b + 6]);
            if (biff8_) unicodeChars(stream_, b + 8, b + len, cch, std::uint8_t(stream_[b + 7]) & 1, sh.name);
            sheets_.push_back(std::move(sh));
        }
        return true;
    });
    for (const unsigned f : xfFormat) {
        const auto c = customDate.find(f);
        dateXf_.push_back(c != customDate.end() ? c->second : dateFormatId(f));
    }
    // A sheet that holds a chart: a chart's own records begin inside it (a
    // chart sheet is written so as well as a worksheet with a chart on it).
    for (BiffSheet& sh : sheets_) {
        if (std::size_t(sh.at) + 8 > stream_.size() || u16(stream_, sh.at) != 0x0809) continue;
        int depth = 0;
        records(stream_, sh.at, [&](std::uint16_t type, std::size_t b, std::size_t len) {
            if (type == 0x0809) {
                if (depth >= 1 && len >= 4 && u16(stream_, b + 2) == 0x0020) sh.chart = true;
                ++depth;
            }
            return !(type == 0x000A && --depth == 0) && !sh.chart;
        });
    }
    return whole && !encrypted;
}

bool BiffBook::cells(std::uint32_t at, unsigned long r0, unsigned long c0, unsigned long r1, unsigned long c1,
                     std::map<std::pair<unsigned long, unsigned long>, BiffCell>& out,
                     std::vector<BiffMerge>& merges) const {
    if (std::size_t(at) + 8 > stream_.size() || u16(stream_, at) != 0x0809) return false;
    int depth = 0;
    // The formula whose text result the next STRING record holds.
    std::pair<unsigned long, unsigned long> pending{0, 0};
    const auto inBlock = [&](unsigned long r, unsigned long c) { return r >= r0 && r <= r1 && c >= c0 && c <= c1; };
    // A typed number: a date or a time where its cell's format shows one,
    // else a number, by the one rule both formats follow (another reading
    // of the format would make a unit text such as " ms" a time).
    const auto numberCell = [&](unsigned long r, unsigned long c, std::uint16_t xf, double v) {
        BiffCell cell;
        cell.number = v;
        if (xf < dateXf_.size() && dateXf_[xf] != Shows::Number) {
            cell.kind = BiffCell::Date;
            cell.text = serialDateText(v, date1904_, dateXf_[xf]);
        } else {
            cell.kind = BiffCell::Number;
        }
        out[{r, c}] = cell;
    };
    // Formulas of a shared or an array expression (a token naming the
    // range's first cell), whose SHRFMLA or ARRAY record follows the range's
    // first formula: the cell, that first cell; and each range's expression
    // (where in the stream), by its first cell.
    struct RangeUse {
        std::pair<unsigned long, unsigned long> cell, first;
    };
    std::vector<RangeUse> uses;
    std::map<std::pair<unsigned long, unsigned long>, std::pair<std::size_t, std::size_t>> ranges;
    const bool whole = records(stream_, at, [&](std::uint16_t type, std::size_t b, std::size_t len) {
        if (type == 0x0809) ++depth;
        if (type == 0x000A && --depth == 0) return false;
        if (depth != 1) return true;  // a chart's records inside the sheet
        if (type == 0x0205 && len >= 8) {  // BOOLERR
            const unsigned long r = u16(stream_, b) + 1ul, c = u16(stream_, b + 2) + 1ul;
            if (!inBlock(r, c)) return true;
            BiffCell cell;
            if (stream_[b + 7]) {
                cell.kind = BiffCell::Error;
                cell.text = errorText(std::uint8_t(stream_[b + 6]));
            } else {
                cell.kind = BiffCell::Boolean;
                cell.number = stream_[b + 6] ? 1 : 0;
            }
            out[{r, c}] = cell;
        } else if ((type == 0x0203 && len >= 14) || (type == 0x027E && len >= 10)) {  // NUMBER, RK
            const unsigned long r = u16(stream_, b) + 1ul, c = u16(stream_, b + 2) + 1ul;
            if (inBlock(r, c)) {
                double v = 0;
                if (type == 0x0203) std::memcpy(&v, stream_.data() + b + 6, sizeof v);
                else v = rkValue(u32(stream_, b + 6));
                numberCell(r, c, u16(stream_, b + 4), v);
            }
        } else if (type == 0x00BD && len >= 12) {  // MULRK: a row of RK numbers
            const unsigned long r = u16(stream_, b) + 1ul, first = u16(stream_, b + 2) + 1ul;
            for (std::size_t i = 0; 4 + 6 * (i + 1) + 2 <= len; ++i) {
                const std::size_t at = b + 4 + 6 * i;
                if (inBlock(r, first + i)) numberCell(r, first + i, u16(stream_, at), rkValue(u32(stream_, at + 2)));
            }
        } else if (type == 0x0006 && len >= 20) {  // FORMULA
            const unsigned long r = u16(stream_, b) + 1ul, c = u16(stream_, b + 2) + 1ul;
            pending = {0, 0};
            if (!inBlock(r, c)) return true;
            BiffCell cell;
            cell.formula = true;
            // Its result as the record keeps it: what kind of value the
            // formula gives is the program's to decide, from the expression
            // (tokens below).
            if (u16(stream_, b + 12) != 0xFFFF) {
                cell.kind = BiffCell::Number;
                double v;
                std::memcpy(&v, stream_.data() + b + 6, sizeof v);
                cell.number = v;
                // Shown as a date by the cell's format: told apart, as a date
                // constant is (no column holds one).
                const std::uint16_t xf = u16(stream_, b + 4);
                if (xf < dateXf_.size() && dateXf_[xf] != Shows::Number) {
                    cell.kind = BiffCell::Date;
                    cell.text = serialDateText(v, date1904_, dateXf_[xf]);
                }
            } else {
                switch (std::uint8_t(stream_[b + 6])) {
                    case 0: cell.kind = BiffCell::Unread; pending = {r, c}; break;  // text in the next STRING
                    case 1: cell.kind = BiffCell::Boolean; cell.number = stream_[b + 8] ? 1 : 0; break;
                    case 2: cell.kind = BiffCell::Error; cell.text = errorText(std::uint8_t(stream_[b + 8])); break;
                    // The empty text (="" in LibreOffice; a program that
                    // writes formulas without computing them stores it too):
                    // a formula's cell all the same, as an `.xlsx` keeps it,
                    // whose kind is decided from its expression.
                    case 3: cell.kind = BiffCell::Text; break;
                    default: cell.kind = BiffCell::Unread; break;
                }
            }
            // The expression: its own, or (one token naming the first cell of
            // a shared or an array formula's range) that range's, whose
            // record follows the range's first formula.
            const std::size_t cce = len >= 22 ? u16(stream_, b + 20) : 0;
            if (biff8_ && len >= 22 && 22 + cce <= len) {
                if (cce == 5 && std::uint8_t(stream_[b + 22]) == 0x01)
                    uses.push_back({{r, c}, {u16(stream_, b + 23) + 1ul, u16(stream_, b + 25) + 1ul}});
                else
                    cell.tokens = movra::formula::writeTokens(biffTokens(stream_, b + 22, b + 22 + cce, r, c));
                cell.tokensRead = cce != 5 || std::uint8_t(stream_[b + 22]) != 0x01;
            }
            out[{r, c}] = cell;
        } else if (type == 0x00E5 && len >= 2) {  // MERGEDCELLS: ranges of four numbers each
            const std::size_t n = u16(stream_, b);
            for (std::size_t i = 0; i < n && 2 + 8 * (i + 1) <= len; ++i) {
                const std::size_t m = b + 2 + 8 * i;
                const BiffMerge range{u16(stream_, m) + 1ul, u16(stream_, m + 4) + 1ul, u16(stream_, m + 2) + 1ul,
                                      u16(stream_, m + 6) + 1ul};
                // A range of one cell hides none; one outside the block says nothing here.
                if ((range.r0 == range.r1 && range.c0 == range.c1) || range.r1 < r0 || range.r0 > r1 ||
                    range.c1 < c0 || range.c0 > c1)
                    continue;
                merges.push_back(range);
            }
        } else if (type == 0x0207 && pending.first) {  // STRING: the text a formula gave
            // A text continued in further records, or one of a BIFF5 book in
            // its code page, stays unread: the cell is refused, never empty.
            std::string text;
            if (biff8_ && len >= 3 && unicodeChars(stream_, b + 3, b + len, u16(stream_, b), std::uint8_t(stream_[b + 2]) & 1, text)) {
                BiffCell& cell = out[pending];
                cell.kind = BiffCell::Text;
                cell.text = std::move(text);
            }
            pending = {0, 0};
        } else if (type == 0x04BC && biff8_ && len >= 10) {  // SHRFMLA: a shared expression
            const std::size_t cce = u16(stream_, b + 8);
            if (10 + cce <= len)
                ranges[{u16(stream_, b) + 1ul, std::uint8_t(stream_[b + 4]) + 1ul}] = {b + 10, b + 10 + cce};
        } else if (type == 0x0221 && biff8_ && len >= 14) {  // ARRAY: an array formula's expression
            const std::size_t cce = u16(stream_, b + 12);
            if (14 + cce <= len)
                ranges[{u16(stream_, b) + 1ul, std::uint8_t(stream_[b + 4]) + 1ul}] = {b + 14, b + 14 + cce};
        } else if (type != 0x04BC && type != 0x0221 && type != 0x0236) {
            // Only a shared or array formula's records stand between a formula and its text.
            pending = {0, 0};
        }
        return true;
    });
    // A formula of a shared or an array expression: that expression, its
    // relative references counted from the formula's own cell.
    for (const RangeUse& use : uses) {
        const auto range = ranges.find(use.first);
        const auto cell = out.find(use.cell);
        if (range == ranges.end() || cell == out.end()) continue;
        cell->second.tokens = movra::formula::writeTokens(
            biffTokens(stream_, range->second.first, range->second.second, use.cell.first, use.cell.second));
        cell->second.tokensRead = true;
    }
    return whole && depth == 0;
}

}  // namespace xlsread
