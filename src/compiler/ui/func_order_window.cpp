/*
 * Runs the modal function-order dialog over a data map. The constructor reads the call order and
 * the waiting list into vectors and keeps a copy of each. Both lists hold indices into the
 * netlist's component table. Each handler edits those vectors and then redraws the grid it touched
 * through fillGrid. Choosing moves a block from the waiting list to the end of the order, while
 * up, down, take and put rearrange only the order. result() writes the vectors and the change flag
 * into a copy of the map, and reject() asks about an unsaved rearrangement, with a recovery file
 * when nobody can answer.
 */
#include "compiler/ui/func_order_window.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/sort_orders.h"
#include "core/recovery_file.h"
#include "core/ui/dialog_buttons.h"
#include "core/ui/open_cell_edits.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {
namespace {

// Each element goes through QVariant::toInt, so a missing key or a non-list value gives an empty
// vector, and a non-numeric element gives 0.
std::vector<int> toInts(const QVariant& v) {
    std::vector<int> out;
    for (const QVariant& e : v.toList()) out.push_back(e.toInt());
    return out;
}

QVariantList toList(const std::vector<int>& v) {
    QVariantList out;
    for (int i : v) out.push_back(i);
    return out;
}

// Both grids get this shape: one selected row at a time, no editing in place, and a custom context
// menu that the constructor routes to showContextMenu. Only the first column's title differs
// between them.
QTableWidget* makeGrid(const QString& firstColumn, const QString& name, QWidget* parent) {
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setColumnCount(5);
    g->setHorizontalHeaderLabels({firstColumn, QStringLiteral("compInst"), QStringLiteral("originalName"),
                                  QStringLiteral("compValue"), QStringLiteral("PrmOpis")});
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

QString totalText(std::size_t n) { return QStringLiteral(u"Итого: ") + QString::number(n); }

}  // namespace

FuncOrderWindow::FuncOrderWindow(const QVariantMap& data, QWidget* parent)
    : QDialog(parent),
      data_(data),
      order_(toInts(data.value(QStringLiteral("order")))),
      waiting_(toInts(data.value(QStringLiteral("waiting")))),
      changed_(data.value(QStringLiteral("changed")).toBool()),
      adr32_(data.value(QStringLiteral("adr32")).toBool()) {
    // rearranged() compares against these copies, taken before any edit. changed_ alone cannot
    // tell, since moving a block up and back down still sets it.
    orderAtOpen_ = order_;
    waitingAtOpen_ = waiting_;
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral(u"Сортировка функций"));
    resize(900, 640);
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);

    auto* title1 = new QLabel(QStringLiteral(u"Список упорядоченных функций"), this);
    grid1_ = makeGrid(QStringLiteral(u"Номер вызова"), QStringLiteral("StringGrid1"), this);
    label3_ = new QLabel(this);
    label3_->setObjectName(QStringLiteral("Label3"));
    auto* title2 = new QLabel(QStringLiteral(u"Список функций, для которых не определен порядок вызова"), this);
    grid2_ = makeGrid(QStringLiteral(u"Номер в списке"), QStringLiteral("StringGrid2"), this);
    label4_ = new QLabel(this);
    label4_->setObjectName(QStringLiteral("Label4"));

    auto makeButton = [this](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    choose_ = makeButton(QStringLiteral(u"Выбрать"), QStringLiteral("Button1"));
    chooseAll_ = makeButton(QStringLiteral(u"Выбрать все"), QStringLiteral("Button5"));
    take_ = makeButton(QStringLiteral(u"Взять"), QStringLiteral("Button2"));
    put_ = makeButton(QStringLiteral(u"Поставить"), QStringLiteral("Button4"));
    ok_ = makeButton(QStringLiteral("OK"), QStringLiteral("BitBtn1"));
    cancel_ = makeButton(QStringLiteral(u"Прервать"), QStringLiteral("BitBtn2"));
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("SpeedButton1"));
    up_->setArrowType(Qt::UpArrow);
    up_->setToolTip(QStringLiteral(u"Выше"));
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("SpeedButton2"));
    down_->setArrowType(Qt::DownArrow);
    down_->setToolTip(QStringLiteral(u"Ниже"));

    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(up_, 0, Qt::AlignHCenter);
    side->addWidget(down_, 0, Qt::AlignHCenter);
    side->addSpacing(10);
    side->addWidget(take_);
    side->addWidget(put_);
    side->addStretch();

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(5);
    grid->addWidget(title1, 0, 0);
    grid->addWidget(grid1_, 1, 0);
    grid->addLayout(side, 1, 1);
    grid->addWidget(label3_, 2, 0);
    grid->addWidget(title2, 3, 0);
    grid->addWidget(grid2_, 4, 0);
    grid->addWidget(label4_, 5, 0);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choose_);
    bottom->addWidget(chooseAll_);
    bottom->addStretch();
    bottom->addWidget(ok_);
    bottom->addWidget(cancel_);
    grid->addLayout(bottom, 6, 0, 1, 2);
    grid->setRowStretch(1, 3);
    grid->setRowStretch(4, 2);

    connect(choose_, &QPushButton::clicked, this, &FuncOrderWindow::onChoose);
    connect(chooseAll_, &QPushButton::clicked, this, &FuncOrderWindow::onChooseAll);
    connect(up_, &QToolButton::clicked, this, &FuncOrderWindow::onUp);
    connect(down_, &QToolButton::clicked, this, &FuncOrderWindow::onDown);
    connect(take_, &QPushButton::clicked, this, &FuncOrderWindow::onTake);
    connect(put_, &QPushButton::clicked, this, &FuncOrderWindow::onPut);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // "Прервать" is the user's own choice to drop the rearrangement.
    connect(cancel_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    // Selection changes in the upper grid keep the arrows in step with the current row. fillGrid
    // blocks this signal while it rebuilds the rows.
    connect(grid1_, &QTableWidget::itemSelectionChanged, this, &FuncOrderWindow::updateMoveButtons);
    // A double click on a lower column title sorts the waiting list. Only columns 1 and 2 have a
    // sort.
    connect(grid2_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &FuncOrderWindow::sortWaitingByColumn);
    connect(grid1_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showContextMenu(grid1_, true, p); });
    connect(grid2_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { showContextMenu(grid2_, false, p); });

    // With nothing waiting, OK is enabled at once. The arrows start enabled whenever the order
    // holds a block, and selecting a row narrows them.
    fillOrder();
    fillWaiting();
    updateChooseButtons();
    up_->setEnabled(!order_.empty());
    down_->setEnabled(!order_.empty());
}

