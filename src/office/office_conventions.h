#pragma once
// What every workbook routine shares: cell addresses, the save name, the
// colour indexes of the spreadsheet's default palette and the colour marks of
// the parameter writers, and how a workbook that cannot be written or read is
// reported.
#include <QString>

#include <cstdint>
#include <functional>

namespace movra {

// The column letters of a 0-based column index: 0 is A, 25 Z, 26 AA, 51 AZ
// (and on past AZ as the spreadsheet counts: 52 is BA). Empty for a negative index.
QString ExcelColumnName(int column);
// A cell address: the column letters of a 0-based column, then the row number
// (column 27, row 17 is AB17).
QString ExcelCellName(int column, int row);

// Every workbook is written as `.xlsx`: the name with its extension changed.
QString workbookSaveName(const QString& name);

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
// Logs the text cells of a sheet read into the console tables that the
// console's 8-bit files cannot hold (the characters outside CP1251 would be
// saved as "?"), each with its cell; the first few, then how many in all.
void warnTextsNot8Bit(const QString& path, const QString& sheet, const SheetBlock& block);
// Opens a workbook to read; one that cannot be opened is logged as unread.
bool openWorkbookOrLog(WorkbookReader& book, const QString& path);
// Saves a workbook; one that cannot be saved is reported in an error box with
// the reason.
bool saveWorkbookOrWarn(WorkbookWriter& book, const QString& path);
// Saves a workbook; one that cannot be saved is logged with the reason.
bool saveWorkbookOrLog(WorkbookWriter& book, const QString& path);

// Whether a text read from a language file (an abbreviation, a language
// name) can be part of a file name in the project folder: no path separator
// and no "..", so it cannot reach outside the folder.
bool isSafeLangAbbrev(const QString& abbrev);

// A name for a new workbook in a folder that replaces no file: <stem>.xlsx,
// else <stem> (2).xlsx, <stem> (3).xlsx, … the first that does not exist.
QString unusedWorkbookName(const QString& folder, const QString& stem);

// What the workbook routines ask of the desktop. Set by the office windows at
// start-up; unset (tests, the headless build) a written workbook is only saved.
struct OfficeHooks {
    // Opens a file with the desktop's program for it; false when that failed.
    std::function<bool(const QString& path)> openDocument;
};
OfficeHooks& officeHooks();

}  // namespace movra
