/*
 * Shows the parameter list of one PickerKind in a nine-column grid and lets the user mark rows. On
 * Add, the marked parameters go either into the register-map table chosen in the combo (ModeASU 0)
 * or into the default access list (other modes). PickerModel is a read-only view that asks the
 * window for each cell's text and colour. The window owns RowList, which maps grid rows to list
 * elements, and cursorRow_. Marks live in the elements' YesSel and YesIs flags, which free
 * functions such as ToggleSelection and MarkPresent change, after which refreshGrid repaints every
 * cell. prepare runs on each show; it calls BuildSpisParamR, sizes RowList to pickerList and
 * starts a one-second timer that keeps Add enabled only while something is marked.
 */
#include "params/ui/pickers_window.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <numeric>

#include "core/ui/dialog_buttons.h"
#include "online/ui/scale_progress_window.h"
#include "params/ui/column_fit.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// Row backgrounds, in rowColor's order of precedence: rows with YesSel 1, then rows with YesIs 1,
// then the cursor row.
const QColor kSelected(0xB7, 0xFF, 0xCE);  // Windows colour value 13565879
const QColor kPresent(Qt::yellow);
const QColor kCursor(0xA6, 0xCA, 0xF0);  // sky blue

// Heads of the nine columns, also returned by cellText for grid row 0.
const char16_t* const kHeads[] = {u"№ п/п",  u"compInst",     u"Адрес 16c/с(10c/c)", u"Группа", u"№ в группе",
                                  u"Наименование", u"Един. измер.", u"Степень",           u"Выбор"};

}  // namespace

// The grid as a view over the picker's list: row r shows list element RowList[r].
class PickerModel : public QAbstractTableModel {
public:
    explicit PickerModel(ParamPickerWindow* w) : QAbstractTableModel(w), w_(w) {}
    int rowCount(const QModelIndex& p = {}) const override {
        // An empty list still shows one blank row, so the view always has a cell for the cursor
        // and the wheel.
        return p.isValid() ? 0 : std::max<int>(1, int(w_->RowList.size()));
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 9; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9)
            return QString::fromUtf16(kHeads[section]);
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        switch (role) {
        // View rows are 0-based, while the window's grid rows are 1-based with row 0 as the head,
        // hence the +1.
        case Qt::DisplayRole: return w_->cellText(i.row() + 1, i.column());
        case Qt::TextAlignmentRole:
            // The name (5) and the Да/Нет choice (8) read from the left; the number columns are
            // centred.
            return QVariant::fromValue(Qt::Alignment((i.column() == 5 || i.column() == 8 ? Qt::AlignLeft : Qt::AlignHCenter) |
                                                     Qt::AlignVCenter));
        case Qt::BackgroundRole:
            // Column 0, the running number, keeps the view's default colours. The other columns
            // take the row's colour with black text, so the text stays readable on every shade.
            if (i.column() == 0) return {};
            return w_->rowColor(i.row() + 1);
        case Qt::ForegroundRole: return i.column() == 0 ? QVariant() : QVariant(QColor(Qt::black));
        default: return {};
        }
    }
    // Used when RowList changes size, so the view asks rowCount again.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Marks change colours and the choice column but not the row count, so a dataChanged over
    // every cell is enough.
    void repaint() { Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 8)); }

private:
    ParamPickerWindow* w_;
};

