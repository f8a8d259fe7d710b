#pragma once
// The U/f points and the recorder pairs of the console software: the fixed
// purposes of their rows, their grids, and the write-back of one grid row
// into its record.
#include "console/console_grid_model.h"

namespace movra {

// The purposes of the five recorder pairs, by pair; the setpoint's purpose is
// the same for all five. Fixed texts of the program, never stored.
QString plotterPrmPurpose(int pair);
QString plotterUstPurpose();

// The purposes of the eight U/f rows ("Частота точки 1" .. "Напряжение точки 4"),
// given to the rows whose purpose is blank.
void InitNamesPrmUF();
// An empty recorder name takes its pair's purpose.
void InitNamesPlotter();

// Header and eight (U/f) or five (each recorder half) empty data rows.
void InitGridPrmUF(ConsoleGridModel& grid);
void InitGridPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust);

void RefrPrmUF(ConsoleGridModel& grid);
void RefrPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust);

// One grid row back into its record; rows outside the table are ignored. A
// recorder pair takes both halves from row r of the two grids, which are then
// refilled. False (the record kept, the user told) when a number cell holds
// no number.
bool GridRowToPrmUF(const ConsoleGridModel& grid, int row);
bool GridRowToPlotter(ConsoleGridModel& prm, ConsoleGridModel& ust, int row);

}  // namespace movra
