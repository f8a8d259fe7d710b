#pragma once
// The console setpoint tree window and its dialogs in the main window: the
// child window TForm3 that "Дерево уставок" opens, the start-up dialogs
// TFormInputNumFile and TFormSelectVer, and the save of the first open tree
// that "Создать ECO файл" runs before it writes the file; the menu tree window
// TForm26; the stored trees (*.tre members) and their synchronisation.
#include <QMdiSubWindow>

#include <vector>

#include "console/pult_tree.h"

namespace movra {

class MainWindow;
struct SetpointTree;

// The start-up dialogs; before the main window is made, which creates them.
void registerConsoleTreeStartupWindows();
void connectConsoleTreeCommands(MainWindow& window);
// Renumbers and saves the first open setpoint tree window, when one is open.
void SaveFirstPultTree(MainWindow& window);
// A new setpoint tree window showing a stored tree as it is (not built from
// the tables); registered in the open-window list like one built.
QMdiSubWindow* openStoredPultTree(MainWindow& window, const std::vector<PultTreeNode>& roots);
// OpenTreeFile: the project member's stored tree in a new setpoint tree
// window whose caption gets " - " + member. A file that cannot be read is
// refused with "Дерево уставок " + member + " не прочитано: " + reason (error
// box "Ошибка") and no window opens; nullptr then.
QMdiSubWindow* OpenTreeFile(MainWindow& window, const QString& member);
// The synchronisation of an open setpoint tree window with the parameter
// table's groups (SyncPultTreeGroups); the first node is selected and the
// window shown.
void SyncPultTreeWindow(QMdiSubWindow* treeWindow, const SetpointTree& groups);

}  // namespace movra