// Starts from the whole map given at open, so keys this dialog does not edit, such as adr32, go
// back unchanged. Only order, waiting and changed are overwritten.
QVariantMap FuncOrderWindow::result() const {
    QVariantMap d = data_;
    d.insert(QStringLiteral("order"), toList(order_));
    d.insert(QStringLiteral("waiting"), toList(waiting_));
    d.insert(QStringLiteral("changed"), changed_);
    return d;
}

// The grids are filled again and the columns sized here because the widgets have their real width
// only once shown.
void FuncOrderWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    fillOrder();
    fillWaiting();
    layoutColumns();
}

void FuncOrderWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutColumns();
}

// Five columns in the proportions 2 : 1 : 4 : 2 : 3 of the grid's width.
void FuncOrderWindow::layoutColumns() {
    for (QTableWidget* g : {grid1_, grid2_}) {
        // The width less 25 is split into 12 units. At a width of 625, u is 50 and the columns get
        // 100, 50, 200, 100 and 150. The floor of 1 keeps every width positive when a grid is
        // narrower than 37 pixels.
        const int u = std::max(1, (g->width() - 25) / 12);
        const int widths[] = {2 * u, u, 4 * u, 2 * u, 3 * u};
        for (int c = 0; c < 5; ++c) g->setColumnWidth(c, widths[c]);
    }
}

void FuncOrderWindow::fillGrid(QTableWidget* grid, QLabel* total, const std::vector<int>& list) {
    // The blocker keeps itemSelectionChanged, and with it updateMoveButtons, silent while the rows
    // are replaced.
    const QSignalBlocker block(grid);
    const auto& comps = netlist().TblOpisComponentAll;
    grid->clearContents();
    // An empty list still shows one blank row. selectedRow rejects that row because it checks
    // against the list size, not the row count.
    grid->setRowCount(list.empty() ? 1 : static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const int ci = list[static_cast<std::size_t>(r)];
        // The first cell is the position in the list, counted from 0. An index outside the
        // component table leaves that row with only this number.
        QStringList cells{QString::number(r)};
        if (ci >= 0 && static_cast<std::size_t>(ci) < comps.size()) {
            const OpisComponent_type& c = comps[static_cast<std::size_t>(ci)];
            cells << c.compInst << c.originalName << c.compValue << c.PrmOpis;
        }
        for (int col = 0; col < cells.size(); ++col) grid->setItem(r, col, new QTableWidgetItem(cells[col]));
    }
    total->setText(totalText(list.size()));
}

void FuncOrderWindow::fillOrder() { fillGrid(grid1_, label3_, order_); }
void FuncOrderWindow::fillWaiting() { fillGrid(grid2_, label4_, waiting_); }

