/*
 * Shows two Base ID lists side by side and lets the user pair them: the netlist's list (Net side,
 * baseID().BaseIDNet) and the project type's work list (Base side, baseID().BaseIDWork). Each side
 * is a QTableView over a BaseIDGridModel that only counts rows; a BaseIDCellDelegate paints every
 * cell by asking the window for cellText and cellLook, so colours and text always come from the
 * current lists and from sync_'s comparison marks. The buttons hand their work to sync_, then
 * refreshGrids re-counts the rows and the command puts the selection and scroll position back. A
 * one-second timer polls sync_.tick() to enable buttons and fill the counters. showEvent snapshots
 * the work list, which closeEvent restores when the user declines to save; a static count of shown
 * windows backs openCount().
 */
#include "params/ui/base_id_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include "core/project_model.h"
#include "core/recovery_file.h"
#include "core/ui/failed_save.h"
#include "platform/dialogs.h"
#include "core/ui/open_cell_edits.h"
#include "params/base_id.h"
#include "params/ui/column_fit.h"

namespace movra {

namespace {

// Background of a compared cell whose row sync_ marked as paired; it is also the colour of the
// "Норма" counter panels.
const QColor kNorm(157, 255, 189);  // paired
// Background of a compared cell whose row has no mark, and of the "Отличие" counter panels.
const QColor kDiff(255, 255, 128);  // unpaired

// Height shared by the command buttons, walkers and counter panels; layoutControls reserves three
// of them under each grid.
constexpr int kButtonHeight = 25;
// Height of the filter strip along the window's foot; layoutControls gives the group boxes what
// remains above it, less 4 pixels.
constexpr int kFilterHeight = 64;

// Column heads for both grids, indexed by column 0..8; headerData and the head-height fitting in
// layoutControls read them.
const char16_t* const kBaseIdHeads[] = {u"№",     u"ID",    u"Назначение",           u"Min",
                                  u"Max",   u"Флаги", u"Маска (LedName 0..5)", u"Версия (Functional- (LedName (6-7))",
                                  u"Проект"};
// Relative column widths that sum to 21 of the 22 units layoutControls splits a grid's width into;
// each is raised to the fitted width when that is wider.
constexpr int kColumnUnits[] = {1, 2, 5, 2, 2, 2, 2, 2, 3};

// The Base side is the editable work list, not a separate base list; the models, cellText and the
// close snapshot all go through these two vectors.
const std::vector<TBaseIDParam>& listOf(BaseIDSide side) {
    return side == BaseIDSide::Net ? baseID().BaseIDNet : baseID().BaseIDWork;
}

// The criterion that colours a column; column 8 follows the version.
bool criterionOf(const BaseIDCriteria& c, int column) {
    // Column 0 (the row number) and any column past 8 have no criterion, so cellLook never colours
    // them.
    switch (column) {
        case 1: return c.id;
        case 2: return c.name;
        case 3: return c.min;
        case 4: return c.max;
        case 5: return c.flags;
        case 6: return c.mask;
        case 7:
        case 8: return c.version;
        default: return false;
    }
}

// Buttons take no focus, so a click leaves the keyboard focus and current row on the grid that the
// command reads.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A raised, centred label filled with its own colour and black text; timerTick later writes the
// counter text into it.
QLabel* makePanel(QWidget* parent, const char* name, const QString& caption, const QColor& colour) {
    auto* p = new QLabel(caption, parent);
    p->setObjectName(QLatin1String(name));
    p->setAlignment(Qt::AlignCenter);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::WindowText, Qt::black);
    p->setPalette(pal);
    return p;
}

// Only names and captions the box; build wires its click signal.
QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

}  // namespace

// A grid as a view over one Base ID list: row r shows entry r; a grid over
// an empty list keeps one empty row.
class BaseIDGridModel : public QAbstractTableModel {
public:
    // Holds no data: every cell is read from the list of its side through the window when the view
    // asks.
    BaseIDGridModel(BaseIDWindow* w, BaseIDSide side) : QAbstractTableModel(w), w_(w), side_(side) {}
    // Starts at one row, so even before syncRows the grid has a row for the current index to sit
    // on.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : shown_; }
    // Always nine columns, matching kBaseIdHeads and kColumnUnits; child indexes get none, so the
    // view stays flat.
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 9; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 9) {
            QString head = QString::fromUtf16(kBaseIdHeads[section]);
            // The Base grid's head of column 2 carries one trailing space more than the Net
            // grid's.
            if (section == 2 && side_ == BaseIDSide::Base) head += QLatin1Char(' ');
            return head;
        }
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& i, int role) const override {
        // Only display text is served; colours come from the delegate, which ignores the model's
        // other roles.
        if (!i.isValid() || role != Qt::DisplayRole) return {};
        return w_->cellText(side_, i.row(), i.column());
    }
    // The row count follows the list without resetting the view, so the
    // selection and the scroll position survive a command.
    void syncRows() {
        // An empty list still yields one row, so a grid never has zero rows and the clamps in
        // selectRows stay within 0..rows-1.
        const int rows = std::max(1, int(listOf(side_).size()));
        if (rows > shown_) {
            // Growing from 3 to 5 entries inserts rows 3 and 4; shrinking from 5 to 3 removes rows
            // 3 and 4 — only the difference changes, never a reset.
            beginInsertRows({}, shown_, rows - 1);
            shown_ = rows;
            endInsertRows();
        } else if (rows < shown_) {
            beginRemoveRows({}, rows, shown_ - 1);
            shown_ = rows;
            endRemoveRows();
        }
        // Every cell is reported changed, since a command may rewrite entries without changing the
        // count.
        Q_EMIT dataChanged(index(0, 0), index(shown_ - 1, 8));
    }

