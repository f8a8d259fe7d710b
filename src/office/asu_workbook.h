#pragma once
// The SCADA access workbook "Dostup_ASU": the two default access lists of
// the console software (current parameters and setpoints), one row per
// address on the sheet "Параметры доступа по АСУ".
#include <QString>

#include "console/console_workbooks.h"
#include "office/sheet_columns.h"

namespace movra {

// Writes dostupASUWorkbookFile() (saved as ".xlsx") from DefaultASU; with
// both lists empty the sheets keep their default names and stay empty. A
// save that fails is shown naming the file (the old file stays); returns
// whether it was written.
bool ExportDostupASUExcel();

// Reads the lists back: each sheet of that name replaces both lists by its
// rows (up to the first row without a list number in A); a row with a value
// that is no number is skipped, a count or address beyond 16 bits or a
// negative index ends the sheet. Each count is then its list's length.
// NotFound when neither the file nor its twin exists, BadFormat when the file
// is no workbook.
ConsoleWorkbookRead ImportDostupASUExcel(const QString& file);

// Installs the console-data editor's workbook hooks (this one and those of
// the event-list and troubleshooting workbooks).
void installConsoleWorkbookHooks();

// The columns the import reads, sheet by sheet.
BookTables dostupASUWorkbookTables();

}  // namespace movra
