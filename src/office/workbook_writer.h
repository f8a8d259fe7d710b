#pragma once
// Builds a workbook in memory as the workbook routines fill it (sheets added
// in front of the active one, blocks of text cells, fills, borders, bold
// heads) and saves it as `.xlsx` through a temporary file in the target's
// folder and a rename, so a failed save leaves the old file whole.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace movra {

class WorkbookWriter {
public:
    // A new workbook holds the spreadsheet's one default sheet "Лист1", active.
    WorkbookWriter();

    // Sheets are numbered from 1 in workbook order.
    int sheetCount() const { return int(sheets_.size()); }
    QString sheetName(int sheet) const;
    int activeSheet() const { return active_; }
    void activate(int sheet);
    // A new sheet inserted before the active one, as the spreadsheet adds one: it
    // takes the active sheet's position and becomes active, so the sheet added
    // last is worksheet 1 when only added sheets were activated. It is named
    // "Лист<n>", n counting every sheet the workbook has made. Returns its number.
    int addSheet();
    // Renames a sheet; false for a sheet that does not exist.
    bool setSheetName(int sheet, const QString& name);

    // A block as the spreadsheet's transfer array puts it: rows[i][j] lands in
    // cell (row0 + i, col0 + j), 1-based. Every cell of the rows.size() x cols
    // range is made a text cell (number format "@"), the empty ones too, so
    // leading zeros and points stay as written; a row shorter than cols leaves
    // the rest of its cells empty, texts beyond cols are not written.
    void writeTextBlock(int sheet, int row0, int col0, const std::vector<QStringList>& rows, int cols);
    // The fill of one cell: a colour index of the default palette (0 removes it).
    void setFill(int sheet, int row, int col, int colorIndex);
    // The border sets of the parameter writers on a range: no diagonals, every
    // edge and inside line thin, continuous, automatic colour.
    void setThinBorders(int sheet, int row0, int col0, int row1, int col1);
    // Bold type of the given size on a range.
    void setBoldFont(int sheet, int row0, int col0, int row1, int col1, int size);

    // The text written into a cell (empty when none).
    QString text(int sheet, int row, int col) const;

    // Writes the workbook under path (its extension as given). False with a reason
    // naming the file in *error; the old file is then left as it was.
    bool save(const QString& path, QString* error = nullptr) const;

    // Cells past these are refused by the file format.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;

private:
    struct Cell {
        QString text;
        bool textFormat = false;
        bool borders = false;
        std::uint8_t fill = 0;      // palette index, 0 none
        std::uint8_t boldSize = 0;  // bold of this size, 0 none
    };
    struct Sheet {
        QString name;
        std::vector<std::vector<Cell>> rows;  // rows[r - 1][c - 1]; short rows hold no cells beyond their end
        bool outOfRange = false;              // a cell beyond the format's limits was asked for
    };
    Cell* cellAt(int sheet, int row, int col);
    const Cell* cellAt(int sheet, int row, int col) const;

    std::vector<Sheet> sheets_;
    int active_ = 1;
    int made_ = 0;
};

// The header style of a sheet: A1:J1 bold, size 12, whatever the sheet's width.
// Never fails; a sheet that does not exist is left alone.
void FormatSheetHeader(WorkbookWriter& book, int sheetIndex);

}  // namespace movra
