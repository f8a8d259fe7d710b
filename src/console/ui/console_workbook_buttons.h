#pragma once
// The "Экспорт данных в .xls" and "Импорт данных с .xls" buttons of the
// console-data editor's pages, connected to the workbook exchange
// (console/console_workbooks.h) with the refresh each page needs after an
// import.
namespace movra {

class ConsoleEditorWindow;

// Connects the buttons of the pages the editor holds: SpeedButton13 and
// SpeedButton14 of the troubleshooting page. A page whose buttons are not
// there is left alone.
void connectConsoleWorkbookButtons(ConsoleEditorWindow& window);

}  // namespace movra