private:
    BaseIDWindow* w_;
    BaseIDSide side_;
    int shown_ = 1;
};

// Draws every cell itself: the comparison's colours, the selection only
// where the rules want it, the values 8 pixels from the left edge.
class BaseIDCellDelegate : public QStyledItemDelegate {
public:
    BaseIDCellDelegate(BaseIDWindow* w, BaseIDSide side) : QStyledItemDelegate(w), w_(w), side_(side) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // While the window is rebuilding rows or deleting an entry, cells are left unpainted
        // rather than drawn from a list in flux.
        if (w_->paintingSuspended()) return;
        const QRect r = option.rect;
        const QPalette& pal = option.palette;
        QColor bg = pal.color(QPalette::Base), fg = pal.color(QPalette::Text);
        // The number column is drawn in button colours, like a row head, and never takes
        // comparison or selection colours.
        if (index.column() == 0) {
            bg = pal.color(QPalette::Button);
            fg = pal.color(QPalette::ButtonText);
        } else {
            const BaseIDWindow::CellLook look = w_->cellLook(side_, index.row(), index.column());
            // A look flagged normal keeps the palette's base and text colours.
            if (!look.normal) {
                bg = look.background;
                fg = look.text;
            }
        }
        p->fillRect(r, bg);
        p->setPen(fg);
        const QString text = w_->cellText(side_, index.row(), index.column());
        // Clipped rather than elided: the leading digits of an ID stay readable.
        p->save();
        p->setClipRect(r);
        // The text starts 8 pixels in from the left and stays on one line; the clip rectangle cuts
        // off anything wider than the cell.
        p->drawText(r.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
    }

private:
    BaseIDWindow* w_;
    BaseIDSide side_;
};

// The widgets are built before the first resize, so the resizeEvent it raises can lay them out.
BaseIDWindow::BaseIDWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormBaseID"));
    setWindowTitle(QStringLiteral(u"Синхронизация  Base ID"));
    build();
    resize(1100, 620);
}

namespace {
// The windows shown and not yet closed.
int& shownWindows() {
    // Shared by all Base ID windows; showEvent counts a window once, and closeEvent or the
    // destructor uncounts it once through counted_.
    static int n = 0;
    return n;
}
}  // namespace

BaseIDWindow::~BaseIDWindow() {
    // Covers a window destroyed without passing closeEvent's end, which would otherwise leave
    // openCount too high.
    if (counted_) --shownWindows();
}

// registerBaseIDWindow relies on this count: with a window open, the shell's save offer and the
// project type change defer to it.
int BaseIDWindow::openCount() { return shownWindows(); }

