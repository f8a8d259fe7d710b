#pragma once
// What FreeXL does not tell of an old binary workbook, read from its BIFF
// records directly: which sheets are hidden, and the cells whose value is a
// logical value, an error value or the result of a formula, with the
// formula's expression. FreeXL gives a
// logical constant as the number 1 or 0 and every formula result but a
// number as an empty cell, so a text or a flag would be read as erased.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xlsread {

struct BiffSheet {
    std::string name;       // UTF-8
    bool hidden = false;    // hidden or very hidden
    std::uint32_t at = 0;   // where its records start in the stream
    bool chart = false;     // a chart sheet, or a sheet with a chart on it
};

// One cell the records give as other than FreeXL does, or a formula's.
struct BiffCell {
    // Date: a formula's number its cell's format shows as a date or a time
    // (FreeXL gives it as a plain number).
    enum Kind { Boolean, Error, Text, Number, Date, Unread } kind = Unread;
    double number = 0;   // Boolean: 1 or 0; Number, Date: the formula's result
    std::string text;    // Error: its spelling; Text: the formula's result (UTF-8); Date: as shown
    // A formula's cell: its result as its record keeps it, of the kind
    // above, and its expression as the program's formula tokens (what kind
    // of value it gives is decided from them, as for an `.xlsx`; a record
    // may keep TRUE() as the number 1, a text as the number 0).
    bool formula = false;
    bool tokensRead = false;  // the expression was read (else its kind is not known)
    std::string tokens;
};

// A merged range, rows and columns from 1, both corners included.
struct BiffMerge {
    unsigned long r0, c0, r1, c1;
};

// What a cell's number format shows a number as.
enum class Shows : std::uint8_t { Number, Date, Time, Elapsed };

class BiffBook {
public:
    // False when the file holds no workbook stream these records can be read from.
    bool open(const char* path);
    const std::vector<BiffSheet>& sheets() const { return sheets_; }
    // The typed cells of the sheet whose records start at `at`, inside the
    // block (rows and columns from 1); false when its records cannot be read.
    // The merged ranges of the sheet that reach into the block go to `merges`.
    bool cells(std::uint32_t at, unsigned long r0, unsigned long c0, unsigned long r1, unsigned long c1,
               std::map<std::pair<unsigned long, unsigned long>, BiffCell>& out, std::vector<BiffMerge>& merges) const;

private:
    std::string stream_;
    bool biff8_ = true;
    bool date1904_ = false;
    std::vector<Shows> dateXf_;  // by XF index: what the cell format shows a number as
    std::vector<BiffSheet> sheets_;
};

}  // namespace xlsread
