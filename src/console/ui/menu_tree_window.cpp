/*
 * Shows the schematic's menu table as a read-only tree. BuildMenuTree gets PultTreeNode roots and
 * copies them recursively into tree items, storing each node's three integer indices in user-data
 * roles. nodes() reads the same structure back. Closing the window asks about pending setpoint
 * tree changes before it goes.
 */
#include "console/ui/menu_tree_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "console/menu_tree.h"

namespace movra {

namespace {

void addNode(QTreeWidgetItem* item, const PultTreeNode& n) {
    item->setText(0, n.text);
    item->setData(0, MenuTreeWindow::StateRole, n.stateIndex);
    item->setData(0, MenuTreeWindow::ImageRole, n.imageIndex);
    item->setData(0, MenuTreeWindow::SelectedRole, n.selectedIndex);
    // Children are appended in their stored order, so the tree repeats the node order exactly.
    for (const PultTreeNode& c : n.children) addNode(new QTreeWidgetItem(item), c);
}

PultTreeNode nodeOf(const QTreeWidgetItem* item) {
    // Reverses addNode; a role with no data reads back as 0 through toInt.
    PultTreeNode n{item->text(0), item->data(0, MenuTreeWindow::StateRole).toInt(),
                   item->data(0, MenuTreeWindow::ImageRole).toInt(),
                   item->data(0, MenuTreeWindow::SelectedRole).toInt(), {}};
    for (int i = 0; i < item->childCount(); ++i) n.children.push_back(nodeOf(item->child(i)));
    return n;
}

}  // namespace

MenuTreeWindow::MenuTreeWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form26"));
    setWindowTitle(QStringLiteral(u"Меню"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The tool bar of the setpoint tree window has no action here and is left out.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeViewPult"));
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setDragDropMode(QAbstractItemView::NoDragDrop);
    tree_->setFont(QFont(QStringLiteral("Tahoma")));
    QPalette pal = tree_->palette();
    pal.setColor(QPalette::Base, QColor(255, 251, 240));  // cream
    tree_->setPalette(pal);
    col->addWidget(tree_, 1);
    resize(360, 480);
    // Built once at construction; if the build fails, the window opens with an empty tree.
    BuildMenuTree();
}

bool MenuTreeWindow::BuildMenuTree() {
    std::vector<PultTreeNode> roots;
    // Returns before clear(), so a failed build leaves the tree that was shown.
    if (!movra::BuildMenuTree(roots)) return false;
    tree_->clear();
    for (const PultTreeNode& n : roots) addNode(new QTreeWidgetItem(tree_), n);
    // Selects the first root when there is one; an empty result leaves nothing current.
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
    return true;
}

std::vector<PultTreeNode> MenuTreeWindow::nodes() const {
    std::vector<PultTreeNode> out;
    for (int k = 0; k < tree_->topLevelItemCount(); ++k) out.push_back(nodeOf(tree_->topLevelItem(k)));
    return out;
}

void MenuTreeWindow::closeEvent(QCloseEvent* e) {
    // Nothing of the menu is saved; pending setpoint tree changes are offered.
    if (!closed_) {
        closed_ = true;
        if (!AskSavePultTreeChanges()) {
            closed_ = false;
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}

}  // namespace movra