ParamPickerWindow::ParamPickerWindow(PickerKind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    // Enter in an editor ends the edit and presses no button.
    enterPressesNoButton(this);
    const bool tek = kind == PickerKind::Tek;
    setObjectName(tek ? QStringLiteral("FormVixKartReg") : QStringLiteral("FormVxKartReg"));
    setWindowTitle(tek ? QStringLiteral(u"Текущие параметры") : QStringLiteral(u"Уставки"));
    resize(900, 560);

    toolBar_ = new QToolBar(this);
    // "+" and "-" act on every row at once; "T" marks rows by the menu tree of the table chosen in
    // the combo.
    QAction* all = toolBar_->addAction(QStringLiteral("+"));
    all->setToolTip(tek ? QStringLiteral(u"Выделить все") : QStringLiteral(u"Записывать все"));
    all->setObjectName(QStringLiteral("SelectAll"));
    QAction* none = toolBar_->addAction(QStringLiteral("-"));
    none->setToolTip(tek ? QStringLiteral(u"Сбросить выделение") : QStringLiteral(u"Не записывать ничего"));
    none->setObjectName(QStringLiteral("ClearSelection"));
    QAction* tree = toolBar_->addAction(QStringLiteral("T"));
    tree->setToolTip(QStringLiteral(u"Выделить по дереву уставок"));
    tree->setObjectName(QStringLiteral("SelectByTree"));
    // Kept so layoutControls can hide the tree button and the table panel through their actions.
    treeButton_ = toolBar_->widgetForAction(tree);
    treeAction_ = tree;

    panel_ = new QWidget(toolBar_);
    auto* pl = new QHBoxLayout(panel_);
    pl->setContentsMargins(4, 0, 4, 0);
    // The setpoint picker's label would name the device after it; no device
    // name is kept in the project, so both show the same label.
    tablesLabel_ = new QLabel(QStringLiteral(u"Список таблиц карты регистров"), panel_);
    combo_ = new QComboBox(panel_);
    combo_->setEditable(false);  // pick-only
    combo_->setMinimumWidth(180);
    pl->addWidget(tablesLabel_);
    pl->addWidget(combo_);
    panelAction_ = toolBar_->addWidget(panel_);
    add_ = new QPushButton(QStringLiteral(u"Добавить"), toolBar_);
    if (tek) add_->setToolTip(QStringLiteral(u"Cохранить карту регистров в файл Excel"));  // Latin C, as it always read
    toolBar_->addWidget(add_);
    // Both lines whole at the opening size: sized to its text, not to a figure.
    auto* note = new QLabel(QStringLiteral(u"Выделение единичное - клик левой кнопкой мыши\n"
                                           u"или фрагмента - Shift + колесико мыши"),
                            toolBar_);
    note->setMinimumSize(note->sizeHint());
    toolBar_->addWidget(note);

    model_ = new PickerModel(this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    // The view selects nothing itself: marks and the cursor are shown only through background
    // colours.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The grid delivers key events, used for Shift, and the viewport delivers wheel events; both
    // go to eventFilter.
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(toolBar_);
    lay->addWidget(grid_, 1);

    timer_ = new QTimer(this);
    // Re-checks every second whether Add should be enabled.
    timer_->setInterval(1000);

    connect(all, &QAction::triggered, this, &ParamPickerWindow::selectAll);
    connect(none, &QAction::triggered, this, &ParamPickerWindow::clearSelection);
    connect(tree, &QAction::triggered, this, &ParamPickerWindow::selectByTree);
    connect(combo_, &QComboBox::activated, this, [this] { tableSelected(); });
    connect(add_, &QPushButton::clicked, this, &ParamPickerWindow::addClick);
    connect(timer_, &QTimer::timeout, this, &ParamPickerWindow::timerTick);
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) { clickRow(i.row() + 1); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur, const QModelIndex& prev) {
                // With no previous index, the row being left is the last known cursor row.
                const int left = prev.isValid() ? prev.row() + 1 : cursorRow_;
                cursorRow_ = cur.isValid() ? cur.row() + 1 : 1;
                // Holding Shift while the cursor moves toggles the row it leaves, never the row it
                // enters and never a row past the list. The repaint then moves the cursor colour.
                // Example: with Shift held, a wheel notch down from row 4 to row 5 toggles row 4.
                if (ShiftDown && left >= 1 && left <= int(RowList.size()) && left != cursorRow_)
                    ToggleSelection(kind_, RowList[std::size_t(left - 1)]);
                model_->repaint();
            });
    // RowList stays empty until prepare, so before the first show the model shows a single blank
    // row.
    RowList.clear();
}

ParamPickerWindow::~ParamPickerWindow() = default;

void ParamPickerWindow::fillTables() {
    combo_->clear();
    for (const TStr_tab& t : regMap().MassStrTab) combo_->addItem(t.NameTab);
    if (combo_->count() == 0) return;  // no tables: the combo shows nothing
    // An out-of-range IndexTab leaves no table chosen (index -1), which tableSelected ignores.
    combo_->setCurrentIndex(IndexTab >= 0 && IndexTab < combo_->count() ? IndexTab : -1);
}

