#pragma once
// Builds a workbook in memory as the workbook routines fill it (sheets added
// in front of the active one, blocks of text cells, fills, borders, bold
// heads) and saves it as `.xlsx` through a temporary file in the target's
// folder and a rename, so a failed save leaves the old file whole.
#include <QString>
#include <QStringList>

#include <compare>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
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

    // The look of one cell, as the spreadsheet's range properties set it.
    // Zero values leave the spreadsheet's default.
    struct CellStyle {
        enum NumberFormat : std::uint8_t { DefaultFormat, GeneralFormat, TextFormat };
        std::uint8_t numberFormat = DefaultFormat;  // GeneralFormat: the empty format text
        bool borders = false;                       // thin continuous lines on every edge
        std::uint8_t fill = 0;                      // palette index, 0 none
        bool bold = false;
        std::uint8_t fontSize = 0;
        std::int32_t fontColor = -1;  // 0xRRGGBB, -1 automatic
        QString fontName;
        // The spreadsheet's numbers: horizontal 1 general, 2 left, 3 centre;
        // vertical 1 top.
        std::uint8_t hAlign = 0;
        std::uint8_t vAlign = 0;
        bool wrap = false;
        std::weak_ordering operator<=>(const CellStyle&) const = default;
        bool operator==(const CellStyle&) const = default;
    };
    // Changes the style of every cell of a range (rows and columns from 1).
    void editStyle(int sheet, int row0, int col0, int row1, int col1, const std::function<void(CellStyle&)>& edit);
    CellStyle style(int sheet, int row, int col) const;
    // One cell's value as the spreadsheet takes it from a value block: a text,
    // or a number (kept as its text here, written as a number).
    void setText(int sheet, int row, int col, const QString& text);
    void setNumber(int sheet, int row, int col, double value);
    // Whole columns (from 1): their width and, with textFormat, the number format "@".
    void setColumns(int sheet, int col0, int col1, double width, bool textFormat = false);
    // The height of one row (from 1) in points; the spreadsheet's default
    // height otherwise.
    void setRowHeight(int sheet, int row, double points);
    // Merges the cells col0..col1 of one row; the merged cell shows the first
    // cell's value and style.
    void mergeRow(int sheet, int row, int col0, int col1);

    // Writes the workbook under path (its extension as given). False with a reason
    // naming the file in *error; the old file is then left as it was.
    bool save(const QString& path, QString* error = nullptr) const;

    // Cells past these are refused by the file format.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;

private:
    // A cell keeps its style as an index into the workbook's table of
    // distinct styles (0 the default): a large sheet has few of them.
    struct Cell {
        QString text;
        std::uint32_t style = 0;
        bool number = false;  // text holds a number
    };
    struct Column {
        double width = -1;  // -1: the default width
        bool textFormat = false;
    };
    struct Sheet {
        QString name;
        std::vector<std::vector<Cell>> rows;  // rows[r - 1][c - 1]; short rows hold no cells beyond their end
        bool outOfRange = false;              // a cell beyond the format's limits was asked for
        std::map<int, Column> columns;        // by 0-based column
        std::map<std::pair<int, int>, int> merges;  // (0-based row, first column) -> last column
        std::map<int, double> rowHeights;           // by 0-based row
    };
    Cell* cellAt(int sheet, int row, int col);
    const Cell* cellAt(int sheet, int row, int col) const;
    // The index of a style in the table, added when new.
    std::uint32_t styleIndex(const CellStyle& style);
    // The index of `from` changed by `edit`, remembered per edit.
    template <class Edit>
    std::uint32_t edited(std::uint32_t from, std::map<std::uint32_t, std::uint32_t>& memo, const Edit& edit);

    std::vector<Sheet> sheets_;
    std::vector<CellStyle> styles_{CellStyle{}};
    std::map<CellStyle, std::uint32_t> styleIndex_{{CellStyle{}, 0}};
    struct FillChange {
        std::uint32_t from = UINT32_MAX;
        std::uint8_t fill = 0;
        std::uint32_t to = 0;
    } lastFill_;
    int active_ = 1;
    int made_ = 0;
};

// The header style of a sheet: A1:J1 bold, size 12, whatever the sheet's width.
// Never fails; a sheet that does not exist is left alone.
void FormatSheetHeader(WorkbookWriter& book, int sheetIndex);

}  // namespace movra