// currentRow can point past the list when the grid shows its single blank row, so the row is
// checked against the list. -1 means no usable selection, and every caller returns on it.
int FuncOrderWindow::selectedRow(QTableWidget* grid, const std::vector<int>& list) const {
    const int r = grid->currentRow();
    return r >= 0 && r < static_cast<int>(list.size()) ? r : -1;
}

void FuncOrderWindow::selectOrderRow(int row) {
    if (row < 0 || row >= static_cast<int>(order_.size())) return;
    grid1_->setCurrentCell(row, 0);
    grid1_->selectRow(row);
    updateMoveButtons();
}

// With no valid selection the buttons keep their state. Row 0 enables only down and the last row
// only up, so a one-block order turns both off.
void FuncOrderWindow::updateMoveButtons() {
    const int r = selectedRow(grid1_, order_);
    if (r < 0) return;
    up_->setEnabled(r >= 1);
    down_->setEnabled(r < static_cast<int>(order_.size()) - 1);
}

// OK is enabled only while nothing waits. The Yes answer in reject() checks the same condition
// before it accepts.
void FuncOrderWindow::updateChooseButtons() {
    const bool waiting = !waiting_.empty();
    choose_->setEnabled(waiting);
    chooseAll_->setEnabled(waiting);
    ok_->setEnabled(!waiting);
}

// Precondition: row is a valid index into waiting_, which this method does not check. The block is
// appended to order_, and SetFuncOutputsReady gets its component index before the block is erased
// from waiting_.
void FuncOrderWindow::choose(int row) {
    const int ci = waiting_[static_cast<std::size_t>(row)];
    order_.push_back(ci);
    SetFuncOutputsReady(ci);
    waiting_.erase(waiting_.begin() + row);
    changed_ = true;
}

void FuncOrderWindow::onChoose() {
    const int row = selectedRow(grid2_, waiting_);
    if (row < 0) return;
    choose(row);
    fillOrder();
    fillWaiting();
    updateChooseButtons();
    // The new block is the last row of the order, so that row is selected and the arrows are set
    // for it.
    selectOrderRow(static_cast<int>(order_.size()) - 1);
}

void FuncOrderWindow::onChooseAll() {
    if (waiting_.empty()) return;
    while (!waiting_.empty()) choose(0);
    fillOrder();
    fillWaiting();
    updateChooseButtons();
    selectOrderRow(static_cast<int>(order_.size()) - 1);
}

void FuncOrderWindow::onUp() {
    const int r = selectedRow(grid1_, order_);
    if (r < 1) return;
    // Example: order [7, 3, 9] with row 2 selected becomes [7, 9, 3]. Row 1 is then selected, so
    // repeated presses keep moving the same block.
    std::swap(order_[static_cast<std::size_t>(r)], order_[static_cast<std::size_t>(r - 1)]);
    changed_ = true;
    fillOrder();
    selectOrderRow(r - 1);
}

void FuncOrderWindow::onDown() {
    const int r = selectedRow(grid1_, order_);
    if (r < 0 || r >= static_cast<int>(order_.size()) - 1) return;
    std::swap(order_[static_cast<std::size_t>(r)], order_[static_cast<std::size_t>(r + 1)]);
    changed_ = true;
    fillOrder();
    selectOrderRow(r + 1);
}

// taken_ holds a row number, not a block, so "Поставить" moves whatever block sits at that row
// when it is pressed. A press with no valid selection stores -1.
void FuncOrderWindow::onTake() { taken_ = selectedRow(grid1_, order_); }

void FuncOrderWindow::onPut() {
    const int target = selectedRow(grid1_, order_);
    // Nothing happens without a taken row or a target, or when both are the same row.
    if (taken_ < 0 || taken_ >= static_cast<int>(order_.size()) || target < 0 || target == taken_) return;
    const int ci = order_[static_cast<std::size_t>(taken_)];
    // The block is removed first and then inserted at the target index of the shortened list.
    // Order [7, 3, 9, 5] with taken 0 and target 2 becomes [3, 9, 7, 5].
    order_.erase(order_.begin() + taken_);
    order_.insert(order_.begin() + target, ci);
    changed_ = true;
    fillOrder();
    selectOrderRow(target);
}

// A sort reorders waiting_ but leaves changed_ as it was. rearranged() still sees the new order.
// Any other column only redraws the grid.
void FuncOrderWindow::sortWaitingByColumn(int column) {
    if (column == 1) sortFuncList(waiting_, CompareCompInst);
    else if (column == 2) sortFuncList(waiting_, CompareOriginalName);
    fillWaiting();
}

