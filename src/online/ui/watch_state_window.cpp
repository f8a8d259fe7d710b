#include "online/ui/watch_state_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "online/ui/runner_placement.h"
#include "online/watch_model.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
const QString kAdd = QStringLiteral("+");
const QColor kBeyondState(255, 255, 128);
}  // namespace

WatchStateWindow::WatchStateWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("WatchState"));
    setAttribute(Qt::WA_DeleteOnClose);

    dec_ = new QCheckBox(QStringLiteral(u"Просмотр Dec"), this);
    dec_->setChecked(true);
    connect(dec_, &QCheckBox::toggled, this, [this] {
        cancelEdit();
        repaintValues();
    });
    grid_ = new QTableWidget(this);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 0 && row == grid_->rowCount() - 1) openChooser();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int col) { beginEdit(row, col); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { cancelEdit(); });
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { cancelEdit(); });

    chooser_ = new QComboBox(grid_->viewport());
    chooser_->setEditable(true);
    chooser_->hide();
    chooser_->installEventFilter(this);
    chooser_->lineEdit()->installEventFilter(this);
    editor_ = new QLineEdit(grid_->viewport());
    editor_->hide();
    editor_->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(dec_);
    lay->addWidget(grid_);
    rebuild();
    resize(560, 300);
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

WatchStateWindow::~WatchStateWindow() = default;

bool WatchStateWindow::hex() const { return !dec_->isChecked(); }

WatchStateWindow::Block WatchStateWindow::blockOf(int component) const {
    Block b;
    const auto& comps = netlist().TblOpisComponentAll;
    if (component < 0 || std::size_t(component) >= comps.size()) return b;
    const OpisComponent_type& c = comps[std::size_t(component)];
    b.inst = c.compInst;
    b.proto = c.originalName;
    b.stateBytes = c.SizeRam;
    b.stateOffset = std::uint32_t(std::max(0, c.AdrRam));
    return b;
}

void WatchStateWindow::rebuild() {
    const WatchLists& w = watchLists();
    const bool exists = w.watchStateExists && !funcOrder().ListFuncNum.empty();
    int words = 0;
    if (exists)
        for (int c : w.ListWatchState) words = std::max(words, blockOf(c).stateBytes / 2);
    const int rows = exists ? int(w.ListWatchState.size()) + 1 : 1;
    grid_->setColumnCount(2 + words);
    QStringList header{QStringLiteral("compInst"), QStringLiteral("originalName")};
    for (int k = 0; k < words; ++k) header << QStringLiteral("  ") + QString::number(k);
    grid_->setHorizontalHeaderLabels(header);
    grid_->setColumnWidth(0, 100);
    grid_->setColumnWidth(1, 100);
    grid_->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < grid_->columnCount(); ++c) {
            auto* it = new QTableWidgetItem;
            it->setForeground(Qt::black);
            grid_->setItem(r, c, it);
        }
    grid_->item(rows - 1, 0)->setText(kAdd);
    repaintValues();
}

void WatchStateWindow::repaintValues() {
    const WatchLists& w = watchLists();
    const WatchMemory m = workMemVars();
    for (int r = 0; r + 1 < grid_->rowCount() && std::size_t(r) < w.ListWatchState.size(); ++r) {
        const Block b = blockOf(w.ListWatchState[std::size_t(r)]);
        grid_->item(r, 0)->setText(b.inst + QStringLiteral(" /") + QString::number(b.stateBytes) + QStringLiteral("/"));
        grid_->item(r, 1)->setText(b.proto);
        for (int c = 2; c < grid_->columnCount(); ++c) {
            const int k = c - 2;
            QTableWidgetItem* it = grid_->item(r, c);
            if (k < b.stateBytes / 2) {
                it->setText(watchStateWordText(m, b.stateOffset, k, hex()));
                it->setBackground(palette().color(QPalette::Base));
            } else {
                it->setText(QString());
                it->setBackground(kBeyondState);
            }
        }
    }
}

void WatchStateWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    if (msg == WM_RefreshDebug) repaintValues();
}

