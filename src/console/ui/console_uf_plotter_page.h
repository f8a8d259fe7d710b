#pragma once
// The sub-pages "Параметры UF" and "График самописца" of the console-data
// editor, put into their frames and plugged into the editor's preparation,
// Cancel and sub-page change.
namespace movra {

class ConsoleEditorWindow;
class ConsoleRefPageView;

struct ConsoleUFPlotterPages {
    ConsoleRefPageView* uf = nullptr;       // TabSheet8
    ConsoleRefPageView* plotPrm = nullptr;  // TabSheet9, "Параметры"
    ConsoleRefPageView* plotUst = nullptr;  // TabSheet9, "Уставки"
};

ConsoleUFPlotterPages installUFPlotterPages(ConsoleEditorWindow& window);

}  // namespace movra
