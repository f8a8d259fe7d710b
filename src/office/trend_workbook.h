#pragma once
// The event-list workbook "SpisTrend": the console's events, the parameters
// recorded with each, and the ten event filter names. The import adds and
// removes nothing: it brings back the filter and decoding kinds, the journal
// column names and the filter names.
#include <QString>

#include "console/console_workbooks.h"
#include "office/sheet_columns.h"

namespace movra {

// Writes the workbook trendListWorkbookFile(): "Список трендов" and "Параметры трендов" when the
// event list has entries, the third sheet left under its default name, then
// "Фильтры событий". A save that fails is shown naming the file (the old file
// stays); returns whether it was written.
bool ExportSpisTrendExcel();

// Reads a workbook (or its ".xls"/".xlsx" twin) into DMassTrend_type and the
// filter names. BadFormat for a file that is no workbook, and for a trend row
// whose numbers are malformed or out of range or a parameter number larger
// than a list can hold; the filter names read before stay.
ConsoleWorkbookRead ImportSpisTrendExcel(const QString& file);

// The first event of DMassTrend_type whose symbol equals sym, both without
// blanks and control characters at their ends (case counts); -1 when none.
int FindTrendBySym(const QString& sym);

// The columns the import reads, sheet by sheet.
BookTables trendWorkbookTables();

}  // namespace movra
