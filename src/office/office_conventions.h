#pragma once
// What every workbook routine shares: cell addresses, the save name, the
// colour indexes of the spreadsheet's default palette and the colour marks of
// the parameter writers, and how a workbook that cannot be written or read is
// reported.
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

#include "platform/strict_field.h"

namespace movra {

// The column letters of a 0-based column index: 0 is A, 25 Z, 26 AA, 51 AZ
// (and on past AZ as the spreadsheet counts: 52 is BA). Empty for a negative index.
QString ExcelColumnName(int column);
// A cell address: the column letters of a 0-based column, then the row number
// (column 27, row 17 is AB17).
QString ExcelCellName(int column, int row);

// Every workbook is written as `.xlsx`: the name with its extension changed.
QString workbookSaveName(const QString& name);

// The most characters one cell's text takes, as the spreadsheet programs
// count them (runs of rich text together); no cell of our sheets needs more.
// A text read past it is refused before more of it is gathered.
constexpr qsizetype kCellTextMax = 32767;

// The escapes of a sheet's XML text ("_x000D_" for a carriage return, which
// XML cannot hold as it is; "_x005F_" for a "_" that would start one) undone,
// and made: escapeCellText writes them only where they are needed, so that
// undoCellTextEscapes(escapeCellText(t)) == t for every text.
QString undoCellTextEscapes(const QString& text);
QString escapeCellText(const QString& text);

// The block the console-data workbooks read each sheet in (rows, columns from A1).
constexpr int kReadRows = 6500;
constexpr int kReadCols = 100;

// Whole numbers written into cells.
inline QString num(long long n) { return QString::number(n); }

// Colour indexes of the default palette that the workbooks use.
constexpr int ColorIndexBrightGreen = 4;
constexpr int ColorIndexLightGreen = 35;
constexpr int ColorIndexLightYellow = 36;
// The fill of a colour index 1..56 of the default palette as 0xRRGGBB; -1 for
// any other index.
std::int32_t paletteRgb(int colorIndex);

// Colour marks of the parameter writers (one per cell or per row).
constexpr std::uint32_t MarkYellow = 0x80FFFF;     // not editable or does not apply
constexpr std::uint32_t MarkGreen = 0xFF00;
constexpr std::uint32_t MarkPaleGreen = 0xBCFF9D;
constexpr std::uint32_t MarkNone = 0xFFFFFF;
// The colour index a mark gets: yellow 36; the greens 4 on the parameter sheet
// and 35 on the netlist-text sheet; 0 (no colouring) for any other mark.
int markColorIndex(std::uint32_t mark, bool netlistTextSheet);

// The message the callers show for a workbook that cannot be written or read
// (as for a spreadsheet program that cannot be started).
QString excelNotInstalledText();
// Shows the log pane with the reason a workbook could not be written or read.
void logWorkbookFailure(const QString& reason);
// A workbook to import that is not there (gone since the file dialog, or
// never written): the log pane and the message "Файл <path> не найден!".
void reportMissingWorkbook(const QString& path);
// Logs "Книга <path> не прочитана: <why>".
void logUnreadWorkbook(const QString& path, const QString& why);

class SheetBlock;
class WorkbookReader;
class WorkbookWriter;
// Logs the text cells of the sheets of one book read into the console
// tables that the console's 8-bit files cannot hold (the characters outside
// CP1251 would be saved as "?"), each with its cell: the first few of the
// whole book, then how many in all, so that a book of many sheets does not
// fill the log.
class Not8BitTexts {
public:
    explicit Not8BitTexts(QString path) : path_(std::move(path)) {}
    // Reads the block's cells, so it stands in the cell door's file
    // (office/sheet_columns.cpp).
    void check(const QString& sheet, const SheetBlock& block);
    // Says how many there were in all, when more than were named.
    void finish() const;

private:
    static constexpr int kShown = 10;  // cells named before the count alone is given
    QString path_;
    int count_ = 0;
};
// Opens a workbook to read; one that cannot be opened is logged as unread.
bool openWorkbookOrLog(WorkbookReader& book, const QString& path);
// Saves a workbook; one that cannot be saved is reported in an error box with
// the reason.
bool saveWorkbookOrWarn(WorkbookWriter& book, const QString& path);
// Saves a workbook; one that cannot be saved is logged with the reason.
bool saveWorkbookOrLog(WorkbookWriter& book, const QString& path);

// Numbers read from a workbook's cells, by the one strict rule of every
// file a user edits (platform/strict_field.h): a whole number of the field,
// as a number cell or a text holding one; a fraction, a text that is no
// number or a value past the field is damage, noted with the sheet and the
// cell and the value as it stands, and never replaced, wrapped or cut.
struct SheetCell;
// A signed 32-bit field of the console tables.
inline constexpr FieldRange kCellInt32{std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max()};
// "лист «Маски», ячейка G5"
QString cellPlace(const QString& sheet, int row, int col);
// Why a cell that holds no value (SheetCell::noValue) is refused.
QString noValueText();
// A formula whose value the file does not hold: it was never computed (the
// book was written by a program that does not compute formulas) or gave
// the empty text, which such a program stores for every formula.
QString noResultText();
// A formula whose expression decides no kind of value (or whose file keeps a
// result of another kind than it gives).
QString undecidedFormulaText();
// A formula in a column of texts.
QString formulaInTextColumnText();
// Why the cell holds no value: an error, a formula without its value, or of no known kind.
QString noValueText(const SheetCell& cell);
// Shows the cells an import refused in the log pane: one line per cell
// (its place, value and reason), then "Книга <path>: ячеек не принято: N"
// and what became of them (`outcome`). Nothing when the report is clean.
void logRefusedCells(const QString& path, const FieldReport& report, const QString& outcome);
// Shows the cells of a book that was taken whose edits were not: cells
// written for the reader only (a count the rows give). `cells`: one line each,
// "лист «…», ячейка F2: «7» — why". Nothing when there are none.
void logShownCellsNotTaken(const QString& path, const QStringList& cells);

// Whether a text read from a language file (an abbreviation, a language
// name) can be part of a file name in the project folder: no path separator
// and no "..", so it cannot reach outside the folder.
bool isSafeLangAbbrev(const QString& abbrev);

// A name for a new workbook in a folder that replaces no file: <stem>.xlsx,
// else <stem> (2).xlsx, <stem> (3).xlsx, … the first that does not exist.
QString unusedWorkbookName(const QString& folder, const QString& stem);

// Saves the export of a workbook that its import reads back under the same
// name (saved as `.xlsx`): a file there that this process did not write is
// asked about first (exportTargetAsking: replace, a free name or nothing);
// the log says where it went. A failed save is reported in an error box
// (warnInBox) or the log. False when cancelled or not saved.
bool saveExportAsking(WorkbookWriter& book, const QString& name, const QString& what, bool warnInBox,
                      QString* written = nullptr);

// What the workbook routines ask of the desktop. Set by the office windows at
// start-up; unset (tests, the headless build) a written workbook is only saved.
struct OfficeHooks {
    // Opens a file with the desktop's program for it; false when that failed.
    std::function<bool(const QString& path)> openDocument;
};
OfficeHooks& officeHooks();

}  // namespace movra