void WatchStateWindow::placeOverCell(QWidget* w, int row, int col, int indent) {
    const QRect r = grid_->visualRect(grid_->model()->index(row, col));
    const int width = col == 0 ? r.width() - 20 : r.width() - indent;
    w->setGeometry(r.x() + indent, r.y(), std::max(40, width), r.height());
}

void WatchStateWindow::openChooser() {
    WatchLists& w = watchLists();
    if (!w.watchStateExists) return;
    chooser_->clear();
    QStringList shown;
    for (int c : w.ListWatchState) shown << blockOf(c).inst;
    for (int c : funcOrder().ListFuncNum) {
        const Block b = blockOf(c);
        if (b.stateBytes > 0 && !shown.contains(b.inst) && chooser_->findText(b.inst, Qt::MatchExactly) < 0)
            chooser_->addItem(b.inst);
    }
    chooser_->setCurrentIndex(-1);
    chooser_->setEditText(QString());
    placeOverCell(chooser_, grid_->rowCount() - 1, 0, 22);
    chooser_->show();
    chooser_->setFocus();
}

void WatchStateWindow::acceptChooser(const QString& instName) {
    if (exiting_) return;
    exiting_ = true;
    chooser_->hide();
    exiting_ = false;
    if (chooser_->findText(instName, Qt::MatchExactly) >= 0) {
        for (int c : funcOrder().ListFuncNum)
            if (blockOf(c).inst == instName) {
                watchLists().ListWatchState.push_back(c);
                rebuild();
                break;
            }
    }
    grid_->setFocus();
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
    const std::vector<int>& list = watchLists().ListWatchState;
    if (row < 0 || std::size_t(row) >= list.size() || col < 2) return;
    const Block b = blockOf(list[std::size_t(row)]);
    if (col - 2 >= b.stateBytes / 2) return;
    editRow_ = row;
    editCol_ = col;
    editor_->setMaxLength(hex() ? 4 : 5);
    editor_->setText(watchStateEditText(workMemVars(), b.stateOffset, col - 2, hex()));
    placeOverCell(editor_, row, col, 2);
    editor_->show();
    editor_->setFocus();
    editor_->selectAll();
}

void WatchStateWindow::acceptEdit() {
    if (exiting_ || editRow_ < 0) return;
    exiting_ = true;
    const std::vector<int>& list = watchLists().ListWatchState;
    if (std::size_t(editRow_) < list.size()) {
        const Block b = blockOf(list[std::size_t(editRow_)]);
        watchStateWrite(workMemVars(), b.stateOffset, editCol_ - 2, hex(), editor_->text());
    }
    editRow_ = editCol_ = -1;
    editor_->hide();
    exiting_ = false;
    repaintValues();
    grid_->setFocus();
}

void WatchStateWindow::cancelEdit() {
    exiting_ = true;
    editRow_ = editCol_ = -1;
    editor_->hide();
    exiting_ = false;
}

bool WatchStateWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == editor_) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                cancelEdit();
                grid_->setFocus();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                acceptEdit();
                return true;
            }
            const bool ctrl = k->modifiers() & Qt::ControlModifier;
            if (!k->text().isEmpty() && !ctrl && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Delete &&
                !watchStateCharAllowed(hex(), k->text().at(0)))
                return true;
        } else if (e->type() == QEvent::FocusOut && editor_->isVisible()) {
            acceptEdit();
        }
    } else if (watched == chooser_ || watched == chooser_->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Escape) {
                exiting_ = true;
                chooser_->hide();
                exiting_ = false;
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                acceptChooser(chooser_->currentText());
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && chooser_->isVisible() && !chooser_->view()->isVisible() &&
                   !chooser_->hasFocus() && !chooser_->lineEdit()->hasFocus()) {
            acceptChooser(chooser_->currentText());
        }
    } else if (watched == grid_ && e->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        removeRow(grid_->currentRow());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void WatchStateWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    cancelEdit();
    if (chooser_->isVisible()) {
        exiting_ = true;
        chooser_->hide();
        exiting_ = false;
    }
}

void WatchStateWindow::closeEvent(QCloseEvent* e) {
    saveWindowPlacement(this);
    QWidget::closeEvent(e);
}

}  // namespace movra
