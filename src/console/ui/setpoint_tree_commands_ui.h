#pragma once
// The console setpoint tree window and its dialogs in the main window: the
// child window TForm3 that "Дерево уставок" opens, the start-up dialogs
// TFormInputNumFile and TFormSelectVer, and the save of the first open tree
// that "Создать ECO файл" runs before it writes the file.
#include <QMdiSubWindow>

#include <vector>

#include "console/pult_tree.h"

namespace movra {

class MainWindow;

// The start-up dialogs; before the main window is made, which creates them.
void registerConsoleTreeStartupWindows();
void connectConsoleTreeCommands(MainWindow& window);
// Renumbers and saves the first open setpoint tree window, when one is open.
void SaveFirstPultTree(MainWindow& window);
// A new setpoint tree window showing a stored tree as it is (not built from
// the tables); registered in the open-window list like one built.
QMdiSubWindow* openStoredPultTree(MainWindow& window, const std::vector<PultTreeNode>& roots);

}  // namespace movra
