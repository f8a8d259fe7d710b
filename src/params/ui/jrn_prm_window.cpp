/*
 * Builds the journal parameter window and the two start-up dialogs that only lay out their
 * widgets. The window is a read-only QTableView over JrnPrmModel whose cells are edited through a
 * CellEditorHost. A double click or Enter calls StringGrid1BeginWrite, which asks jrnPrmEditPlan
 * which editor the cell takes, fills the host's line edit or combo box and opens it. The host then
 * calls commit, which writes into model().TblJrnPrmN through jrnCommitText or jrnCommitList and
 * shows a refusal in the status bar. row_ and column_ hold the edited cell between those calls and
 * go back to -1 when the editor closes; widths are chosen on the first show and stored on close.
 */
#include "params/ui/jrn_prm_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "core/ui/dialog_buttons.h"
#include "online/setpoint_list_file.h"
#include "online/ui/runner_placement.h"
#include "params/ui/cell_editor_host.h"
#include "params/ui/column_fit.h"
#include "params/ui/param_grid_window.h"

namespace movra {
namespace {

// The settings section holding one width per column, read by initialWidths and written by
// closeEvent.
const QString kJrnWidthsSection = QStringLiteral("FormJrnPrmColWidths");
constexpr int kJrnDefaultWidth = 64;
// A change of current cell reaches the model only after this delay, so a burst of moves repaints
// once.
constexpr int kJrnSelectionRefreshMs = 20;


// True while the project has at least one journal parameter; opening an editor and marking the
// current row both depend on it.
bool hasParams() { return !model().TblJrnPrmN.empty(); }

}  // namespace

JrnPrmWindow::JrnPrmWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormJrnPrm"));
    setWindowTitle(QStringLiteral(u"Дополнительные параметры"));
    // The window is deleted after it closes, so closeEvent is the last point at which widths and
    // placement can be stored.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 400);

    model_ = new JrnPrmModel(this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setModel(model_);
    auto* delegate = new ParamGridDelegate(grid_);
    delegate->setNarrowColumn(JpInstance);
    grid_->setItemDelegate(delegate);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    grid_->horizontalHeader()->setDefaultSectionSize(kJrnDefaultWidth);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->horizontalHeader()->setHighlightSections(false);
    // The view never starts an edit by itself: every edit goes through the host's editors, opened
    // by a double click or Enter.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(grid_);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);
    lay->addWidget(status_);

    host_ = new CellEditorHost(this, grid_, false);
    // Rows are as high as the list editor less 2 pixels, so the editors fit a cell.
    grid_->verticalHeader()->setMinimumSectionSize(1);
    grid_->verticalHeader()->setDefaultSectionSize(host_->edit()->height());
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // commit is how the host stores an open editor's value in the table.
    host_->commit = [this](CellEditorHost::Kind kind, QString* why) { return commit(kind, why); };
    // Once an editor closes, no cell is being edited; the grid repaints and takes the focus back,
    // so the arrows and Enter act on it again.
    host_->closed = [this] {
        row_ = column_ = -1;
        refresh();
        grid_->setFocus(Qt::OtherFocusReason);
    };
    // Each typed character goes through jrnKeyFilter with the key class of the edited cell. A null
    // result drops it; the same character lets the box take it. Any other result is inserted in
    // its place and the original is dropped.
    host_->textKeyFilter = [this](QLineEdit* box, QChar ch) {
        const QChar out = jrnKeyFilter(keys_, ch);
        if (out.isNull()) return false;
        if (out == ch) return true;
        box->insert(QString(out));  // "," or "." as the user's separator
        return false;
    };

    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    timer1_->setInterval(kJrnSelectionRefreshMs);
    connect(timer1_, &QTimer::timeout, this, [this] {
        // The model gets the current row only when the index is valid and the table has rows;
        // otherwise it gets -1.
        model_->setCurrentRow(grid_->currentIndex().isValid() && hasParams() ? grid_->currentIndex().row() : -1);
        refresh();
    });
    // Each current-cell change restarts the single-shot timer, so only the last of several quick
    // moves reaches the model.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { timer1_->start(); });
    connect(grid_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { StringGrid1BeginWrite(i.column(), i.row()); });
    connect(grid_, &QAbstractItemView::pressed, host_, &CellEditorHost::follow);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, host_, &CellEditorHost::follow);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, host_, &CellEditorHost::follow);
    // The window's own filter turns Enter on the grid into opening the cell's editor.
    grid_->installEventFilter(this);
}

void JrnPrmWindow::refresh() {
    model_->refresh();
    grid_->viewport()->update();
}

void JrnPrmWindow::StringGrid1BeginWrite(int column, int row) {
    if (!hasParams()) return;
    // An editor whose text is refused stays where it is.
    if (!host_->finish(true)) return;
    // The plan names the editor kind and its text or items; for text it also gives the key class
    // and the length limit.
    const JrnEditPlan plan = jrnPrmEditPlan(model().TblJrnPrmN, row, column);
    const QModelIndex cell = model_->index(row, column);
    // The grid's current cell moves to the edited cell, so the timer hands that row to the model.
    if (cell.isValid() && grid_->currentIndex() != cell) grid_->setCurrentIndex(cell);
    row_ = row;
    column_ = column;
    switch (plan.editor) {
    case JrnEditPlan::Text: {
        keys_ = plan.keys;
        QLineEdit* e = host_->edit();
        // The limit holds the typing back and is set afresh for every cell.
        e->setMaxLength(plan.maxLength > 0 ? std::max<int>(plan.maxLength, int(plan.text.size())) : 32767);
        e->setText(plan.text);
        host_->open(CellEditorHost::Text);
        break;
    }
    case JrnEditPlan::List:
        // The list editor is placed with its old items cleared before this cell's items are added.
        host_->place(CellEditorHost::List, true);
        host_->combo()->addItems(plan.items);
        host_->combo()->setCurrentIndex(plan.selected);
        host_->open(CellEditorHost::List);
        break;
    // A cell that takes no editor leaves no cell in edit.
    case JrnEditPlan::None: row_ = column_ = -1; break;
    }
    refresh();
}

