#pragma once
// Connects the graph commands of the main window: "Графики" (the graphs
// window), "Быстрые графики", the two user-function commands, "Прочитать файл
// из привода" and "Графики+Файл+Функция".
namespace movra {

class MainWindow;

void connectOnlineGraphCommands(MainWindow& window);

// btnQuickGraphClick: the open quick-graphs window closed, the plug-in's
// channels copied and checked, a new window opened over them.
void quickGraphCommand(MainWindow& window);

}  // namespace movra