void ParamPickerWindow::prepare() {
    if (ModeASU == 0) {
        fillTables();
        tableSelected();
        if (selectTabKart) selectTabKart(combo_->currentIndex());
    } else {
        combo_->clear();
    }
    BuildSpisParamR(LangIndex);
    const auto& list = pickerList(kind_);
    // RowList starts as the identity 0, 1, …, n-1, so grid row r shows list element r-1.
    RowList.resize(list.size());
    std::iota(RowList.begin(), RowList.end(), 0);
    // Each opening starts with Shift up and the cursor on row 1.
    ShiftDown = false;
    cursorRow_ = 1;
    model_->reset();
    grid_->setCurrentIndex(model_->index(0, 0));
    layoutControls();
    MarkPresent(kind_, combo_->currentIndex(), ModeASU);
    // Ticked at once so Add is in the right state before the timer's first second passes.
    timerTick();
    refreshGrid();
    timer_->start();
}

void ParamPickerWindow::layoutControls() {
    // A tool bar shows its widgets by their actions: hiding the widget alone
    // lasts only until the bar lays itself out again.
    treeAction_->setVisible(ModeASU == 0);
    panelAction_->setVisible(ModeASU == 0);
    // Add follows the tool bar's height, never going below 10 pixels.
    add_->setFixedHeight(std::max(10, toolBar_->height() - 4));
    const int gw = width() - 20;
    // The eight columns other than the name take nine units, because the address column gets two.
    // Example: at width 900, gw is 880 and u is 66. If no column needs more than its units, the
    // others take 594 and the name gets 880 - 594 - 35 = 251.
    const int u = (gw - 20) / 13;
    int others = 0;
    // By units, but never narrower than the head and the values shown; the
    // name takes what is left.
    for (int c = 0; c < 9; ++c) {
        if (c == 5) continue;
        const int w = std::max(c == 2 ? 2 * u : u, fittedColumnWidth(grid_, c, false));
        grid_->setColumnWidth(c, w);
        others += w;
    }
    // The name never gets less than one unit or its fitted width, even when the other columns
    // leave less.
    grid_->setColumnWidth(5, std::max({u, gw - others - 35, fittedColumnWidth(grid_, 5, false)}));
}

void ParamPickerWindow::tableSelected() {
    const int t = combo_->currentIndex();
    // An index of -1, with no tables, or a stale index does nothing.
    if (t < 0 || t >= int(regMap().MassStrTab.size())) return;
    if (selectTabKart) selectTabKart(t);
    MarkPresent(kind_, t, ModeASU);
    refreshGrid();
}

void ParamPickerWindow::selectAll() {
    SetAllSelected(kind_, true);
    refreshGrid();
}

void ParamPickerWindow::clearSelection() {
    SetAllSelected(kind_, false);
    refreshGrid();
}

void ParamPickerWindow::selectByTree() {
    // The last argument tells the tree marking whether this is the setpoint picker.
    SelectByMenuTree(kind_, combo_->currentText(), kind_ == PickerKind::Ust);
    refreshGrid();
}

// Add is enabled only while AnySelected finds a marked element; the timer repeats this check every
// second.
void ParamPickerWindow::timerTick() { add_->setEnabled(AnySelected(kind_)); }

void ParamPickerWindow::addClick() {
    ScaleProgressWindow progress(this);
    // Its steps let pending events run: modal, it keeps this window from being
    // closed (and the tables it fills from being freed) half way.
    progress.setWindowModality(Qt::ApplicationModal);
    if (ModeASU == 0) {
        const int t = combo_->currentIndex();
        // Mode 0 adds to table t, has the opener select that table, re-marks with mode 0 which
        // rows it now holds, then has the opener show the table.
        AddSelectedToTable(kind_, t, LangIndex, &progress);
        if (selectTabKart) selectTabKart(t);
        MarkPresent(kind_, t, 0);
        if (showTabKart) showTabKart(t);
    } else {
        // Other modes add to the default access list and let the opener refresh its grid. Each
        // opener callback is skipped when unset.
        AddSelectedToDefaultASU(kind_, &progress);
        if (refreshAccessList) refreshAccessList();
    }
    refreshGrid();
}

