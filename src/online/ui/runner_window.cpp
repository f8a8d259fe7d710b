#include "online/ui/runner_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/main_state.h"
#include "online/runner_function_table.h"
#include "online/ui/runner_placement.h"
#include "platform/main_sink.h"

namespace movra {

namespace {
const QColor kNextRow(0, 255, 0);         // lime
const QColor kStopRow(255, 132, 132);
// The time a slice of "Выполнить таблицу до конца" runs before the window
// paints and takes its events.
constexpr int kTableSliceMs = 50;
}  // namespace

RunnerWindow::RunnerWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral(u"Функции"));
    setAttribute(Qt::WA_DeleteOnClose);

    // The commands stand in the row themselves, not in a tool bar: a tool bar
    // that grows short of room hides its last buttons behind an extension
    // arrow, and "Прервать" is the last one, wanted most while a long run
    // widens the pass counter beside it.
    auto* top = new QHBoxLayout;
    const struct {
        const char16_t* hint;
        const char16_t* text;
        void (RunnerWindow::*run)();
    } items[] = {
        {u"Сбросить микропрограмму", u"Сброс", &RunnerWindow::sbOpenClick},
        {u"Выполнить одну функцию", u"Шаг", &RunnerWindow::SpeedButton3Click},
        {u"Выполнить таблицу до конца", u"Таблица", &RunnerWindow::SpeedButton2Click},
        {u"Выполить N циклов", u"N циклов", &RunnerWindow::SpeedButton1Click},
        {u"Прервать", u"Прервать", &RunnerWindow::SpeedButton4Click},
    };
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf16(items[i].text));
        b->setToolTip(QString::fromUtf16(items[i].hint));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, items[i].run);
        top->addWidget(b);
        buttons_[i] = b;
    }
    passes_ = new QSpinBox(this);
    passes_->setRange(1, 1000000000);
    passes_->setValue(1000000);
    // The widest count (1000000000) stays whole however the tool bar is squeezed.
    passes_->setMinimumWidth(passes_->sizeHint().width());
    label1_ = new QLabel(this);
    label2_ = new QLabel(this);
    top->addWidget(passes_);
    top->addWidget(label1_);
    top->addWidget(label2_);
    top->addStretch();

    grid_ = new QTableWidget(this);
    grid_->setColumnCount(3);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral(u"Номер"), QStringLiteral("compInst"), QStringLiteral("originalName")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { toggleStopRow(row + 1); });

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addLayout(top);
    lay->addWidget(grid_);

    timer1_ = closeWhenIdleTimer(this, [] { return functionRunnerRegistered(); });
    tableTimer_ = new QTimer(this);
    tableTimer_->setSingleShot(true);
    tableTimer_->setInterval(0);
    connect(tableTimer_, &QTimer::timeout, this, &RunnerWindow::tableSlice);

    fillGrid();
    setRunning(functionRunnerRegistered());
    ShowCycleState();
    resize(sizeHint());
    QTimer::singleShot(0, this, [this] { restoreWindowPlacement(this); });
}

RunnerWindow::~RunnerWindow() = default;

void RunnerWindow::fillGrid() {
    shown_ = functionTableOrder();
    const int n = functionTableLength();
    // Row 0 of the original grid is its header; the table here has its own.
    grid_->setRowCount(n < 0 ? 1 : n);
    for (int r = 0; r < n; ++r) {
        const PluginBlock b = functionTableBlock(r);
        const QString texts[] = {QString::number(r), b.compInst, b.originalName};
        for (int c = 0; c < 3; ++c) {
            auto* it = new QTableWidgetItem(texts[c]);
            it->setForeground(Qt::black);
            grid_->setItem(r, c, it);
        }
    }
    // New rows have the plain background: none is marked yet.
    paintedStep_ = paintedStop_ = -1;
    layoutColumns();
}

void RunnerWindow::followOrder() {
    if (functionTableIs(shown_)) return;
    fillGrid();
    // A stop row named a block of the old order.
    stopStep_ = -1;
}

bool RunnerWindow::orderShown() {
    if (functionTableIs(shown_)) return true;
    ShowCycleState();
    return false;
}

void RunnerWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) ShowCycleState();
}

void RunnerWindow::layoutColumns() {
    grid_->setColumnWidth(0, 50);
    grid_->setColumnWidth(1, 60);
    grid_->setColumnWidth(2, std::max(40, grid_->width() - 50 - 60 - 23));
}

void RunnerWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutColumns();
}

void RunnerWindow::paintRow(int r) {
    if (r < 0 || r >= grid_->rowCount()) return;
    QColor bg = palette().color(QPalette::Base);
    if (r == CycleStep()) bg = kNextRow;
    else if (r == stopStep_) bg = kStopRow;
    for (int c = 0; c < 3; ++c)
        if (QTableWidgetItem* it = grid_->item(r, c)) it->setBackground(bg);
}

void RunnerWindow::paintRows() {
    // Only the rows whose mark changed: a table of many thousand blocks is
    // repainted in constant time, however often the run reports.
    const int step = CycleStep();
    for (const int r : {paintedStep_, paintedStop_, step, stopStep_}) paintRow(r);
    paintedStep_ = step;
    paintedStop_ = stopStep_;
}

void RunnerWindow::ShowCycleState() {
    followOrder();
    const int step = CycleStep();
    paintRows();
    if (step >= 0 && step < grid_->rowCount()) grid_->scrollToItem(grid_->item(step, 0));
    label1_->setText(QStringLiteral(u"Шаг:   ") + QString::number(step));
    label2_->setText(QStringLiteral(u"Цикл: ") + QString::number(CycleCount()));
}

void RunnerWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    if (msg == WM_RefreshDebug) ShowCycleState();
}

void RunnerWindow::toggleStopRow(int row) {
    if (running() || row < 1) return;
    const int block = row - 1;
    stopStep_ = stopStep_ == block ? -1 : block;
    paintRows();
}

bool RunnerWindow::running() const { return functionRunnerRegistered() || tableRunning_; }

void RunnerWindow::setRunning(bool on) {
    for (int i = 0; i < 4; ++i) buttons_[i]->setEnabled(!on);
    passes_->setEnabled(!on);
    buttons_[4]->setEnabled(on);
}

void RunnerWindow::sbOpenClick() {
    if (running()) return;
    ResetMicroProg();
    ShowCycleState();
}

void RunnerWindow::SpeedButton3Click() {
    if (!running() && orderShown()) RunOneFunction();
}

void RunnerWindow::SpeedButton2Click() {
    if (running() || !orderShown()) return;
    // The table runs in slices between which the window lives: "Прервать"
    // ends it, and so do the window's close and a stop signal.
    table_ = FunctionTableRun{};
    table_.stopStep = stopStep_;
    tableRunning_ = true;
    setRunning(true);
    tableTimer_->start();
}

void RunnerWindow::tableSlice() {
    if (!tableRunning_) return;
    inSlice_ = true;
    const bool more = RunFunctionTableSlice(table_, kTableSliceMs, [this] { ShowCycleState(); });
    inSlice_ = false;
    if (more && !closePending_) {
        tableTimer_->start();
        return;
    }
    tableRunning_ = false;
    setRunning(false);
    ShowCycleState();
    // A close asked for while a block's message was open ends the window now.
    if (closePending_) QTimer::singleShot(0, this, [this] { close(); });
}

bool RunnerWindow::tableRunning() const { return tableRunning_; }

void RunnerWindow::SpeedButton1Click() {
    if (running() || !orderShown()) return;
    setRunning(true);
    QPointer<RunnerWindow> self(this);
    StartThreadCycleFun(passes_->value(), stopStep_, [self] {
        if (self) self->setRunning(false);
    });
}

void RunnerWindow::SpeedButton4Click() {
    RequestStopThreadCycleFun();
    stopTable();
}

void RunnerWindow::stopTable() {
    if (!tableRunning_) return;
    // The slice running now (a block's message open) ends at its return.
    table_.stopRequested = true;
    if (inSlice_) return;
    tableTimer_->stop();
    tableRunning_ = false;
    setRunning(false);
    ShowCycleState();
}

void RunnerWindow::closeEvent(QCloseEvent* e) {
    // The table run stops where it stands, as "Прервать" does; a slice that
    // is still running (its message open) ends first.
    stopTable();
    if (inSlice_) {
        closePending_ = true;
        e->ignore();
        return;
    }
    if (!mainState().AppClosing && running()) {
        RequestStopThreadCycleFun();
        timer1_->start();
        e->ignore();
        return;
    }
    saveWindowPlacement(this);
    QWidget::closeEvent(e);
}

}  // namespace movra
