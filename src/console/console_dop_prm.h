#pragma once
// The grids of the special, alarm-journal and start-journal parameters: their
// set-up, their filling from the tables, the write-back of one grid row into
// its record, and the journal column name proposed for a parameter.
#include <QString>

#include "console/console_grid_model.h"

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
void GridRowToDopPrm(const ConsoleGridModel& grid, int row);
void GridRowToErrG(const ConsoleGridModel& grid, int row);
void GridRowToPuskG(const ConsoleGridModel& grid, int row);

// The column name of the first event parameter, in event list order, whose
// symbolic name is exactly sym; empty when none.
QString FindColumnNameBySym(const QString& sym);

}  // namespace movra