void ParamPickerWindow::moveCursor(int gridRow) {
    const int rows = model_->rowCount();
    // rowCount is at least 1, so the clamp range is never empty. The column stays where it was, or
    // becomes 0 when there is no current cell.
    gridRow = std::clamp(gridRow, 1, rows);
    grid_->setCurrentIndex(model_->index(gridRow - 1, std::max(0, grid_->currentIndex().column())));
}

void ParamPickerWindow::clickRow(int gridRow) {
    // A click on the blank row of an empty list, or past the list, marks nothing.
    if (gridRow < 1 || gridRow > int(RowList.size())) return;
    ToggleSelection(kind_, RowList[std::size_t(gridRow - 1)]);
    refreshGrid();
}

QString ParamPickerWindow::cellText(int gridRow, int column) const {
    // Row 0 is the head row; the model never asks for it, but callers of cellText can.
    if (gridRow == 0) return column >= 0 && column < 9 ? QString::fromUtf16(kHeads[column]) : QString();
    const auto& list = pickerList(kind_);
    if (gridRow < 1 || gridRow > int(RowList.size())) return QString();
    const std::size_t li = std::size_t(RowList[std::size_t(gridRow - 1)]);
    if (li >= list.size()) return QString();
    const TSpisParamR& r = list[li];
    switch (column) {
    case 0: return QString::number(gridRow);
    case 1: return r.NamePrm;
    case 2:
        // The address is shown as "$" plus four upper-case hex digits of its low 16 bits, then the
        // full decimal value. Example: AdrReg 4660 gives "$1234 (4660)".
        return QLatin1Char('$') + QStringLiteral("%1").arg(r.AdrReg & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper() +
               QStringLiteral(" (") + QString::number(r.AdrReg) + QLatin1Char(')');
    case 3: return QString::number(r.Gr);
    case 4: return QString::number(r.NGr);
    case 5: return r.TextPrm;
    case 6: return r.EdIzm;
    case 7: return QString::number(r.Stepen);
    // "Да" appears only for a marked element whose YesIs is not 1.
    case 8: return r.YesSel != 0 && r.YesIs != 1 ? QStringLiteral(u"Да") : QStringLiteral(u"Нет");
    default: return QString();
    }
}

QColor ParamPickerWindow::rowColor(int gridRow) const {
    const auto& list = pickerList(kind_);
    if (gridRow >= 1 && gridRow <= int(RowList.size())) {
        const std::size_t li = std::size_t(RowList[std::size_t(gridRow - 1)]);
        if (li < list.size()) {
            // YesSel 1 wins over YesIs 1, and either one hides the cursor colour on that row.
            if (list[li].YesSel == 1) return kSelected;
            if (list[li].YesIs == 1) return kPresent;
        }
    }
    if (gridRow == cursorRow_) return kCursor;
    // Rows with no mark that are off the cursor, including the blank row, use the palette's base
    // colour.
    return palette().color(QPalette::Base);
}

void ParamPickerWindow::refreshGrid() { model_->repaint(); }

void ParamPickerWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    // Only the setpoint picker repaints on WM_USER + 1; every other message, and the other picker,
    // is ignored.
    if (kind_ == PickerKind::Ust && msg == WM_USER + 1) refreshGrid();
}

void ParamPickerWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every show reruns prepare, rebuilding the combo, the list and RowList, and resetting the
    // cursor.
    prepare();
}

void ParamPickerWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Column widths are derived from the window width, so they are laid out again after every
    // resize.
    layoutControls();
}

bool ParamPickerWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == grid_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        // Shift is tracked from the grid's own key events; the event is not consumed and passes on
        // to the dialog.
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) ShiftDown = e->type() == QEvent::KeyPress;
    } else if (o == grid_->viewport() && e->type() == QEvent::Wheel) {
        // The wheel moves the cursor a row per notch, as the grid always did.
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint d = w->angleDelta();
        const int delta = d.y() != 0 ? d.y() : d.x();  // Shift turns the wheel sideways
        // A positive delta moves the cursor up one row, a negative one down, one row per event
        // whatever its size. Returning true keeps the view from scrolling on its own.
        if (delta != 0) moveCursor(cursorRow_ + (delta > 0 ? -1 : 1));
        return true;
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace movra