// Creates both group boxes with their grid, command buttons, counter panels and walkers, then the
// filter strip, then connects everything; geometry is left to layoutControls.
void BaseIDWindow::build() {
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    netBox_ = new QGroupBox(panel_);
    netBox_->setObjectName(QStringLiteral("TntGrBoxNet"));
    baseBox_ = new QGroupBox(panel_);
    baseBox_->setObjectName(QStringLiteral("TntGrBoxBaseID"));

    // Both grids share the window as event filter on their viewports, so a click anywhere in
    // either grid can end a whole-grid selection.
    const auto makeGrid = [this](QGroupBox* box, BaseIDSide side, const char* name, BaseIDGridModel*& model) {
        auto* g = new QTableView(box);
        g->setObjectName(QLatin1String(name));
        model = new BaseIDGridModel(this, side);
        g->setModel(model);
        g->setItemDelegate(new BaseIDCellDelegate(this, side));
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Contiguous row selection means selection() usually sees one range; sync_ commands take
        // it as a first..last span.
        g->setSelectionMode(QAbstractItemView::ContiguousSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        // Row height is the font height plus 6 pixels; layoutControls uses the same value as the
        // minimum head height.
        g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
        // The layout sets the widths on every resize; the user may widen a column in between.
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        g->horizontalHeader()->setHighlightSections(false);
        g->setWordWrap(false);
        g->viewport()->installEventFilter(this);
        return g;
    };
    netGrid_ = makeGrid(netBox_, BaseIDSide::Net, "TntStrGridNet", netModel_);
    baseGrid_ = makeGrid(baseBox_, BaseIDSide::Base, "TntStringGridBaseID", baseModel_);

    generate_ = makeButton(netBox_, "TntButton1", QStringLiteral(u"Сформировать Base ID"));
    generate_->setToolTip(QStringLiteral(u"Формирование  Base ID"));
    netSelectAll_ = makeButton(netBox_, "TntButton6", QStringLiteral(u"Выделить  все"));
    netReset_ = makeButton(netBox_, "TntButton8", QStringLiteral(u"Сброс ID"));
    moveData_ = makeButton(netBox_, "TntButton9", QStringLiteral(u"  Dann... >> "));
    // The order of netButtons_ and baseButtons_ is the left-to-right order layoutControls places
    // them in.
    netButtons_ = {generate_, netSelectAll_, netReset_, moveData_};
    moveIDs_ = makeButton(baseBox_, "TntButton5", QStringLiteral(u"  << ID "));
    baseSelectAll_ = makeButton(baseBox_, "TntButton7", QStringLiteral(u"Выделить  все"));
    baseReset_ = makeButton(baseBox_, "TntButton2", QStringLiteral(u"Сброс ID"));
    add_ = makeButton(baseBox_, "TntButton3", QStringLiteral(u"+ ID"));
    delete_ = makeButton(baseBox_, "TntButton4", QStringLiteral(u"- ID"));
    baseButtons_ = {moveIDs_, baseSelectAll_, baseReset_, add_, delete_};

    const QString up = QStringLiteral("<<"), down = QStringLiteral("  >>");
    netPanels_ = {makePanel(netBox_, "Panel1", QStringLiteral(u"Норма"), kNorm),
                  makePanel(netBox_, "Panel2", QStringLiteral(u"Отличие"), kDiff)};
    basePanels_ = {makePanel(baseBox_, "Panel3", QStringLiteral(u"Норма"), kNorm),
                   makePanel(baseBox_, "Panel4", QStringLiteral(u"Отличие"), kDiff)};
    // Walker order matters to the click wiring below: index 0 and 1 walk paired rows, 2 and 3
    // unpaired ones; even indexes walk up, odd ones down.
    netWalk_ = {makeButton(netBox_, "TntButtNormTop", up), makeButton(netBox_, "TntButtNormBoot", down),
                makeButton(netBox_, "TntButtErrTop", up), makeButton(netBox_, "TntButtErrBoot", down)};
    baseWalk_ = {makeButton(baseBox_, "TntButtNormTop1", up), makeButton(baseBox_, "TntButtNormBoot1", down),
                 makeButton(baseBox_, "TntButtErrTop1", up), makeButton(baseBox_, "TntButtErrBoot1", down)};

    filterBox_ = new QGroupBox(this);
    filterBox_->setObjectName(QStringLiteral("GroupBoxFiltr"));
    auto* fl = new QHBoxLayout(filterBox_);
    compareBox_ = makeCheck(filterBox_, "ChBoxSrv", QStringLiteral(u"Сравнение NET с Base ID"));
    fl->addWidget(compareBox_);
    // Same order as the flags in criterionClicked, so criteria_[i] sets the i-th criterion of
    // BaseIDCriteria.
    const std::array<std::pair<const char*, const char16_t*>, 7> criteria = {{{"ChBoxID", u"+ID"},
                                                                               {"ChBoxName", u"Наименование"},
                                                                               {"ChBoxMin", u"Min"},
                                                                               {"ChBoxMax", u"Max"},
                                                                               {"ChBoxFlag", u"Флаги"},
                                                                               {"ChBoxMask", u"Маска"},
                                                                               {"ChBoxVers", u"Версия"}}};
    for (std::size_t i = 0; i < criteria.size(); ++i) {
        criteria_[i] = makeCheck(filterBox_, criteria[i].first, QString::fromUtf16(criteria[i].second));
        fl->addWidget(criteria_[i]);
        connect(criteria_[i], &QCheckBox::clicked, this, [this] { criterionClicked(); });
    }
    allFilters_ = makeCheck(filterBox_, "ChkBoxAllFiltr", QStringLiteral(u"Все фильтры"));
    fl->addWidget(allFilters_);
    fl->addStretch(1);
    typeDigits_ = makeCheck(filterBox_, "CheBoxNotType", QStringLiteral(u"Тип проекта (код)"));
    decimalIDs_ = makeCheck(filterBox_, "ChBoxCC", QStringLiteral(u"ID 10c-c"));
    fl->addWidget(typeDigits_);
    fl->addWidget(decimalIDs_);
    // The criterion boxes and "Все фильтры" show only while comparison is on; filterClicked
    // toggles them.
    for (QCheckBox* c : criteria_) c->setVisible(false);
    allFilters_->setVisible(false);

    connect(compareBox_, &QCheckBox::clicked, this, [this] { filterClicked(); });
    connect(allFilters_, &QCheckBox::clicked, this, [this] { allFiltersClicked(); });
    // These two boxes change how IDs and the project type are written in the cells; each click
    // reruns the comparison and repaints.
    for (QCheckBox* c : {typeDigits_, decimalIDs_})
        connect(c, &QCheckBox::clicked, this, [this] {
            compare();
            repaintGrids();
        });

    connect(generate_, &QPushButton::clicked, this, &BaseIDWindow::generateClick);
    connect(netSelectAll_, &QPushButton::clicked, this, [this] { selectAllClick(BaseIDSide::Net); });
    connect(netReset_, &QPushButton::clicked, this, &BaseIDWindow::resetNetClick);
    connect(moveData_, &QPushButton::clicked, this, &BaseIDWindow::moveDataClick);
    connect(moveIDs_, &QPushButton::clicked, this, &BaseIDWindow::moveIDsClick);
    connect(baseSelectAll_, &QPushButton::clicked, this, [this] { selectAllClick(BaseIDSide::Base); });
    connect(baseReset_, &QPushButton::clicked, this, &BaseIDWindow::resetBaseClick);
    connect(add_, &QPushButton::clicked, this, &BaseIDWindow::addClick);
    connect(delete_, &QPushButton::clicked, this, &BaseIDWindow::deleteClick);
    for (BaseIDSide side : {BaseIDSide::Net, BaseIDSide::Base}) {
        const auto& walk = side == BaseIDSide::Net ? netWalk_ : baseWalk_;
        // For walker k: k = 0 walks paired rows up, 1 paired down, 2 unpaired up, 3 unpaired down.
        for (int k = 0; k < 4; ++k)
            connect(walk[std::size_t(k)], &QPushButton::clicked, this,
                    [this, side, k] { walkClick(side, k < 2, k % 2 == 0); });
    }

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &BaseIDWindow::timerTick);
    // One immediate tick sets the buttons' enabled state and the counters before the timer's first
    // second passes.
    timerTick();
}