// Items come in a fixed layout: the instance name, a separator, the INPUT heading with one
// checkable item per input pin, another separator, then the OUTPUT heading with one item per
// output pin. showContextMenu reads the "-" captions as separators.
std::vector<FuncOrderWindow::MenuItem> FuncOrderWindow::contextItems(bool upperGrid, int row) const {
    std::vector<MenuItem> items;
    const std::vector<int>& list = upperGrid ? order_ : waiting_;
    if (row < 0 || row >= static_cast<int>(list.size())) return items;
    const int ci = list[static_cast<std::size_t>(row)];
    const auto& comps = netlist().TblOpisComponentAll;
    if (ci < 0 || static_cast<std::size_t>(ci) >= comps.size()) return items;
    const std::vector<FuncPin> pins = funcPins(ci, adr32_);
    items.push_back({QStringLiteral("    ") + comps[static_cast<std::size_t>(ci)].compInst});
    items.push_back({QStringLiteral("-")});
    items.push_back({QStringLiteral("   INPUT")});
    // An input is ticked for every ordered block, but for a waiting block only when that pin
    // reports ready. Outputs are ticked only in the upper grid.
    for (const FuncPin& p : pins)
        if (!p.output)
            items.push_back({QString::number(p.pin) + QStringLiteral(" - ") + p.net, true, upperGrid || p.ready});
    items.push_back({QStringLiteral("-")});
    items.push_back({QStringLiteral("   OUTPUT")});
    for (const FuncPin& p : pins)
        if (p.output) items.push_back({QString::number(p.pin) + QStringLiteral(" - ") + p.net, true, upperGrid});
    return items;
}

void FuncOrderWindow::showContextMenu(QTableWidget* grid, bool upper, const QPoint& pos) {
    const QModelIndex index = grid->indexAt(pos);
    // No menu appears for a click outside any row, or for the blank row of an empty list, because
    // contextItems returns nothing there.
    if (!index.isValid()) return;
    const std::vector<MenuItem> items = contextItems(upper, index.row());
    if (items.empty()) return;
    QMenu menu(this);
    for (const MenuItem& item : items) {
        if (item.caption == QStringLiteral("-")) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(item.caption);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
    }
    menu.exec(grid->viewport()->mapToGlobal(pos));
}

void FuncOrderWindow::reject() {
    // An open cell edit that cannot be committed keeps the window open. Without a rearrangement
    // the window closes with no question.
    if (!commitOpenEdits(this)) return;
    if (!rearranged()) return QDialog::reject();
    // Nobody answers under a stop signal: the order goes into a recovery
    // file (one block a line, in calling order, then the waiting ones).
    const std::vector<int> order = order_, waiting = waiting_;
    const RecoveryPlan plan{QStringLiteral("funcorder"), QStringLiteral(".txt"), QStringLiteral(u"порядок функций"),
                            [order, waiting](const QString& path) {
                                QStringList lines;
                                const auto& all = netlist().TblOpisComponentAll;
                                // Each ordered line carries its position, counted from 0, and the
                                // instance name. An out-of-range index is skipped but still uses
                                // up its number, so the numbering keeps a gap.
                                for (std::size_t i = 0; i < order.size(); ++i)
                                    if (order[i] >= 0 && std::size_t(order[i]) < all.size())
                                        lines << QString::number(i) + QLatin1Char(' ') + all[std::size_t(order[i])].compInst;
                                for (int ci : waiting)
                                    if (ci >= 0 && std::size_t(ci) < all.size()) lines << QLatin1String("- ") + all[std::size_t(ci)].compInst;
                                return writeTextLines(path, lines, nullptr);
                            }};
    const int answer = askToSaveEdits(QStringLiteral(u"Порядок функций изменен. Сохранить новый порядок?"),
                                      windowTitle(), mb::YesNoCancel | mb::IconQuestion, plan);
    // Cancel keeps the window open with the edits. No falls through to the plain close, which
    // drops them.
    if (answer == id::Cancel) return;
    if (answer == id::Yes) {
        // OK takes an order only once no block waits.
        if (!waiting_.empty()) {
            dialogs().messageBox(QStringLiteral(u"Не все функции упорядочены: выберите оставшиеся (\"Выбрать все\") и нажмите OK."),
                                 windowTitle(), mb::Ok | mb::IconWarning);
            return;
        }
        accept();
        return;
    }
    QDialog::reject();
}

// With no parent given, the active window becomes the parent. data is replaced only when the
// dialog is accepted, so a dropped or closed dialog leaves the caller's map as it was.
bool runFuncOrderDialog(QVariant& data, QWidget* parent) {
    FuncOrderWindow w(data.toMap(), parent ? parent : QApplication::activeWindow());
    if (w.exec() != QDialog::Accepted) return false;
    data = w.result();
    return true;
}

}  // namespace movra
