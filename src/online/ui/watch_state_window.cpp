/*
 * Shows the function blocks picked into the state watch list, one row each, with their state
 * memory laid out as columns of 16-bit words taken from the work memory, and lets a word be edited
 * in place. Each row comes from a component index in the shared list, looked up in the netlist for
 * instance name, prototype, state size and offset. rebuild sizes the columns to the largest listed
 * block and recreates the rows, then repaintValues fills them. The chooser offers ordered
 * functions that have state and are not yet listed.
 */
#include "online/ui/watch_state_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "link/link_state.h"
#include "online/ui/runner_placement.h"
#include "online/watch_model.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
// Background of word columns past a block's own state, which shorter blocks leave empty.
const QColor kBeyondState(255, 255, 128);
}  // namespace

WatchStateWindow::WatchStateWindow(QWidget* parent)
    : WatchGridWindow(parent, QStringLiteral("Form11"), QStringLiteral("WatchState"), QStringLiteral(u"Просмотр Dec")) {
    layout_->insertWidget(0, dec_);
    rebuild();
    resize(sizeHint());
}

WatchStateWindow::~WatchStateWindow() = default;

WatchStateWindow::Block WatchStateWindow::blockOf(int component) {
    Block b;
    const auto& comps = netlist().TblOpisComponentAll;
    // An index outside the netlist gives an empty Block with zero state bytes, so its row shows no
    // words.
    if (component < 0 || std::size_t(component) >= comps.size()) return b;
    const OpisComponent_type& c = comps[std::size_t(component)];
    b.inst = c.compInst;
    b.proto = c.originalName;
    b.stateBytes = c.SizeRam;
    // A negative RAM address is clamped to offset 0.
    b.stateOffset = std::uint32_t(std::max(0, c.AdrRam));
    return b;
}

bool WatchStateWindow::blockOfRow(int row, Block& b) {
    const std::vector<int>& list = watchLists().ListWatchState;
    if (row < 0 || std::size_t(row) >= list.size()) return false;
    b = blockOf(list[std::size_t(row)]);
    return true;
}

void WatchStateWindow::rebuild() {
    const WatchLists& w = watchLists();
    // Without a watch-state list or without any ordered functions, the grid keeps only the add
    // row.
    const bool exists = w.watchStateExists && !funcOrder().ListFuncNum.empty();
    int words = 0;
    if (exists)
        for (int c : w.ListWatchState) words = std::max(words, blockOf(c).stateBytes / 2);
    grid_->setColumnCount(2 + words);
    QStringList header{QStringLiteral("compInst"), QStringLiteral("originalName")};
    for (int k = 0; k < words; ++k) header << QStringLiteral("  ") + QString::number(k);
    grid_->setHorizontalHeaderLabels(header);
    grid_->setColumnWidth(0, 100);
    grid_->setColumnWidth(1, 100);
    // One row per listed block plus the add row that resetItems marks with a plus.
    resetItems(exists ? int(w.ListWatchState.size()) + 1 : 1);
    repaintValues();
}

void WatchStateWindow::repaintValues() {
    // The states are the simulated firmware's work memory: with a drive on
    // the link they are not the drive's, and the caption says so.
    const QString title = QStringLiteral("WatchState");
    setWindowTitle(linkState().LinkUp ? title + QStringLiteral(u" — память симуляции, не привода") : title);
    const WatchMemory m = workMemVars();
    Block b;
    // The last row is the add row and is skipped; the loop also stops at the first row that has no
    // block.
    for (int r = 0; r + 1 < grid_->rowCount() && blockOfRow(r, b); ++r) {
        // For example, an instance X with 8 state bytes reads as "X /8/".
        grid_->item(r, 0)->setText(b.inst + QStringLiteral(" /") + QString::number(b.stateBytes) + QStringLiteral("/"));
        grid_->item(r, 1)->setText(b.proto);
        for (int c = 2; c < grid_->columnCount(); ++c) {
            const int k = c - 2;
            QTableWidgetItem* it = grid_->item(r, c);
            const bool own = k < b.stateBytes / 2;
            it->setText(own ? watchStateWordText(m, b.stateOffset, k, hex()) : QString());
            it->setBackground(own ? palette().color(QPalette::Base) : kBeyondState);
        }
    }
}

void WatchStateWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    if (msg == WM_RefreshDebug) repaintValues();
}

void WatchStateWindow::openChooser() {
    const WatchLists& w = watchLists();
    if (!w.watchStateExists) return;
    QStringList shown, items;
    for (int c : w.ListWatchState) shown << blockOf(c).inst;
    // Items come in function order, skipping blocks without state, blocks already listed and
    // repeated instance names.
    for (int c : funcOrder().ListFuncNum) {
        const Block b = blockOf(c);
        if (b.stateBytes > 0 && !shown.contains(b.inst) && !items.contains(b.inst)) items << b.inst;
    }
    showChooser(items);
}

void WatchStateWindow::added(const QString& item) {
    // The first ordered block with that instance name is appended; a name not found adds nothing.
    for (int c : funcOrder().ListFuncNum)
        if (blockOf(c).inst == item) {
            watchLists().ListWatchState.push_back(c);
            rebuild();
            return;
        }
}

void WatchStateWindow::removeRow(int row) {
    std::vector<int>& list = watchLists().ListWatchState;
    if (row < 0 || std::size_t(row) >= list.size()) return;
    cancelEdit();
    list.erase(list.begin() + row);
    rebuild();
}

void WatchStateWindow::beginEdit(int row, int col) {
    cancelEdit();
    Block b;
    // Only cells holding one of this row's own words open an editor; the name columns and the
    // shaded cells do not.
    if (!blockOfRow(row, b) || col < 2 || col - 2 >= b.stateBytes / 2) return;
    showEditor(row, col, watchStateEditText(workMemVars(), b.stateOffset, col - 2, hex()), hex() ? 4 : 5);
}

bool WatchStateWindow::written(int row, int col, const QString& text, QString& why) {
    Block b;
    // A row without a block reports success, so the editor simply closes.
    if (!blockOfRow(row, b)) return true;
    if (watchStateWrite(workMemVars(), b.stateOffset, col - 2, hex(), text)) return true;
    // A refused text is answered with the signed 16-bit range in the current base, as what the
    // cell takes.
    why = watchValueRangeText(watchtype::S16, hex());
    return false;
}

bool WatchStateWindow::editCharAllowed(QChar c) const { return watchStateCharAllowed(hex(), c); }

void WatchStateWindow::closeEvent(QCloseEvent* e) {
    saveWindowPlacement(this);
    QWidget::closeEvent(e);
}

}  // namespace movra