bool JrnPrmWindow::commit(int kind, QString* refusal) {
    auto& tbl = model().TblJrnPrmN;
    QString why;
    if (kind == CellEditorHost::Text) {
        // Only the text commit is given why; the list commit gets no reason string, so why stays
        // empty after a list choice and commit returns true.
        jrnCommitText(tbl, row_, column_, host_->edit()->text(), &why);
    } else if (kind == CellEditorHost::List) {
        QComboBox* c = host_->combo();
        // The item is found by its exact text. When no item matches, the combo's current index is
        // used; if that is -1 too, an empty text is passed.
        int item = c->findText(c->currentText(), Qt::MatchExactly);
        if (item < 0) item = c->currentIndex();
        jrnCommitList(tbl, row_, column_, item, item >= 0 ? c->itemText(item) : QString());
    }
    if (!why.isEmpty()) {
        status_->showMessage(why);
        if (refusal) *refusal = why;
        return false;
    }
    status_->clearMessage();
    return true;
}

int JrnPrmWindow::headTextWidth(int column) const {
    // The width of the head text padded with one space on each side, measured in the window's
    // font.
    return fontMetrics().horizontalAdvance(QLatin1Char(' ') + jrnPrmHeaders()[column] + QLatin1Char(' '));
}

std::vector<int> JrnPrmWindow::initialWidths() const {
    std::vector<int> widths(JrnPrmColumns, kJrnDefaultWidth);
    std::vector<int> stored;
    // Stored widths are read when the window-state file or the project ini exists; a stored value
    // below zero means the user never sized that column, which then keeps the default of 64.
    const QString ini = windowStateReadPath(kJrnWidthsSection);
    if (QFileInfo::exists(ini) || QFileInfo::exists(projectIniPath())) {
        stored = readColumnWidths(ini, kJrnWidthsSection, JrnPrmColumns);
        for (std::size_t c = 0; c < stored.size() && c < widths.size(); ++c)
            if (stored[c] >= 0) widths[c] = stored[c];
    } else {
        // With no settings file at all, each column starts at the width of its head text.
        for (int c = 0; c < JrnPrmColumns; ++c) widths[std::size_t(c)] = headTextWidth(c);
    }
    // A column the user has not sized shows its head and first values whole.
    for (int c = 0; c < JrnPrmColumns; ++c)
        if (std::size_t(c) >= stored.size() || stored[std::size_t(c)] < 0)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], fittedColumnWidth(grid_, c, false, 16, 100));
    // A stored width that now cuts a value is widened to show it whole; the
    // names keep the width the user gave them, and nothing is narrowed.
    for (int c = 0; c < JrnPrmColumns; ++c)
        if (c != JpName && std::size_t(c) < stored.size() && stored[std::size_t(c)] > 0)
            widths[std::size_t(c)] = widenToValues(grid_, c, widths[std::size_t(c)], 16);
    return widths;
}

void JrnPrmWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Widths and placement are set on the first show only; later shows keep what the user has done
    // since.
    if (shownOnce_) return;
    shownOnce_ = true;
    restoreWindowPlacement(this);
    const std::vector<int> widths = initialWidths();
    for (int c = 0; c < JrnPrmColumns; ++c) grid_->setColumnWidth(c, widths[std::size_t(c)]);
    refresh();
}

void JrnPrmWindow::closeEvent(QCloseEvent* e) {
    // The timer stops so that no pending row change fires while the window is closing.
    timer1_->stop();
    // A window that was never shown has no widths of its own, so the stored ones are not
    // overwritten.
    if (shownOnce_) {
        std::vector<int> widths;
        for (int c = 0; c < JrnPrmColumns; ++c) widths.push_back(grid_->columnWidth(c));
        writeColumnWidths(windowStateIniPath(), kJrnWidthsSection, widths);
        saveWindowPlacement(this);
    }
    QWidget::closeEvent(e);
}

bool JrnPrmWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Return and Enter both open the current cell's editor. The key is consumed even when
        // there is no current cell, so the view never acts on it.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QModelIndex i = grid_->currentIndex();
            if (i.isValid()) StringGrid1BeginWrite(i.column(), i.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------

SortGroupsDialog::SortGroupsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSortGrp"));
    setWindowTitle(QStringLiteral(u"Сортировка групп"));
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grid_);
    resize(420, 360);
}

EditJrnRecWindow::EditJrnRecWindow(QWidget* parent) : QDialog(parent) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    setObjectName(QStringLiteral("Form_EditJrnRec"));
    setWindowTitle(QStringLiteral(u"Редактирование журнальной записи"));
    auto* lay = new QVBoxLayout(this);
    auto* save = new QPushButton(QStringLiteral(u"Сохранить"), this);
    save->setObjectName(QStringLiteral("Button1"));
    // Nothing is stored: the button has no action.
    lay->addStretch(1);
    lay->addWidget(save, 0, Qt::AlignRight);
    resize(420, 260);
}

}  // namespace movra
