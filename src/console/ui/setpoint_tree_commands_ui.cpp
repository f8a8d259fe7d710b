#include "console/ui/setpoint_tree_commands_ui.h"

#include "compiler/ui/project_windows.h"
#include "console/ui/setpoint_tree_window.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"

namespace movra {

void registerConsoleTreeStartupWindows() {
    registerStartupWindow(QStringLiteral("TFormInputNumFile"), [](QWidget* parent) { return new InputNumFileDialog(parent); });
    registerStartupWindow(QStringLiteral("TFormSelectVer"), [](QWidget* parent) { return new SelectVerDialog(parent); });
}

void connectConsoleTreeCommands(MainWindow&) {
    registerChildWindow(QStringLiteral("TForm3"), [](QWidget* parent) { return new PultTreeWindow(parent); });
}

void SaveFirstPultTree(MainWindow& window) {
    if (auto* tree = qobject_cast<PultTreeWindow*>(window.childWindow(QStringLiteral("Form3")))) tree->SavePultTree();
}

QMdiSubWindow* openStoredPultTree(MainWindow& window, const std::vector<PultTreeNode>& roots) {
    QMdiSubWindow* f = nullptr;
    {
        NoPultTreeBuildScope noBuild;
        f = window.newChild(QStringLiteral("TForm3"));
    }
    if (auto* tree = f ? qobject_cast<PultTreeWindow*>(f->widget()) : nullptr) tree->setNodes(roots);
    return f;
}

}  // namespace movra