// ---------------------------------------------------------------------------
// Cells

QString BaseIDWindow::cellText(BaseIDSide side, int row, int column) const {
    // Rows past the list's end are the single empty row a grid keeps over an empty list; they show
    // no text.
    const auto& list = listOf(side);
    if (row < 0 || std::size_t(row) >= list.size()) return QString();
    // The number column shows the zero-based index, so the first entry reads 0.
    if (column == 0) return QString::number(row);
    return BaseIDCellText(list[std::size_t(row)], column, decimalIDs_->isChecked(), typeDigits_->isChecked());
}

BaseIDWindow::CellLook BaseIDWindow::cellLook(BaseIDSide side, int row, int column) const {
    // Marks are per row: a nonzero mark means sync_ found the row paired, zero means unpaired.
    const std::vector<char>& marks = side == BaseIDSide::Net ? sync_.netMarks() : sync_.baseMarks();
    QTableView* g = grid(side);
    const bool selected = g->selectionModel() && g->selectionModel()->isRowSelected(row, {});
    const QColor highlight = g->palette().color(QPalette::Highlight);
    // A cell is coloured by comparison only when comparison is on, its column's criterion is
    // checked, the row has a mark and the grid is not wholly selected.
    const bool compared = sync_.filters.compare && criterionOf(sync_.filters.criteria, column) && row >= 0 &&
                          std::size_t(row) < marks.size() && !wholeSelection_;
    if (compared) {
        // A selected compared row shows the palette highlight with white text instead of its green
        // or yellow.
        if (selected) return {highlight, Qt::white, false};
        return {marks[std::size_t(row)] ? kNorm : kDiff, Qt::black, false};
    }
    // During a whole-grid selection neither comparison colours nor the highlight apply, so the
    // selected grid paints in plain colours.
    if (selected && !wholeSelection_) return {highlight, Qt::white, false};
    return {};
}

// ---------------------------------------------------------------------------
// Life cycle

void BaseIDWindow::afterCreate() {
    // The first activation reloads the netlist's list before the window is used.
    FormActivate();
    // Every later activation in the main window refreshes the netlist's list.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
            // Reloads only on the change into the active state, not on every state change while
            // already active.
            if ((now & Qt::WindowActive) && !(was & Qt::WindowActive)) FormActivate();
        });
}

void BaseIDWindow::FormActivate() {
    // The Net list is rebuilt from the current parameters, so edits made in other windows show up
    // on return.
    BaseIDSync::refreshNetFromParams();
    repaintGrids();
}

void BaseIDWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!counted_) {
        ++shownWindows();
        // The snapshot is taken only on the first show; closeEvent puts it back when the user
        // declines to save, so later shows must not overwrite it.
        workAtOpen_ = baseID().BaseIDWork;
        unsavedAtOpen_ = baseID().WorkUnsaved;
    }
    counted_ = true;
    // Painting stays off until the comparison, layout and row counts are settled, then one repaint
    // draws the result.
    suspended_ = true;
    wholeSelection_ = false;
    settingFilters_ = false;
    netBox_->setTitle(QStringLiteral(u"Система параметров проекта"));
    // An empty base because its file is damaged says so, rather than look empty.
    const QString notLoadedWhy = BaseIDFileNotLoaded(model().ProjectNastr.IndexProj);
    baseBox_->setTitle(QStringLiteral(u"База ID параметров ") + ProjectTypeName(model().ProjectNastr.IndexProj) +
                       (notLoadedWhy.isEmpty() ? QString() : QStringLiteral(u" — не загружена: файл поврежден")));
    baseBox_->setToolTip(notLoadedWhy);
    compare();
    layoutControls();
    // Rows are synced after compare so the delegate finds marks for every row it paints.
    netModel_->syncRows();
    baseModel_->syncRows();
    timer_->start();
    suspended_ = false;
    repaintGrids();
}

