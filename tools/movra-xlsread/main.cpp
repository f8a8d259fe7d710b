// movra-xlsread FILE                         the sheet names
// movra-xlsread FILE SHEET ROW0 COL0 ROW1 COL1 the filled cells of that block
//                                             (sheet, rows and columns from 1,
//                                             both corners included)
// movra-xlsread FILE --book                  the sheet names, then every sheet
//                                             it reads whole in one go (see P)
//
// The old binary workbook is outside input and FreeXL has read outside its
// buffers on damaged files, so the program never calls it in its own process:
// it runs this tool with a time limit and takes its output only when it ends
// cleanly. The tool caps its own memory, processor time and output, so a
// hostile file ends it rather than the machine.
//
// Output, one record a line, fields split by a tab; texts escape backslash,
// tab, CR and LF as \\ \t \r \n:
//   S <name> [H]               a sheet, in workbook order (H: hidden)
//   N <row> <col> <number>     a number cell (%.17g)
//   D <row> <col> <text>       a number shown as a date or a time (a formula's too)
//   T <row> <col> <text>       a text cell,
//                              an error value as it shows ("#DIV/0!"), a formula's text
//   B <row> <col> <0|1>        a logical value (FALSE, TRUE)
//   F <row> <col>              a formula whose result is not read (or is
//                              stored as the empty text, as a writer that
//                              does not compute formulas stores every one)
//   n, d, t, b                 as N, D, T, B: a formula's result as its
//                              record keeps it (a logical may be kept as
//                              the number 1, a text as the number 0)
//   K <row> <col> <tokens>     a formula's expression, ahead of its result:
//                              the program's formula tokens (formula_kind.h),
//                              "?" when it is not read
//   M <row0> <col0> <row1> <col1>  a merged range that reaches into the block
//                              (its own corners, which may lie outside it)
//   X <reason>                 refused: "open" (no workbook FreeXL reads, or
//                              whose records cannot be read past it),
//                              "sheet" (no such sheet), "big" (output over the cap),
//                              "chart <name>" (FreeXL cannot read a book
//                              whose sheet <name> is or holds a chart)
//   P <sheet>                  (--book) a sheet's records follow, as a block
//                              run of the whole sheet gives them, up to "Q";
//                              a sheet it does not read so (refused, over the
//                              cap, out of time) has no section
//   Q                          (--book) the end of a sheet's records
//   E                          the end: output without it is incomplete
// Exit status 0 after E, 2 after X, 1 on wrong arguments.
#include <freexl.h>

#include "biff_scan.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <map>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Far above any block the program reads (2,200 x 80 cells of long texts).
constexpr std::size_t kMaxOutput = 48u << 20;

#if defined(__SANITIZE_ADDRESS__)
#define MOVRA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOVRA_SANITIZED 1
#endif
#endif

void limitResources() {
    rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef MOVRA_SANITIZED
    // The sanitizers reserve terabytes of address space; elsewhere FreeXL's
    // cell tables (sized by the file's own dimensions) stop here.
    rlimit as{512ul << 20, 512ul << 20};
    setrlimit(RLIMIT_AS, &as);
#endif
}

struct Out {
    std::string buf;
    bool put(char kind, const std::string& fields) {
        buf += kind;
        buf += fields;
        buf += '\n';
        return buf.size() <= kMaxOutput;
    }
};

std::string escaped(const char* s) {
    std::string r;
    for (; s && *s; ++s) {
        switch (*s) {
        case '\\': r += "\\\\"; break;
        case '\t': r += "\\t"; break;
        case '\r': r += "\\r"; break;
        case '\n': r += "\\n"; break;
        default: r += *s;
        }
    }
    return r;
}

bool number(const char* s, unsigned long& v) {
    char* end = nullptr;
    errno = 0;
    v = std::strtoul(s, &end, 10);
    return errno == 0 && end != s && *end == '\0';
}

int finish(Out& out, int status) {
    std::fwrite(out.buf.data(), 1, out.buf.size(), stdout);
    return std::fflush(stdout) == 0 ? status : 1;
}

// The workbook's handle, closed on every way out, refusals included: FreeXL
// hands one out even when it fails to open a file (null where it freed it
// itself), and a handle left open is a leak that ends the tool with another
// code under leak checking.
struct Workbook {
    const void* h = nullptr;
    Workbook() = default;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() {
        if (h) freexl_close(h);
    }
};

