#pragma once
// The main window's own commands that are not the project-file, build or
// subsystem commands: re-sorting the functions, "Включить отладку", the two
// read options of the setpoint window, the console tree commands, "SPO",
// "Base ID", the language file, the parameter-system and journal-parameter
// windows, group sorting, and the mouse wheel for the quick graphs. A command
// whose window belongs to a subsystem not built yet opens that window's
// placeholder; once the subsystem registers its window, the same command
// opens it.
#include <functional>

#include "platform/hook_list.h"

class QWidget;

namespace movra {

class MainWindow;

// What the commands ask of windows they do not know.
struct MainCommandHooks {
    // "SPO" with the language editor open: puts the editor on its first page
    // and closes it; false when it stayed open (its close question was
    // answered Cancel), and the console-data editor is then not opened.
    std::function<bool(QWidget* editor)> closeLangEditor;
};
MainCommandHooks& mainCommandHooks();
HookList hookList(const MainCommandHooks& h);

void connectMainWindowCommands(MainWindow& window);

// The handlers, for the tests and for the windows that run them.
void N6Click(MainWindow& w);     // "Просмотреть дерево уставок"
void N31Click(MainWindow& w);    // "Синхронизировать дерево уставок"
void N27Click(MainWindow& w);    // "Дерево уставок"
void N60Click(MainWindow& w);    // "Меню"
void N32Click(MainWindow& w);    // "Создание языкового файла"
void BitBtn_SPOClick(MainWindow& w);  // "SPO"

}  // namespace movra
