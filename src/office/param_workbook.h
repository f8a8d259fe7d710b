#pragma once
// The parameter workbook: the whole parameter table written out as a workbook
// for the engineer to edit (one row per parameter, cells marked where a value
// does not apply or cannot be edited, a grid), with a sheet of the netlist's
// text components beside it that lists the value texts of list parameters;
// and the same workbook read back, column by column, into the parameter table
// with a change report.
//
// Sheets: worksheet 1 holds the netlist texts, worksheet 2 the parameters. The
// import takes them by position, and the column layout below by number.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "office/sheet_columns.h"

namespace movra {

// Columns of the parameter sheet without the parameter-address column; with
// it ("Адрес пар.", column D) every column from D on moves one to the right.
inline constexpr int ParamSheetColumns = 38;
// Rows and columns the import reads from each sheet (A1:CB2200); data rows
// are 2..ParamImportLastRow.
inline constexpr int ParamImportBlockRows = 2200;
inline constexpr int ParamImportBlockCols = 80;
inline constexpr int ParamImportLastRow = 2199;

// A sheet as the export writes it: rows[0] the header row, rows[i + 1] the
// record i; bit c of yellow[r] marks 0-based column c of that row light
// yellow (not editable or does not apply).
struct ParamSheetBlock {
    int cols = 0;
    std::vector<QStringList> rows;
    std::vector<std::uint64_t> yellow;
    // Columns 0..colourCols-1 get the fill of their marks; marks further
    // right stay uncoloured.
    int colourCols = 0;
};

// The netlist-text sheet: "compInst", "Value", "Text", "pinNetName", one row
// per text component in the compiler's order. Each row is yellow or green; the
// rows of one net form a band and neighbouring nets alternate.
struct TextSheetBlock {
    std::vector<QStringList> rows;
    std::vector<bool> green;  // per row; the header row is yellow
};

// The parameter sheet of the parameter table (lang < 0) or of one language of
// ListLang. Values are formatted by the parameter window's view.
ParamSheetBlock BuildParamSheet(int lang = -1);
TextSheetBlock BuildTextSheet();

// Writes the parameter workbook of the parameter table into a new file in the
// project folder (<project>.xlsx; " (2)", " (3)" … added when that name is
// taken), opens it with the desktop's spreadsheet program and says where it is
// (a message and the log pane). False, with the reason in the log pane and in
// *why, when the workbook could not be written. *written receives the file's path.
bool ExportParamToExcel(QString* written = nullptr, QString* why = nullptr);
// The same for one language of ListLang (<project>_<abbreviation>.xlsx);
// false also for a language index outside ListLang.
bool ExportParamToExcelLang(int lang, QString* written = nullptr, QString* why = nullptr);

// True when the text is the display-format name of the format code in bits
// 0-4 of the format word ("refFrmt" for code 10); false for codes above 18.
bool FormatNameMatches(const QString& cellText, std::uint32_t formatWord);
// The 1-based position of the first base name equal to the text; -1 when none.
int BaseIndexByName(const QString& text);
// The display-format name of a code as the workbook shows it; empty above 18.
QString paramFormatName(int code);

// A workbook that cannot be imported: unreadable, fewer than two sheets, or a
// cell that holds no value (an error, a formula without its result, a cell
// under a merged range, an empty name or type, a "Степень" that is no whole
// number). Nothing of the table has changed when it is thrown.
class ParamImportError : public std::runtime_error {
public:
    explicit ParamImportError(const QString& reason, const QString& cells = {})
        : std::runtime_error(reason.toStdString()), reason_(reason), cells_(cells) {}
    const QString& reason() const { return reason_; }
    // The refused cells, one line each (empty: the file itself was not read).
    const QString& cells() const { return cells_; }

private:
    QString reason_;
    QString cells_;
};

// Reads an edited parameter workbook into the parameter table and writes the
// change report "Param_Excel.txt" beside the workbook (CP1251, CR LF), naming it in
// the log pane. True also when the file does not exist (nothing is done).
// Throws ParamImportError for a workbook it cannot import.
bool ImportParamFromExcel(const QString& fileName);
// The import as the parameter window runs it, on a file chosen in a dialog: a
// workbook that cannot be imported gives "Неверный формат данных, удостоверьтесь
// в правильности выбора файла!" (and its reason in the log pane), a file that is
// gone "Файл <name> не найден!". False when it failed.
bool ImportParamFromExcelReported(const QString& fileName);
// The columns of the table's own workbook as the import reads them: the
// netlist-text sheet (worksheet 1) and the parameter sheet (worksheet 2; the
// language variants have no address column).
BookTables paramWorkbookTables();
// The filter of the import's file dialog.
QString paramImportFilter();
// The report's path for a workbook: "Param_Excel.txt" in the workbook's folder.
QString paramImportReportPath(const QString& workbook);

}  // namespace movra