// The records of FreeXL's sheet `index` (from 0): by place when both list
// the same sheets, else by name; null when none.
const xlsread::BiffSheet* biffSheet(const xlsread::BiffBook& biff, const void* h, unsigned index) {
    unsigned count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return nullptr;
    const auto& sheets = biff.sheets();
    if (count == sheets.size()) return index < sheets.size() ? &sheets[index] : nullptr;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(h, static_cast<unsigned short>(index), &name) != FREEXL_OK || !name) return nullptr;
    for (const auto& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

using Clock = std::chrono::steady_clock;

// Writes the sheet list; null when written, else why it is refused.
const char* putSheets(Out& out, const void* h, const xlsread::BiffBook& biff) {
    unsigned count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    for (unsigned i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK) break;
        const xlsread::BiffSheet* records = biffSheet(biff, h, i);
        if (!records) return "open";
        if (!out.put('S', "\t" + escaped(name) + (records->hidden ? "\tH" : ""))) return "big";
    }
    return nullptr;
}

// Writes the records of a block of a sheet (from 1); null when written, else
// why it is refused ("time": `until` passed first).
const char* putBlock(Out& out, const void* h, const xlsread::BiffBook& biff, unsigned long sheet, unsigned long r0,
                     unsigned long c0, unsigned long r1, unsigned long c1, const Clock::time_point* until) {
    unsigned rows = 0;
    unsigned short cols = 0;
    if (sheet > 65536 || freexl_select_active_worksheet(h, static_cast<unsigned short>(sheet - 1)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        return "sheet";
    const xlsread::BiffSheet* records = biffSheet(biff, h, static_cast<unsigned>(sheet - 1));
    std::map<std::pair<unsigned long, unsigned long>, xlsread::BiffCell> typed;
    std::vector<xlsread::BiffMerge> merges;
    if (!records || !biff.cells(records->at, r0, c0, r1, c1, typed, merges)) return "open";
    for (const xlsread::BiffMerge& m : merges)
        if (!out.put('M', "\t" + std::to_string(m.r0) + "\t" + std::to_string(m.c0) + "\t" + std::to_string(m.r1) +
                              "\t" + std::to_string(m.c1)))
            return "big";
    // One cell, in row and column order: the typed cell the scan read there,
    // else FreeXL's (nothing outside the sheet's dimensions).
    const auto put = [&](unsigned long r, unsigned long c) -> bool {
        const std::string at = "\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t";
        char num[40];
        bool fits = true;
        const auto t = typed.find({r, c});
        // A formula's cell is told by a small letter (its result's kind as for a value).
        const bool formula = t != typed.end() && t->second.formula;
        const auto kind = [formula](char k) { return formula ? char(k - 'A' + 'a') : k; };
        // A formula's expression goes first: its kind is decided from it.
        if (formula && !out.put('K', at + (t->second.tokensRead ? t->second.tokens : std::string("?")))) return false;
        // A number or a formula the scan has typed itself (a number's
        // format read as the `.xlsx` reader reads it); FreeXL gives the texts.
        if (t != typed.end()) {
            const xlsread::BiffCell& cell = t->second;
            switch (cell.kind) {
            case xlsread::BiffCell::Boolean: fits = out.put(kind('B'), at + (cell.number != 0 ? "1" : "0")); break;
            // An error value, a formula's or not: a letter of its own,
            // never taken for a text spelled the same.
            case xlsread::BiffCell::Error: fits = out.put('R', at + cell.text); break;
            // A formula's cell stays one whatever its text, the empty one too.
            case xlsread::BiffCell::Text:
                if (formula || !cell.text.empty()) fits = out.put(kind('T'), at + escaped(cell.text.c_str()));
                break;
            case xlsread::BiffCell::Number:
                std::snprintf(num, sizeof num, "%.17g", cell.number);
                fits = out.put(kind('N'), at + num);
                break;
            case xlsread::BiffCell::Date: fits = out.put(kind('D'), at + escaped(cell.text.c_str())); break;
            case xlsread::BiffCell::Unread: fits = out.put('F', at); break;
            }
            return fits;
        }
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, unsigned(r - 1), static_cast<unsigned short>(c - 1), &v) != FREEXL_OK ||
            v.type == FREEXL_CELL_NULL)
            return true;
        switch (v.type) {
        case FREEXL_CELL_INT:
            std::snprintf(num, sizeof num, "%d", v.value.int_value);
            fits = out.put(kind('N'), at + num);
            break;
        case FREEXL_CELL_DOUBLE:
            std::snprintf(num, sizeof num, "%.17g", v.value.double_value);
            fits = out.put(kind('N'), at + num);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            if (v.value.text_value && *v.value.text_value) fits = out.put(kind('T'), at + escaped(v.value.text_value));
            break;
        // A number shown as a date or a time: told apart, as no column holds one.
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (v.value.text_value && *v.value.text_value) fits = out.put(kind('D'), at + escaped(v.value.text_value));
            break;
        default:
            break;
        }
        return fits;
    };
    // FreeXL counts from 0 and holds cells only inside the sheet's
    // dimensions: those of the block are visited, and past them only the
    // typed cells (every one inside the block), in the same order.
    const unsigned long lastRow = r1 < rows ? r1 : rows;
    const unsigned long lastCol = c1 < cols ? c1 : cols;
    auto t = typed.begin();
    for (unsigned long r = r0;; ++r) {
        while (t != typed.end() && t->first.first < r) ++t;
        if (r > lastRow) {
            if (t == typed.end()) break;
            r = t->first.first;
        }
        if (until && Clock::now() > *until) return "time";
        for (unsigned long c = c0; c <= lastCol; ++c)
            if (!put(r, c)) return "big";
        for (; t != typed.end() && t->first.first == r; ++t)
            if (t->first.second > lastCol && !put(r, t->first.second)) return "big";
    }
    return nullptr;
}

