#pragma once
// The sub-pages "Специальные", "Авар.журналы" and "Пуск.журналы" of the
// console-data editor, put into their frames and plugged into the editor's
// preparation, Cancel and sub-page change.
namespace movra {

class ConsoleEditorWindow;
class ConsoleRefPageView;

struct ConsoleDopPrmPages {
    ConsoleRefPageView* special = nullptr;  // TabSheet3
    ConsoleRefPageView* alarm = nullptr;    // TabSheet4
    ConsoleRefPageView* start = nullptr;    // TabSheet5
};

ConsoleDopPrmPages installDopPrmPages(ConsoleEditorWindow& window);

}  // namespace movra
