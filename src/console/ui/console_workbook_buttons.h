#pragma once
// The "Экспорт данных в .xls" and "Импорт данных с .xls" buttons of the
// console-data editor's pages, connected to the workbook exchange
// (console/console_workbooks.h) with the refresh each page needs after an
// import.
namespace movra {

class ConsoleEditorWindow;

// Connects the buttons of the pages the editor holds: SpeedButton3 and
// SpeedButton5 of the event page, SpeedButton13 and SpeedButton14 of the
// troubleshooting page, SpeedButton18 and SpeedButton15 of the SCADA access
// page. A page whose buttons are not there is left alone.
void connectConsoleWorkbookButtons(ConsoleEditorWindow& window);

}  // namespace movra
