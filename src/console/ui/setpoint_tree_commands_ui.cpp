/*
 * Registers the setpoint tree and menu tree windows and the two start-up dialogs with the main
 * window's factories, and adds helpers that save, open and synchronise setpoint tree windows.
 * Stored trees open inside a NoPultTreeBuildScope, so the new window skips building from the
 * tables. The stored nodes are then given to it.
 */
#include "console/ui/setpoint_tree_commands_ui.h"

#include <QMdiArea>

#include "compiler/ui/project_windows.h"
#include "console/pult_tree_file.h"
#include "console/ui/menu_tree_window.h"
#include "console/ui/setpoint_tree_window.h"
#include "core/project_file.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "platform/dialogs.h"

namespace movra {

void registerConsoleTreeStartupWindows() {
    registerStartupWindow(QStringLiteral("TFormInputNumFile"), [](QWidget* parent) { return new InputNumFileDialog(parent); });
    registerStartupWindow(QStringLiteral("TFormSelectVer"), [](QWidget* parent) { return new SelectVerDialog(parent); });
}

void connectConsoleTreeCommands(MainWindow&) {
    registerChildWindow(QStringLiteral("TForm3"), [](QWidget* parent) { return new PultTreeWindow(parent); });
    registerChildWindow(QStringLiteral("TForm26"), [](QWidget* parent) { return new MenuTreeWindow(parent); });
}

void SaveFirstPultTree(MainWindow& window) {
    // The window is found by its object name "Form3"; with no such window open, nothing is saved.
    if (auto* tree = qobject_cast<PultTreeWindow*>(window.childWindow(QStringLiteral("Form3")))) tree->SavePultTree();
}

QMdiSubWindow* openStoredPultTree(MainWindow& window, const std::vector<PultTreeNode>& roots) {
    QMdiSubWindow* f = nullptr;
    {
        // The scope ends before setNodes, so it only stops the constructor's build; the nodes are
        // set after the window exists.
        NoPultTreeBuildScope noBuild;
        f = window.newChild(QStringLiteral("TForm3"));
    }
    if (auto* tree = f ? qobject_cast<PultTreeWindow*>(f->widget()) : nullptr) tree->setNodes(roots);
    return f;
}

QMdiSubWindow* OpenTreeFile(MainWindow& window, const QString& member) {
    std::vector<PultTreeNode> roots;
    QString why;
    // The member name is resolved against the project path; the reader fills why with the reason
    // for the error box.
    if (!ReadPultTreeFile(GetFullFileName(projectFileState().ProjectPath, member), roots, &why)) {
        dialogs().messageBox(QStringLiteral(u"Дерево уставок ") + member + QStringLiteral(u" не прочитано: ") + why,
                             QStringLiteral(u"Ошибка"), mb::IconError);
        return nullptr;
    }
    QMdiSubWindow* f = openStoredPultTree(window, roots);
    // The member name is added to the caption the window set for itself.
    if (f && f->widget()) f->widget()->setWindowTitle(f->widget()->windowTitle() + QStringLiteral(" - ") + member);
    return f;
}

void SyncPultTreeWindow(QMdiSubWindow* treeWindow, const SetpointTree& groups) {
    auto* tree = treeWindow ? qobject_cast<PultTreeWindow*>(treeWindow->widget()) : nullptr;
    if (!tree) return;
    std::vector<PultTreeNode> roots = tree->nodes();
    // The groups are synchronised on a copy of the shown nodes, which then replaces the tree.
    SyncPultTreeGroups(roots, groups);
    tree->setNodes(roots);  // selects the first node
    // Restores the frame from a minimised or maximised state, then brings it to the front and
    // makes it the active sub-window.
    treeWindow->showNormal();
    treeWindow->raise();
    if (treeWindow->mdiArea()) treeWindow->mdiArea()->setActiveSubWindow(treeWindow);
}

}  // namespace movra
