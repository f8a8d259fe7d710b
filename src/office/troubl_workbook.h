#pragma once
// The troubleshooting workbook "TroublShuting": the routes of EventU, one
// row per route window under its event's row, and the text-length limits in
// the "Nastr" row.
#include <QString>

#include "console/console_workbooks.h"
#include "office/sheet_columns.h"

namespace movra {

// Writes troublWorkbookFile() (saved as ".xlsx"): the sheet "Маршруты
// TroublShuting" with every event that has a route, when EventU has entries.
// A save that fails is shown naming the file (the old file stays); returns
// whether it was written.
bool ExportTroublShutingExcel();

// Reads the routes back into the events that the rows name (by position and
// "EventU<position>"); events without a row keep theirs. NotFound when
// neither the file nor its twin exists; a file that cannot be read says
// "Error " and keeps what was read.
ConsoleWorkbookRead ImportTroublShutingExcel(const QString& file);

// The columns the import reads, sheet by sheet.
BookTables troublWorkbookTables();

}  // namespace movra