int refuse(const char* reason) {
    Out out;
    out.put('X', std::string("\t") + reason);
    return finish(out, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf("usage: movra-xlsread FILE [SHEET ROW0 COL0 ROW1 COL1 | --book]\n"
                    "Lists the sheets of an old binary workbook, or the cells of a block of one sheet,\n"
                    "or the sheets and then the cells of every sheet.\n");
        return 0;
    }
    const bool book3 = argc == 3 && std::strcmp(argv[2], "--book") == 0;
    if (argc != 2 && argc != 7 && !book3) {
        std::fprintf(stderr, "usage: movra-xlsread FILE [SHEET ROW0 COL0 ROW1 COL1 | --book]\n");
        return 1;
    }
    unsigned long sheet = 0, r0 = 0, c0 = 0, r1 = 0, c1 = 0;
    if (argc == 7 && (!number(argv[2], sheet) || !number(argv[3], r0) || !number(argv[4], c0) ||
                      !number(argv[5], r1) || !number(argv[6], c1) || sheet < 1 || r0 < 1 || c0 < 1)) {
        std::fprintf(stderr, "movra-xlsread: bad block\n");
        return 1;
    }
    limitResources();
    Workbook book;
    const bool opened = freexl_open(argv[1], &book.h) == FREEXL_OK;
    const void* const h = book.h;
    // FreeXL gives a logical value as a number and a formula's text, logical
    // or error result as nothing: a book whose records cannot be read for
    // them is refused, never read with such cells empty.
    xlsread::BiffBook biff;
    const bool scanned = biff.open(argv[1]);
    // FreeXL gives up on a book holding a chart (it reports success without
    // a handle): such a book is refused naming the sheet that holds it, never
    // listed as a book of no sheets.
    if (!opened || !h) {
        if (scanned)
            for (const auto& s : biff.sheets())
                if (s.chart) return refuse(("chart\t" + escaped(s.name.c_str())).c_str());
        return refuse("open");
    }
    if (!scanned) return refuse("open");
    Out out;
    if (argc == 7) {
        if (const char* why = putBlock(out, h, biff, sheet, r0, c0, r1, c1, nullptr)) return refuse(why);
    } else if (const char* why = putSheets(out, h, biff)) {
        return refuse(why);
    } else if (book3) {
        // Every sheet whole, as a block run of it would give it, while the
        // output stays under the cap and within a second and a half; a sheet
        // refused or left out is read by a run of its own, which refuses it
        // as it would.
        const Clock::time_point until = started + std::chrono::milliseconds(1500);
        unsigned count = 0;
        if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
        constexpr unsigned long kAll = 1ul << 20;
        for (unsigned long k = 1; k <= count && k <= 65536; ++k) {
            const std::size_t mark = out.buf.size();
            const char* why = out.put('P', "\t" + std::to_string(k)) ? putBlock(out, h, biff, k, 1, 1, kAll, kAll, &until)
                                                                    : "big";
            if (!why && !out.put('Q', "")) why = "big";
            if (!why) continue;
            out.buf.resize(mark);
            if (std::strcmp(why, "big") == 0 || std::strcmp(why, "time") == 0) break;
        }
    }
    out.put('E', "");
    return finish(out, 0);
}
