#pragma once
// Reads the cells of a workbook's first worksheet: `.xlsx` (zip + XML) and the
// old binary `.xls`, chosen by the file's first bytes, not by its extension.
#include <QString>

#include <map>
#include <utility>

namespace movra {

struct SheetCell {
    enum Kind { Empty, Number, Text } kind = Empty;
    double number = 0.0;
    QString text;
};

// Cells by (row, column), both from 1; only cells inside rows 1..maxRow and
// columns 1..maxCol are kept.
using SheetCells = std::map<std::pair<int, int>, SheetCell>;

// False with a reason in *error when the file cannot be opened or is no workbook.
bool readFirstSheet(const QString& path, int maxRow, int maxCol, SheetCells& cells, QString* error = nullptr);

// The cell as Excel's value converts it to an integer: a whole number, a
// number rounded to the nearest integer, or a text holding a decimal integer.
bool sheetCellToInt(const SheetCell& cell, long long& value);
// The cell as text (numbers without a needless fraction).
QString sheetCellText(const SheetCell& cell);

}  // namespace movra