void BaseIDWindow::takeRecoveredList(std::vector<TBaseIDParam> list) {
    // The recovered list replaces the work list outright and is recorded as changed, so closing
    // asks to save it.
    baseID().BaseIDWork = std::move(list);
    NoteBaseIDWorkChanged();
    // Painting is held off while the comparison and row counts follow the new list, as in
    // showEvent.
    suspended_ = true;
    compare();
    netModel_->syncRows();
    baseModel_->syncRows();
    suspended_ = false;
    repaintGrids();
}

void BaseIDWindow::closeEvent(QCloseEvent* e) {
    // Keeping the window also restarts the timer, which was stopped at the start of the close.
    const auto keep = [&] {
        e->ignore();
        timer_->start();
    };
    timer_->stop();
    // A cell edit still open that cannot be committed keeps the window open.
    if (!commitOpenEdits(this)) return keep();
    const int type = model().ProjectNastr.IndexProj;
    // Every way out (×, the build, another project, the exit) asks the exit's
    // question about an edited list; "Отмена" there, or to a question the
    // save asks itself (a file another program changed, a damaged file, an
    // empty list), keeps the window and the list. Under a stop signal the
    // list goes into a recovery file and the user's file is left alone.
    if (baseID().WorkUnsaved && model().ProjectNastr.YesBaseID && !BaseIDFilePath(type).isEmpty()) {
        const int answer = AskToSaveBaseID(type);
        if (answer == id::Cancel) return keep();
        if (answer == id::Yes) {
            QString why;
            switch (SaveBaseIDFile(type, &why)) {
                // The save's own question was answered with "Отмена", so the window and list stay.
                case BaseIDSave::Declined: return keep();
                case BaseIDSave::Failed:
                    // A failed write keeps the window and the list unless the
                    // user lets them go (the exit then asks again).
                    if (!closeWithoutSaving(QStringLiteral(u"Список базы ID параметров"), BaseIDFilePath(type), why,
                                            {QStringLiteral("baseid"), QStringLiteral(".bin"),
                                             recoveryKindText(QStringLiteral("baseid")),
                                             [type](const QString& path) { return WriteBaseIDWorkTo(type, path); }}))
                        return keep();
                    // The user let the unsaved list go; the close proceeds with the edited list
                    // left in memory.
                    break;
                default: break;
            }
        } else {
            // Any answer other than Yes or Cancel drops the edits: the work list and its unsaved
            // flag return to their state at the first show.
            baseID().BaseIDWork = workAtOpen_;
            baseID().WorkUnsaved = unsavedAtOpen_;
        }
    }
    // Uncounted here so openCount drops as soon as the close is accepted; counted_ stops the
    // destructor from uncounting twice.
    if (counted_) --shownWindows();
    counted_ = false;
    QWidget::closeEvent(e);
}

void BaseIDWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Geometry is computed by hand, so every resize re-places the boxes, grids and buttons.
    layoutControls();
}

bool BaseIDWindow::eventFilter(QObject* o, QEvent* e) {
    // Only presses on either grid's viewport while a whole-grid selection is shown matter; the
    // event is always passed on.
    if (e->type() == QEvent::MouseButtonPress && wholeSelection_ &&
        (o == netGrid_->viewport() || o == baseGrid_->viewport())) {
        // The click drops the whole-grid selection; the grid then selects
        // the clicked row as usual.
        wholeSelection_ = false;
        // Deferred to after the grid has handled the press and changed its selection, so the
        // repaint shows the new state.
        QTimer::singleShot(0, this, [this] { repaintGrids(); });
    }
    return QWidget::eventFilter(o, e);
}

