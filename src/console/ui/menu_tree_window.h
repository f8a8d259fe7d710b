#pragma once
// The console menu tree window (TForm26, "Меню"): the menu table of the
// schematic shown as a tree so that its structure can be checked. It changes
// nothing; closing it asks about pending setpoint tree changes for the ECO
// file like a setpoint tree window.
#include <QTreeWidget>
#include <QWidget>

#include <vector>

#include "console/pult_tree.h"
#include "core/ui/shell_window.h"

namespace movra {

class MenuTreeWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit MenuTreeWindow(QWidget* parent = nullptr);

    static constexpr int StateRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;
    static constexpr int SelectedRole = Qt::UserRole + 2;

    QTreeWidget* tree() const { return tree_; }
    // Fills the tree from the menu table and selects the first node; false
    // (the tree as it was) when there is no parameter system.
    bool BuildMenuTree();
    std::vector<PultTreeNode> nodes() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QTreeWidget* tree_ = nullptr;
    bool closed_ = false;
};

}  // namespace movra
