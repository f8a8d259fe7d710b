#pragma once
// The data behind a console-editor grid. The editor's pages treat a grid's
// cells as the data: rows are written into the cells and read back into the
// tables, an empty list keeps one empty data row, and a cell that is not a
// number reads as the caller's fallback. Holding the cells here keeps those
// rules, the current row and the visible top row testable without a display;
// the Qt grid of a page only shows this model.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace movra {

class ConsoleGridModel {
public:
    // A grid with one fixed header row and one fixed column, as the pages use.
    explicit ConsoleGridModel(int colCount = 2, int rowCount = 2, int fixedRows = 1, int fixedCols = 1);

    int rowCount() const { return int(cells_.size()); }
    int colCount() const { return cols_; }
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    int dataRows() const { return rowCount() - fixedRows_; }
    // The data rows that stand for entries of the list the grid shows. An
    // empty list shows one empty row: that row is no entry, so a grid whose
    // only data row is blank outside the fixed columns has none.
    int entryRows() const;

    // Rows kept keep their cells; new rows are empty. Never fewer rows than
    // the fixed rows plus one. The current and top rows stay inside.
    void setRowCount(int n);
    void setColCount(int n);

    // Cells by row and column; outside the grid a read is empty and a write
    // is ignored.
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);
    void setRowTexts(int row, const QStringList& texts);  // from column 0
    void clearRow(int row);

    // Readers of a cell the page filled itself, to show its row in the page's
    // fields: a decimal integer (blanks, sign, "$"/"0x" as StrToInt), else
    // the fallback. A row written back into the console's tables is read
    // with refCellValue / idCellValue, which refuse a non-number.
    std::int32_t ownCellInt(int row, int col, std::int32_t fallback) const;
    // An ID cell: its unsigned decimal text, also a negative 32-bit value as
    // its unsigned twin; anything else the fallback.
    std::uint32_t ownCellId(int row, int col, std::uint32_t fallback = 0) const;

    // A cell as it is written into the tables, whether the page filled it or
    // the user typed it: true with `out` set, false (out unchanged) when it
    // is no number of its field. An empty reference cell is "no reference"
    // (-1), an empty ID cell is 0.
    bool refCellValue(int row, int col, std::int32_t& out) const;
    bool idCellValue(int row, int col, std::uint32_t& out) const;
    // "Строка 3, «Группа»: "abc" — не число; строка не записана", naming the
    // column by its head (row 0).
    QString refusedCellText(int row, int col) const;

    // The current (selected) row, always a data row; the visible top row.
    int row() const { return row_; }
    void setRow(int r);
    int topRow() const { return top_; }
    void setTopRow(int r);
    // A selected run of rows (the current row when nothing else was chosen).
    int selectionTop() const { return selTop_; }
    int selectionBottom() const { return selBottom_; }
    void setSelection(int top, int bottom);

    // True when a data row is current.
    bool hasCurrentRow() const { return row_ >= fixedRows_ && row_ < rowCount(); }

    // Grows by one on every change, so a view redraws only what moved.
    std::uint64_t revision() const { return revision_; }

private:
    int clampRow(int r) const;
    void touch() { ++revision_; }

    std::vector<QStringList> cells_;
    int cols_ = 0;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int row_ = 1;
    int top_ = 1;
    int selTop_ = 1;
    int selBottom_ = 1;
    std::uint64_t revision_ = 0;
};

// The text of a group or number: empty for the unset value -1.
QString refCellText(std::int32_t v);

}  // namespace movra