// Splits the window into two equal halves above a filter strip. For a 1100 by 620 window: top =
// 620 - 64 - 4 = 552, each box is 550 wide, and the filter strip sits at y 554 with height 64.
void BaseIDWindow::layoutControls() {
    const int w = width(), h = height();
    const int top = std::max(0, h - kFilterHeight - 4);
    panel_->setGeometry(0, 0, w, top);
    const int half = w / 2;
    netBox_->setGeometry(0, 0, half, top);
    baseBox_->setGeometry(half, 0, half, top);
    filterBox_->setGeometry(2, top + 2, std::max(0, w - 4), kFilterHeight);

    // Wide when the window spans at least three quarters of its screen's width; wide windows
    // centre the heads, others align them left.
    const bool wide = screen() && w >= screen()->geometry().width() * 3 / 4;
    for (QGroupBox* box : {netBox_, baseBox_}) {
        const bool net = box == netBox_;
        QTableView* g = net ? netGrid_ : baseGrid_;
        const int bw = box->width(), bh = box->height();
        const int gridTop = 20;
        // Space under the grid holds three button heights and 30 more pixels; a 552-pixel box
        // gives 552 - 20 - 75 - 30 = 427, never below 40.
        const int gridHeight = std::max(40, bh - gridTop - 3 * kButtonHeight - 30);
        g->setGeometry(8, gridTop, std::max(40, bw - 16), gridHeight);
        // With a 550-wide box the grid is 534 wide, so a unit is 24 pixels and the ID column gets
        // 48 unless its fitted width is larger.
        const int u = g->width() / 22;
        QHeaderView* head = g->horizontalHeader();
        // By units, but never narrower than the longest word of the head and
        // the values shown (IDs, flags and masks are 8 hexadecimal digits).
        for (int c = 0; c < 9; ++c) head->resizeSection(c, std::max(kColumnUnits[c] * u, fittedColumnWidth(g, c, true)));
        // Heads wrap inside their cells; the head row grows to the tallest.
        head->setDefaultAlignment(Qt::Alignment(wide ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter |
                                  Qt::Alignment(Qt::TextWordWrap));
        // The head starts at one row's height; each head text is wrapped in its column width less
        // 6 and the tallest, plus 9, sets the head's height.
        int needed = g->fontMetrics().height() + 6;
        for (int c = 0; c < 9; ++c) {
            const QString text = g->model()->headerData(c, Qt::Horizontal).toString();
            const QRect r = g->fontMetrics().boundingRect(QRect(0, 0, std::max(1, head->sectionSize(c) - 6), 1000),
                                                          Qt::TextWordWrap, text);
            needed = std::max(needed, r.height() + 3 + 6);
        }
        head->setFixedHeight(needed);

        // The command buttons 8 pixels under the grid, the counters and the
        // walkers at the foot of the box.
        const auto& buttons = net ? netButtons_ : baseButtons_;
        // Command buttons run left to right from x 8, each at least 60 wide, 6 pixels apart.
        int x = 8;
        const int row = gridTop + gridHeight + 8;
        for (QPushButton* b : buttons) {
            const int bwid = std::max(b->sizeHint().width(), 60);
            b->setGeometry(x, row, bwid, kButtonHeight);
            x += bwid + 6;
        }
        const auto& panels = net ? netPanels_ : basePanels_;
        const auto& walk = net ? netWalk_ : baseWalk_;
        const int foot = bh - kButtonHeight - 8;
        // Two counter panels share what four 70-wide walkers and five 6-pixel gaps leave; a
        // 550-wide box gives (550 - 16 - 280 - 30) / 2 = 112, never below 80.
        const int pw = std::max(80, (bw - 16 - 4 * 70 - 5 * 6) / 2);
        x = 8;
        const auto place = [&](QWidget* c, int width) {
            c->setGeometry(x, foot, width, kButtonHeight);
            x += width + 6;
        };
        // Foot order: paired counter with its two walkers, then unpaired counter with its two
        // walkers.
        place(panels[0], pw);
        place(walk[0], 70);
        place(walk[1], 70);
        place(panels[1], pw);
        place(walk[2], 70);
        place(walk[3], 70);
    }
}

// ---------------------------------------------------------------------------
// Comparison and repaint

void BaseIDWindow::compare() {
    // The comparison can take a while, so a wait cursor covers it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sync_.compare();
    QApplication::restoreOverrideCursor();
}

// Only the viewports are updated; the delegate re-reads lists and marks at paint time.
void BaseIDWindow::repaintGrids() {
    netGrid_->viewport()->update();
    baseGrid_->viewport()->update();
}

// The common step after every command: layout, row counts, then repaint.
void BaseIDWindow::refreshGrids() {
    layoutControls();
    netModel_->syncRows();
    baseModel_->syncRows();
    repaintGrids();
}

// Turning comparison on recomputes the marks first; turning it off skips that, since cellLook
// ignores marks with comparison off.
void BaseIDWindow::filterClicked() {
    sync_.filters.compare = compareBox_->isChecked();
    if (sync_.filters.compare) compare();
    for (QCheckBox* c : criteria_) c->setVisible(sync_.filters.compare);
    allFilters_->setVisible(sync_.filters.compare);
    // Ticks at once so buttons and counters follow the switch without waiting for the timer.
    timerTick();
    repaintGrids();
}

void BaseIDWindow::criterionClicked() {
    // Ignored while allFiltersClicked sets every box at once.
    if (settingFilters_) return;
    BaseIDCriteria& c = sync_.filters.criteria;
    bool* flags[] = {&c.id, &c.name, &c.min, &c.max, &c.flags, &c.mask, &c.version};
    for (std::size_t i = 0; i < criteria_.size(); ++i) *flags[i] = criteria_[i]->isChecked();
    compare();
    // "Все фильтры" is checked when every criterion is on and cleared when none is; in between it
    // keeps its state.
    if (sync_.filters.allCriteria()) allFilters_->setChecked(true);
    if (!sync_.filters.anyCriterion()) allFilters_->setChecked(false);
    repaintGrids();
}

void BaseIDWindow::allFiltersClicked() {
    // Guards criterionClicked while the boxes are set, then the criteria are set together and one
    // comparison runs.
    settingFilters_ = true;
    const bool on = allFilters_->isChecked();
    for (QCheckBox* c : criteria_) c->setChecked(on);
    sync_.filters.setAll(on);
    settingFilters_ = false;
    compare();
    repaintGrids();
}

// ---------------------------------------------------------------------------
// Selections

BaseIDRange BaseIDWindow::selection(BaseIDSide side) const {
    QTableView* g = grid(side);
    int first = -1, last = -1;
    // The span runs from the smallest top to the largest bottom of all selected ranges.
    for (const QItemSelectionRange& r : g->selectionModel()->selection()) {
        first = first < 0 ? r.top() : std::min(first, r.top());
        last = std::max(last, r.bottom());
    }
    if (first < 0) {
        // A grid always has a current row; with nothing selected it is the selection.
        const int cur = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
        return BaseIDRange::single(cur);
    }
    return {first, last};
}

int BaseIDWindow::currentRow(BaseIDSide side) const {
    const QModelIndex i = grid(side)->currentIndex();
    return i.isValid() ? i.row() : 0;
}

int BaseIDWindow::topRow(BaseIDSide side) const { return std::max(0, grid(side)->rowAt(0)); }

void BaseIDWindow::selectRows(BaseIDSide side, int first, int last, int current) {
    QTableView* g = grid(side);
    QAbstractItemModel* m = g->model();
    // The model always has at least one row, so rows - 1 is a valid index for the clamps.
    const int rows = m->rowCount();
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, first, rows - 1);
    current = std::clamp(current, 0, rows - 1);
    // The current index is set without touching the selection, on column 1 rather than the number
    // column.
    g->selectionModel()->setCurrentIndex(m->index(current, 1), QItemSelectionModel::NoUpdate);
    g->selectionModel()->select(QItemSelection(m->index(first, 0), m->index(last, 8)),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Puts a grid back after a command: only the current row selected, the old top row at the top, and
// the current row scrolled into view if it lies outside.
void BaseIDWindow::restoreView(BaseIDSide side, int top, int current) {
    QTableView* g = grid(side);
    const int rows = g->model()->rowCount();
    current = std::clamp(current, 0, rows - 1);
    selectRows(side, current, current, current);
    g->scrollToBottom();
    g->scrollTo(g->model()->index(std::clamp(top, 0, rows - 1), 0), QAbstractItemView::PositionAtTop);
    g->scrollTo(g->model()->index(current, 0));
}

// ---------------------------------------------------------------------------
// Commands

void BaseIDWindow::generateClick() {
    sync_.generate();
    refreshGrids();
}

void BaseIDWindow::moveIDsClick() {
    // Top and current rows are read before the command, since the refresh afterwards may move
    // them.
    const int netTop = topRow(BaseIDSide::Net), baseTop = topRow(BaseIDSide::Base);
    const int netCur = currentRow(BaseIDSide::Net), baseCur = currentRow(BaseIDSide::Base);
    // A refused move changes nothing, so the grids are left untouched.
    if (!sync_.moveIDs(selection(BaseIDSide::Base), selection(BaseIDSide::Net))) return;
    refreshGrids();
    restoreView(BaseIDSide::Net, netTop, netCur);
    restoreView(BaseIDSide::Base, baseTop, baseCur);
}

void BaseIDWindow::moveDataClick() {
    const int netTop = topRow(BaseIDSide::Net), baseTop = topRow(BaseIDSide::Base);
    const int netCur = currentRow(BaseIDSide::Net), baseCur = currentRow(BaseIDSide::Base);
    if (!sync_.moveData(selection(BaseIDSide::Net), selection(BaseIDSide::Base))) return;
    refreshGrids();
    restoreView(BaseIDSide::Net, netTop, netCur);
    restoreView(BaseIDSide::Base, baseTop, baseCur);
}

void BaseIDWindow::resetNetClick() {
    const BaseIDRange sel = selection(BaseIDSide::Net);
    const int top = topRow(BaseIDSide::Net);
    // Reset changes IDs only, so the Net grid's rows keep their places after the refresh.
    sync_.resetNetIDs(sel);
    refreshGrids();
    // The last row of a single selection, else the row before the last.
    restoreView(BaseIDSide::Net, top, sel.length() <= 1 ? sel.last : sel.last - 1);
}

void BaseIDWindow::resetBaseClick() {
    const BaseIDRange sel = selection(BaseIDSide::Base);
    const int top = topRow(BaseIDSide::Base), cur = currentRow(BaseIDSide::Base);
    sync_.resetBaseIDs(sel);
    refreshGrids();
    restoreView(BaseIDSide::Base, top, cur);
}

void BaseIDWindow::addClick() {
    // addEntry returns the new entry's row, which becomes the selected, current and visible row.
    const int added = sync_.addEntry();
    refreshGrids();
    selectRows(BaseIDSide::Base, added, added, added);
    baseGrid_->scrollTo(baseModel_->index(added, 0));
}

void BaseIDWindow::deleteClick() {
    // Painting is held off while deleteEntry changes the work list, so no cell reads it
    // mid-change.
    suspended_ = true;
    const int cur = currentRow(BaseIDSide::Base);
    const bool deleted = sync_.deleteEntry(cur);
    suspended_ = false;
    if (!deleted) {
        repaintGrids();
        return;
    }
    refreshGrids();
    // The current row stays where it was, or moves to the new last entry: deleting row 4 of five
    // entries leaves row 3 selected.
    const int last = std::max(0, int(baseID().BaseIDWork.size()) - 1);
    const int keep = std::min(cur, last);
    selectRows(BaseIDSide::Base, keep, keep, keep);
}

void BaseIDWindow::selectAllClick(BaseIDSide side) {
    // The flag drops highlight and comparison colours in cellLook until a click in a grid clears
    // it.
    wholeSelection_ = true;
    QTableView* g = grid(side);
    const int rows = g->model()->rowCount();
    // Every row is selected across columns 1 to 8; Rows widens it to whole rows.
    g->selectionModel()->select(QItemSelection(g->model()->index(0, 1), g->model()->index(rows - 1, 8)),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    repaintGrids();
}

// Only the paired walkers show a row, and they show it one-based: row 0 reads "1  <<".
void BaseIDWindow::setWalkCaptions(BaseIDSide side, int row) {
    const auto& walk = side == BaseIDSide::Net ? netWalk_ : baseWalk_;
    walk[0]->setText(QString::number(row + 1) + QStringLiteral("  <<"));
    walk[1]->setText(QString::number(row + 1) + QStringLiteral("  >>"));
}

void BaseIDWindow::walkClick(BaseIDSide side, bool paired, bool up) {
    // sync_.walk searches from the current row; a negative result means nothing was found and
    // nothing moves.
    const int found = sync_.walk(side, paired, currentRow(side), up);
    const auto moveTo = [this](BaseIDSide s, int row, bool captions) {
        QTableView* g = grid(s);
        selectRows(s, row, row, row);
        g->scrollTo(g->model()->index(row, 1));
        // Row numbers go on this grid's walkers only for a paired walk; the partner grid always
        // gets them.
        if (captions) setWalkCaptions(s, row);
        g->setFocus();
    };
    if (found >= 0) {
        moveTo(side, found, paired);
        if (paired) {
            // The paired walkers bring the partner into view on the other grid.
            const BaseIDSide other = side == BaseIDSide::Net ? BaseIDSide::Base : BaseIDSide::Net;
            const int partner = sync_.partner(side, found);
            if (partner >= 0) moveTo(other, partner, true);
        }
    }
    repaintGrids();
}

// Runs every second and on demand; it only copies sync_.tick()'s view into the widgets.
void BaseIDWindow::timerTick() {
    const BaseIDTimerView v = sync_.tick();
    generate_->setEnabled(v.generate);
    moveIDs_->setEnabled(v.moveIDs);
    moveData_->setEnabled(v.moveData);
    netSelectAll_->setEnabled(v.netSelectAll);
    netReset_->setEnabled(v.netReset);
    baseSelectAll_->setEnabled(v.baseSelectAll);
    baseReset_->setEnabled(v.baseReset);
    delete_->setEnabled(v.baseDelete);
    add_->setEnabled(v.add);
    // Each pair of walkers shares one enabled state: up and down are enabled together.
    netWalk_[0]->setEnabled(v.netPairedWalk);
    netWalk_[1]->setEnabled(v.netPairedWalk);
    netWalk_[2]->setEnabled(v.netUnpairedWalk);
    netWalk_[3]->setEnabled(v.netUnpairedWalk);
    baseWalk_[0]->setEnabled(v.basePairedWalk);
    baseWalk_[1]->setEnabled(v.basePairedWalk);
    baseWalk_[2]->setEnabled(v.baseUnpairedWalk);
    baseWalk_[3]->setEnabled(v.baseUnpairedWalk);
    netPanels_[0]->setText(v.netNorm);
    netPanels_[1]->setText(v.netDiff);
    basePanels_[0]->setText(v.baseNorm);
    basePanels_[1]->setText(v.baseDiff);
    for (QWidget* c : {static_cast<QWidget*>(netPanels_[0]), static_cast<QWidget*>(netPanels_[1]),
                       static_cast<QWidget*>(basePanels_[0]), static_cast<QWidget*>(basePanels_[1])})
        c->setVisible(v.countersShown);
    for (QPushButton* b : netWalk_) b->setVisible(v.countersShown);
    for (QPushButton* b : baseWalk_) b->setVisible(v.countersShown);
}

}  // namespace movra
