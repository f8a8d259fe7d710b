/*
 * Keeps a grid's cells as one QStringList per row, each padded to the column count, plus the
 * current row, the top row and a selected run of rows. Resizes and cursor moves clamp those rows
 * into the data rows, and each change bumps the revision a view watches. Cell readers parse text
 * with the TryStrToInt helpers, either falling back or refusing so the caller can report the cell
 * via refusedCellText.
 */
#include "console/console_grid_model.h"

#include <algorithm>

#include "platform/delphi_numerics.h"

namespace movra {

ConsoleGridModel::ConsoleGridModel(int colCount, int rowCount, int fixedRows, int fixedCols)
    : cols_(std::max(colCount, 1)), fixedRows_(std::max(fixedRows, 0)), fixedCols_(std::max(fixedCols, 0)) {
    // cells_ is still empty here, so setRowCount builds every row; the defaults give 2 rows of 2
    // empty cells, with current row 1.
    row_ = top_ = selTop_ = selBottom_ = fixedRows_;
    setRowCount(rowCount);
}

int ConsoleGridModel::clampRow(int r) const {
    // The high bound never drops below fixedRows_, so std::clamp never gets a low bound above its
    // high one; 1 fixed row and 3 rows give the range 1..2.
    return std::clamp(r, fixedRows_, std::max(fixedRows_, rowCount() - 1));
}

void ConsoleGridModel::setRowCount(int n) {
    n = std::max(n, fixedRows_ + 1);
    if (n == rowCount()) return;
    const int old = rowCount();
    cells_.resize(std::size_t(n));
    // Only rows beyond the old count are filled; shrinking just drops rows from the end, so the
    // indices below are pulled back inside.
    for (int r = old; r < n; ++r) {
        QStringList& row = cells_[std::size_t(r)];
        row.clear();
        for (int c = 0; c < cols_; ++c) row.append(QString());
    }
    row_ = clampRow(row_);
    top_ = clampRow(top_);
    selTop_ = clampRow(selTop_);
    selBottom_ = clampRow(selBottom_);
    touch();
}

void ConsoleGridModel::setColCount(int n) {
    n = std::max(n, 1);
    if (n == cols_) return;
    cols_ = n;
    for (QStringList& row : cells_) {
        while (row.size() > n) row.removeLast();
        while (row.size() < n) row.append(QString());
    }
    touch();
}

int ConsoleGridModel::entryRows() const {
    // Only a lone data row can be an empty list's placeholder; fixed columns are skipped and
    // whitespace-only cells count as blank.
    if (dataRows() != 1) return dataRows();
    const QStringList& only = cells_[std::size_t(fixedRows_)];
    for (int c = fixedCols_; c < cols_; ++c)
        if (!only[c].trimmed().isEmpty()) return 1;
    return 0;
}

QString ConsoleGridModel::cell(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= cols_) return {};
    return cells_[std::size_t(row)][col];
}

void ConsoleGridModel::setCell(int row, int col, const QString& text) {
    if (row < 0 || row >= rowCount() || col < 0 || col >= cols_) return;
    QString& c = cells_[std::size_t(row)][col];
    if (c == text) return;
    c = text;
    touch();
}

void ConsoleGridModel::setRowTexts(int row, const QStringList& texts) {
    for (int c = 0; c < texts.size(); ++c) setCell(row, c, texts[c]);
}

void ConsoleGridModel::clearRow(int row) {
    for (int c = 0; c < cols_; ++c) setCell(row, c, QString());
}

std::int32_t ConsoleGridModel::ownCellInt(int row, int col, std::int32_t fallback) const {
    std::int32_t v = 0;
    return TryStrToInt(cell(row, col), v) ? v : fallback;
}

std::uint32_t ConsoleGridModel::ownCellId(int row, int col, std::uint32_t fallback) const {
    std::int64_t v = 0;
    // The range INT32_MIN..UINT32_MAX is accepted, so -1 wraps to 4294967295.
    if (!TryStrToInt64(cell(row, col), v) || v < INT32_MIN || v > UINT32_MAX) return fallback;
    return std::uint32_t(v);
}

bool ConsoleGridModel::refCellValue(int row, int col, std::int32_t& out) const {
    const QString t = cell(row, col);
    if (t.trimmed().isEmpty()) {
        out = -1;
        return true;
    }
    std::int32_t v = 0;
    if (!TryStrToInt(t, v)) return false;
    out = v;
    return true;
}

bool ConsoleGridModel::idCellValue(int row, int col, std::uint32_t& out) const {
    const QString t = cell(row, col);
    if (t.trimmed().isEmpty()) {
        out = 0;
        return true;
    }
    std::int64_t v = 0;
    if (!TryStrToInt64(t, v) || v < INT32_MIN || v > UINT32_MAX) return false;
    out = std::uint32_t(v);
    return true;
}

QString ConsoleGridModel::refusedCellText(int row, int col) const {
    return QStringLiteral(u"Строка %1, «%2»: \"%3\" — не число; строка не записана")
        .arg(row)
        .arg(cell(0, col), cell(row, col));
}

void ConsoleGridModel::setRow(int r) {
    r = clampRow(r);
    // Moving the cursor collapses any multi-row selection onto the new row.
    if (r == row_ && selTop_ == r && selBottom_ == r) return;
    row_ = selTop_ = selBottom_ = r;
    touch();
}

void ConsoleGridModel::setTopRow(int r) {
    r = clampRow(r);
    if (r == top_) return;
    top_ = r;
    touch();
}

void ConsoleGridModel::setSelection(int top, int bottom) {
    top = clampRow(top);
    bottom = clampRow(bottom);
    // Either order gives the same run; the revision grows even when nothing changed.
    if (bottom < top) std::swap(top, bottom);
    selTop_ = top;
    selBottom_ = bottom;
    row_ = top;
    touch();
}

// Mirrors refCellValue, which reads an empty cell back as -1.
QString refCellText(std::int32_t v) { return v == -1 ? QString() : QString::number(v); }

}  // namespace movra
