#pragma once
// Reads workbooks: `.xlsx` (zip + XML) and the old binary `.xls`, chosen by the
// file's first bytes, not by its extension. Sheets are found by name or by
// position; a block of rows x columns is read from a corner as a range of the
// spreadsheet hands its values over. Only filled cells are kept, so a large
// block over a small table costs no more than the table.
//
// Workbooks come from elsewhere, so reading one is bounded: an `.xlsx` sheet is
// read as a stream up to the block's last row, with only the shared strings the
// block refers to, and a member that inflates far beyond its packed size is
// refused as too large or damaged; an `.xls` is read by the tool movra-xlsread
// in a process of its own with a time limit, so a fault in its library cannot
// reach the program.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace movra {

// (The flag stands beside the kind, where it takes no room of its own.)
struct SheetCell {
    // NoResult: a formula whose result the file does not keep. It is no empty
    // cell (the block keeps it, isEmpty is false) and holds no value (its
    // text is empty, noValue is set).
    enum Kind { Empty, Number, Text, NoResult } kind = Empty;
    // The cell holds no value the sheet meant: an error value (Text, the
    // error's text such as "#DIV/0!") or a formula without its result
    // (NoResult). A text spelled as an error value is a text in either format.
    bool noValue = false;
    // A value the sheet holds as another type than a number or a text: a
    // logical value (TRUE, FALSE; its number 1 or 0) or a number shown as a
    // date or a time (its serial number; in an `.xls`, the text the reading
    // tool makes of it). No column of the program holds either. A number
    // shown as a time alone is a Time (of day) or an Elapsed time; in an
    // `.xlsx` the serial number counts days from 30.12.1899, a book of the
    // 1904 system's too (shifted when read).
    enum Typed : std::uint8_t { Plain, Boolean, Date, Time, Elapsed } typed = Plain;
    // The value is a formula's result. What kind of value a formula gives
    // is decided from its expression, the same way in either format (a
    // logical one is a Boolean whatever number its file keeps for it); a
    // formula whose expression decides no kind, or whose file keeps a result
    // of another kind than the expression gives, is `undecided`: no value
    // (noValue, its text the result as kept).
    bool formula = false;
    bool undecided = false;
    double number = 0.0;
    QString text;
};

// Cells by (row, column), both from 1, in row then column order; empty cells
// are absent. Kept side by side rather than one allocation each: a block of
// 650,000 filled cells costs its cells, not a tree over them.
class SheetCells {
public:
    using Entry = std::pair<std::pair<int, int>, SheetCell>;
    using const_iterator = std::vector<Entry>::const_iterator;

    SheetCells() = default;
    // Cells in row, then column order, each place once.
    explicit SheetCells(std::vector<Entry> cells) : cells_(std::move(cells)) {}
    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    void clear() { cells_.clear(); }
    // The cell at (row, column); end() when it is empty.
    const_iterator find(std::pair<int, int> at) const;
    // The same, to settle a formula's cell once the block is read; null when empty.
    SheetCell* findToSettle(std::pair<int, int> at);

private:
    std::vector<Entry> cells_;
};

// A block read from a sheet: row 1, column 1 is the block's corner.
//
// An importer reads its cells through the cell door (office/sheet_columns.h),
// never from here: every member that hands out a cell is defined out of line,
// so that each object calling one names it, and scripts/check-file-symbols.sh
// fails any object outside this file and the door's that does.
class SheetBlock {
public:
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Null for an empty cell or one outside the block.
    const SheetCell* cell(int row, int col) const;
    // The cell as text; empty for an empty cell.
    QString text(int row, int col) const;
    bool isEmpty(int row, int col) const;
    // A cell hidden under a merged range whose first cell is another.
    bool mergedAway(int row, int col) const;
    const SheetCells& cells() const;
    // The cells, leaving the block without them.
    SheetCells takeCells();

private:
    friend class WorkbookReader;
    int rows_ = 0, cols_ = 0;
    SheetCells cells_;
    // The merged ranges that reach into the block: first row, first column,
    // last row, last column, in the block's numbering.
    struct Range {
        int r0, c0, r1, c1;
    };
    std::vector<Range> merges_;
};

// One open workbook; the file is only read. Sheets are numbered from 1 in
// workbook order.
class WorkbookReader {
public:
    WorkbookReader();
    ~WorkbookReader();
    WorkbookReader(const WorkbookReader&) = delete;
    WorkbookReader& operator=(const WorkbookReader&) = delete;

    // False with a reason in *error when the file cannot be opened or is no workbook.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    int sheetCount() const;
    QString sheetName(int sheet) const;
    // Whether the sheet is hidden (or very hidden): never data, whatever it holds.
    bool sheetHidden(int sheet) const;
    // The first sheet whose name equals name exactly (blanks and case count); 0 when none.
    int findSheet(const QString& name) const;
    // The cells from (row0, col0) to (row0 + rows - 1, col0 + cols - 1) of a sheet.
    bool readBlock(int sheet, int row0, int col0, int rows, int cols, SheetBlock& block, QString* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Where the `.xls` reading tool is (empty: next to the program, else in the
// build tree) and how long one run of it may take; for tests.
void setXlsReaderTool(const QString& path);
void setXlsReadTimeLimit(int milliseconds);
// One run of the `.xls` reading tool as the reader sees it: what it wrote, and
// whether it ended by itself (not killed, crashed or out of time) with which code.
struct XlsToolRun {
    QByteArray output;
    bool ended = false;
    int exitCode = -1;
};
// Stands in for starting the tool (the file's path, then the tool's further
// arguments); an empty function starts the tool again. For the fuzzing
// harness, which feeds the reader the tool's answers without a process each.
using XlsToolRunner = std::function<XlsToolRun(const QStringList& arguments)>;
void setXlsToolRunner(XlsToolRunner runner);
// The text of a failure of the `.xls` reading tool (a crash, a time-out, an
// unreadable answer).
QString xlsUnreadableText();

// The first sheet's cells inside rows 1..maxRow and columns 1..maxCol.
bool readFirstSheet(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error = nullptr);

// The cell as the spreadsheet's value converts it to an integer: a whole number, a
// number rounded to the nearest integer, or a text holding a decimal integer.
bool sheetCellToInt(const SheetCell& cell, long long& value);
// The same, but a number with a fraction is no integer.
bool sheetCellToWholeInt(const SheetCell& cell, long long& value);
// The cell as text (numbers without a needless fraction).
QString sheetCellText(const SheetCell& cell);


// The workbook a reader is pointed at: the file itself or its twin with the
// other extension (".xls" <-> ".xlsx"), whichever exists, the newer of the two
// when both do (letter case looked up as well; the one passed over is named
// in the log pane), else the name unchanged.
QString findWorkbookFile(const QString& path);

}  // namespace movra
