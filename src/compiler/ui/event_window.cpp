/*
 * Builds a read-only window of three side-by-side panels. Each panel holds a tree filled by one of
 * three builders of the last build's event and trend data. The trees are filled the first time the
 * window is shown, and filling leaves them fully expanded. The arrow buttons select a sibling's
 * top-level ancestor. The command that opens the window refuses while no project is built.
 */
#include "compiler/ui/event_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/build_state.h"
#include "compiler/event_trees.h"
#include "core/main_state.h"
#include "core/not_built.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// The expand button's caption is also its state: a click compares the caption with kExpand to
// decide whether to expand or collapse.
const QString kExpand = QStringLiteral(u"Развернуть");
const QString kCollapse = QStringLiteral(u"Свернуть");

// Copies the nodes depth-first. A null parent puts a node at the top level of tree, otherwise
// under parent. Siblings keep their vector order.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<TextTreeNode>& nodes) {
    for (const TextTreeNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent, {n.text}) : new QTreeWidgetItem(tree, {n.text});
        addNodes(item, tree, n.children);
    }
}

}  // namespace

EventWindow::EventWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormEvent"));
    setWindowTitle(QStringLiteral(u"Просмотр списка событий"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    const QString titles[3] = {QStringLiteral(u"Дерево событий"), QStringLiteral(u"Взаимосвязи   групп и JT"),
                               QStringLiteral(u"Наполнение JT трендов ")};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QWidget(this);
        auto* col = new QVBoxLayout(panel);
        col->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(titles[i], panel));
        expand_[i] = new QToolButton(panel);
        expand_[i]->setText(kExpand);
        auto* next = new QToolButton(panel);
        next->setText(QStringLiteral("->"));
        auto* prev = new QToolButton(panel);
        prev->setText(QStringLiteral("<-"));
        roots_[i] = new QCheckBox(QStringLiteral(u"Корневые"), panel);
        bar->addWidget(expand_[i]);
        bar->addWidget(next);
        bar->addWidget(prev);
        bar->addWidget(roots_[i]);
        bar->addStretch();
        col->addLayout(bar);
        trees_[i] = new QTreeWidget(panel);
        trees_[i]->setHeaderHidden(true);
        trees_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        col->addWidget(trees_[i]);
        row->addWidget(panel, 1);
        connect(expand_[i], &QToolButton::clicked, this, [this, i] {
            if (expand_[i]->text() == kExpand) {
                trees_[i]->expandAll();
                expand_[i]->setText(kCollapse);
            } else {
                trees_[i]->collapseAll();
                expand_[i]->setText(kExpand);
            }
        });
        connect(next, &QToolButton::clicked, this, [this, i] { step(i, true); });
        connect(prev, &QToolButton::clicked, this, [this, i] { step(i, false); });
    }
}

// Only the first show fills the trees. refill sets filled_, and nothing here clears it, so later
// shows keep the trees as they are.
void EventWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!filled_) refill();
}

void EventWindow::refill() {
    filled_ = true;
    // The catch around each builder keeps a builder's exception from skipping
    // restoreOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    using Builder = bool (*)(TextTree&);
    const Builder builders[3] = {BuildEventTree, BuildTrendGroupTree, BuildTrendParamTree};
    for (int i = 0; i < 3; ++i) {
        trees_[i]->clear();
        TextTree nodes;
        try {
            builders[i](nodes);
        } catch (...) {
            // One tree that fails leaves the others to be shown.
        }
        // Nodes that a failing builder added before it threw are still shown.
        addNodes(nullptr, trees_[i], nodes);
        trees_[i]->expandAll();
        expand_[i]->setText(kCollapse);
    }
    QApplication::restoreOverrideCursor();
}

// Moves to the next or previous sibling of the current item, then climbs from it to its top-level
// item, and selects and expands that item. Example: with child 2 of top-level A selected, "->"
// picks child 3 and climbs to A. At either end of the siblings, the climb starts from the current
// item. Without a selection, only the focus changes.
void EventWindow::step(int i, bool forward) {
    QTreeWidget* t = trees_[i];
    t->setFocus();
    QTreeWidgetItem* sel = t->currentItem();
    if (!sel) return;
    QTreeWidgetItem* parent = sel->parent();
    const int index = parent ? parent->indexOfChild(sel) : t->indexOfTopLevelItem(sel);
    const int count = parent ? parent->childCount() : t->topLevelItemCount();
    const int target = forward ? index + 1 : index - 1;
    QTreeWidgetItem* node = sel;
    if (target >= 0 && target < count) node = parent ? parent->child(target) : t->topLevelItem(target);
    while (node->parent()) node = node->parent();
    // With "Корневые" checked, everything collapses first, so only the chosen root is open, one
    // level deep.
    if (roots_[i]->isChecked()) t->collapseAll();
    t->setCurrentItem(node);
    node->setExpanded(true);
}

void connectEventWindowCommand(MainWindow& window) {
    // The factory is registered under the name that openChild uses below.
    registerChildWindow(QStringLiteral("TFormEvent"), [](QWidget* parent) { return new EventWindow(parent); });
    MainWindow* w = &window;
    window.setCommand(cmd::TestEvent, [w] {
        if (!mainState().ProjectBuilt) {
            dialogs().showMessage(notBuiltText());  // the plain message
            return;
        }
        w->openChild(QStringLiteral("TFormEvent"));
    });
    // The trees show a built project: the build enables the command.
    if (QAction* a = window.command(cmd::TestEvent)) a->setEnabled(mainState().ProjectBuilt != 0);
}

}  // namespace movra
