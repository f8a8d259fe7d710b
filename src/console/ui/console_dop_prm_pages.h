#pragma once
// The sub-pages "Специальные", "Авар.журналы" and "Пуск.журналы" of the
// console-data editor, put into their frames and plugged into the editor's
// preparation, Cancel and sub-page change; and the page's two workbook
// buttons.
namespace movra {

class ConsoleEditorWindow;
class ConsoleRefPageView;

struct ConsoleDopPrmPages {
    ConsoleRefPageView* special = nullptr;  // TabSheet3
    ConsoleRefPageView* alarm = nullptr;    // TabSheet4
    ConsoleRefPageView* start = nullptr;    // TabSheet5
};

ConsoleDopPrmPages installDopPrmPages(ConsoleEditorWindow& window);

// "Экспорт данных в .xls": every console table into the workbook
// DopPrmZuro07 in the project folder.
void SpeedButton1Click(ConsoleEditorWindow& window);
// "Импорт данных с .xls": the tables read back from that workbook, then every
// page of the editor refilled, whatever the import did.
void SpeedButton2Click(ConsoleEditorWindow& window);

}  // namespace movra
