#pragma once
// The grids of the special, alarm-journal and start-journal parameters: their
// set-up, their filling from the tables, the write-back of one grid row into
// its record, and the journal column name proposed for a parameter.
#include <QString>

#include <functional>

#include "console/console_grid_model.h"
#include "platform/hook_list.h"

namespace movra {

// Set-up: header row and one empty data row; 7, 8 and 8 columns.
void InitGridDopPrm(ConsoleGridModel& grid);
void InitGridErrG(ConsoleGridModel& grid);
void InitGridPuskG(ConsoleGridModel& grid);

// Rows 1..N from the tables (45, 4 and 6 rows); the grid grows to hold them.
void RefrDopPrmSPO(ConsoleGridModel& grid);
void RefrErrGPrm(ConsoleGridModel& grid);
void RefrPuskGPrm(ConsoleGridModel& grid);

// One grid row back into its record; rows outside the table are ignored.
// NameVal_SPO stays. An alarm-journal row also rebuilds the journal column
// heads and copies them and the filter names into the languages.
// A grid row into its table row; false (the table row kept, the user told)
// when a number cell holds no number.
bool GridRowToDopPrm(const ConsoleGridModel& grid, int row);
bool GridRowToErrG(const ConsoleGridModel& grid, int row);
bool GridRowToPuskG(const ConsoleGridModel& grid, int row);

// The column name of the first event parameter, in event list order, whose
// symbolic name is exactly sym; empty when none.
QString FindColumnNameBySym(const QString& sym);

// The extra-parameter workbook of the console tables, written and read by the
// office layer, which installs these at start-up.
struct DopPrmWorkbookHooks {
    // Writes every console table into the workbook in the project folder; a
    // save that fails is reported by the writer, success is silent.
    std::function<void()> exportWorkbook;
    // Reads the workbook `file` (or its ".xlsx" twin) into the console tables.
    // False when neither can be read (no table changed); a cell the format
    // forbids throws, the rows read before it staying in the tables.
    std::function<bool(const QString& file)> importWorkbook;
};
DopPrmWorkbookHooks& dopPrmWorkbookHooks();
HookList hookList(const DopPrmWorkbookHooks& h);

}  // namespace movra
