/*
 * Builds the event page of the console-data editor. It shows two table views over
 * ConsoleGridTableModel adapters of the page model's trend and parameter grids, radio groups for
 * filter kind and decoding kind, read-only fields for the selected event, editors for the selected
 * parameter, and a search panel. Handlers pass model actions through run; sync copies the model
 * into the widgets with syncing_ set, and the handlers return early while it is set, so these
 * programmatic changes do not come back as user actions. The file also builds the
 * additional-parameter search in the editor's "Panel25" and chains the event page's refill onto
 * the window hooks.
 */
#include "console/ui/console_event_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "console/console_events.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_filter_page.h"
#include "console/ui/console_widgets.h"
#include "core/console_tables.h"
#include "core/project_model.h"

namespace movra {

// ---------------------------------------------------------------------------
// Grid model

ConsoleGridTableModel::ConsoleGridTableModel(const ConsoleGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    // Loads the row and column counts unless the stored revision already matches the grid's
    // revision.
    refresh();
}

// The table is flat: only the invalid root index has rows or columns.
int ConsoleGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int ConsoleGridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// View rows skip the grid's fixed header rows. With one fixed row, view row 2 reads grid row 3.
QVariant ConsoleGridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return grid_.cell(index.row() + grid_.fixedRows(), index.column());
}

// When the grid has fixed rows, the horizontal header text comes from grid row 0; otherwise there
// is no header text.
QVariant ConsoleGridTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || o != Qt::Horizontal || grid_.fixedRows() == 0) return {};
    return grid_.cell(0, section);
}

// Nothing is done unless the grid's revision changed. A change of shape resets the whole model;
// with the same shape, every cell and the header are reported as changed instead.
void ConsoleGridTableModel::refresh() {
    if (grid_.revision() == revision_) return;
    revision_ = grid_.revision();
    if (grid_.dataRows() != rows_ || grid_.colCount() != cols_) {
        beginResetModel();
        rows_ = grid_.dataRows();
        cols_ = grid_.colCount();
        endResetModel();
        return;
    }
    // An empty table has no valid corner indexes, so the change signal is skipped.
    if (rows_ > 0 && cols_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
}

namespace {

// Unpacks a 0xRRGGBB value; for example 0xFF8000 gives red 255, green 128, blue 0.
QColor rgb(std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Event rows in the colour of their decoding kind, the selected row yellow,
// the text 1 pixel right of and 3 pixels below the cell's corner.
class TrendDelegate : public QStyledItemDelegate {
public:
    TrendDelegate(const ConsoleGridModel& grid, const ConsoleFillingFlags& locks, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid), locks_(locks) {}
    // While the grids lock is held, the default painting is used and the row colours are not
    // looked up.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (locks_.grids) return QStyledItemDelegate::paint(p, option, index);
        // The same fixed-row offset as in the table model, so the fill is looked up for the grid
        // row the cell shows.
        const int row = index.row() + grid_.fixedRows();
        const bool selected = option.state & QStyle::State_Selected;
        const std::uint32_t fill = TrendRowFill(grid_, row, selected);
        // A row with no legend colour keeps the palette's base background.
        p->fillRect(option.rect, fill == kNoLegend ? option.palette.base() : QBrush(rgb(fill)));
        p->setPen(option.palette.color(QPalette::WindowText));
        // The text is read directly from the grid, not through the model's data().
        p->drawText(option.rect.adjusted(1, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    grid_.cell(row, index.column()));
    }

private:
    const ConsoleGridModel& grid_;
    const ConsoleFillingFlags& locks_;
};

// Read-only table with whole-row single selection, no row numbers and fixed 20-pixel rows.
QTableView* makeGridView(const char* name, QAbstractItemModel* model, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(20);
    v->horizontalHeader()->setHighlightSections(false);
    // Stretching the last column lets it take the width left after the fixed column widths.
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QSpinBox* makeSpin(const char* name, int min, int max, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    return s;
}

void setSpin(QSpinBox* s, int v) {
    if (s->value() != v) s->setValue(v);
}

// An unchanged text is not set again, so the user's cursor and selection in the line edit are
// kept.
void setLine(QLineEdit* e, const QString& t) {
    if (e->text() != t) e->setText(t);
}

}  // namespace

// ---------------------------------------------------------------------------
// The page

ConsoleEventPageView::ConsoleEventPageView(ConsoleFillingFlags& locks, QWidget* parent)
    : QWidget(parent), locks_(locks), page_(locks) {
    // build must run before sync, because sync uses the models and widgets that build creates.
    setObjectName(QStringLiteral("EventPage"));
    build();
    sync();
}

void ConsoleEventPageView::build() {
    trendModel_ = new ConsoleGridTableModel(page_.trendGrid(), this);
    prmModel_ = new ConsoleGridTableModel(page_.prmGrid(), this);
    trendView_ = makeGridView("StGr_Trend", trendModel_, this);
    // The delegate colours trend rows only; the parameter grid keeps default painting.
    trendView_->setItemDelegate(new TrendDelegate(page_.trendGrid(), locks_, trendView_));
    prmView_ = makeGridView("StGr_PrmTrend", prmModel_, this);
    // The name columns get the room; the last column takes what is left.
    for (auto [view, widths] : {std::pair{trendView_, std::array{60, 45, 45, 230, 120, 130, 0}},
                                std::pair{prmView_, std::array{40, 70, 45, 45, 320, 120, 0}}})
        for (int c = 0; c < 6; ++c) view->setColumnWidth(c, widths[std::size_t(c)]);

    // Kinds.
    auto* kindGroup = new QGroupBox(QStringLiteral(u"По фильтрам"), this);
    kindGroup->setObjectName(QStringLiteral("GrBoxTypeTr"));
    auto* kg = new QGridLayout(kindGroup);
    kg->setVerticalSpacing(0);
    // The kind buttons fill columns of eight from top to bottom; tag 10 lands in row 2 of column
    // 1.
    for (int tag = 0; tag < kTrendKinds; ++tag) {
        auto* b = new QRadioButton(NameTypeTrend(tag), kindGroup);
        // Tag 0 is named "RadButSob" and tag 3 is named "RadButSob3".
        b->setObjectName(tag == 0 ? QStringLiteral("RadButSob") : QStringLiteral("RadButSob%1").arg(tag));
        b->setProperty("tag", tag);
        kg->addWidget(b, tag % 8, tag / 8);
        connect(b, &QRadioButton::clicked, this, [this, tag] { run([&] { page_.RadButSobClick(tag); }); });
        kinds_[std::size_t(tag)] = b;
    }
    auto* rashGroup = new QGroupBox(QStringLiteral(u"По расшифровке"), this);
    rashGroup->setObjectName(QStringLiteral("GrBoxTypeTrRash"));
    auto* rg = new QVBoxLayout(rashGroup);
    rg->setSpacing(0);
    // The decoding buttons are named from RadioButton20 upward, so tag 2 is "RadioButton22".
    for (int tag = 0; tag < kRashKinds; ++tag) {
        auto* b = new QRadioButton(NameTypeRash(tag), rashGroup);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(20 + tag));
        b->setProperty("tag", tag);
        // The buttons are the legend of the event grid's colours.
        b->setAutoFillBackground(true);
        QPalette pal = b->palette();
        // Each button is filled with its kind's colour, the same packed value the trend rows use.
        pal.setColor(QPalette::Window, rgb(RashKindColour(tag)));
        b->setPalette(pal);
        rg->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, tag] { run([&] { page_.RadioButton20Click(tag); }); });
        rashes_[std::size_t(tag)] = b;
    }

    // The selected event.
    auto* eventBox = new QGroupBox(QStringLiteral(u"Событие"), this);
    eventBox->setObjectName(QStringLiteral("GroupBoxTrend"));
    auto* eg = new QGridLayout(eventBox);
    // The event ID is shown only; it changes through the model, never by typing.
    spEdId_ = makeSpin("SpEd_ID", 0, 65535, eventBox);
    spEdId_->setReadOnly(true);
    edSym_ = new QLineEdit(eventBox);
    edSym_->setObjectName(QStringLiteral("Ed_SymTrend"));
    edSym_->setReadOnly(true);
    edNam_ = new QLineEdit(eventBox);
    edNam_->setObjectName(QStringLiteral("Ed_NamTrend"));
    edNam_->setReadOnly(true);
    label12_ = new QLabel(eventBox);
    label12_->setObjectName(QStringLiteral("Label12"));
    auto* button3 = namedButton("Button3", QStringLiteral(u"Редактировать"), eventBox);
    auto* export3 = workbookButton("SpeedButton3", WorkbookWay::Export, eventBox);
    auto* import5 = workbookButton("SpeedButton5", WorkbookWay::Import, eventBox);
    eg->addWidget(new QLabel(QStringLiteral("ID"), eventBox), 0, 0);
    eg->addWidget(spEdId_, 0, 1);
    eg->addWidget(export3, 0, 2);
    eg->addWidget(import5, 0, 3);
    eg->addWidget(edSym_, 1, 0, 1, 4);
    eg->addWidget(edNam_, 2, 0, 1, 4);
    eg->addWidget(label12_, 3, 0, 1, 4);
    eg->addWidget(button3, 4, 0, 1, 4);
    connect(button3, &QPushButton::clicked, this, [this] { run([&] { page_.Button3Click(); }); });

    // The selected parameter.
    groupBox33_ = new QGroupBox(QStringLiteral(u"Параметр события"), this);
    groupBox33_->setObjectName(QStringLiteral("GroupBox33"));
    auto* pg = new QVBoxLayout(groupBox33_);
    idRow_ = new QWidget(groupBox33_);
    auto* ir = new QHBoxLayout(idRow_);
    ir->setContentsMargins(0, 0, 0, 0);
    spIdPrm_ = makeSpin("SpEd_IDPrm", 0, 99999999, idRow_);
    ir->addWidget(new QLabel(QStringLiteral("ID"), idRow_));
    ir->addWidget(spIdPrm_, 1);
    pairRow_ = new QWidget(groupBox33_);
    auto* pr = new QHBoxLayout(pairRow_);
    pr->setContentsMargins(0, 0, 0, 0);
    spGr_ = makeSpin("SpEd_nGrPrmTrend", 0, 255, pairRow_);
    spNum_ = makeSpin("SpEd_nOfGrPrmTrend", 0, 255, pairRow_);
    pr->addWidget(new QLabel(QStringLiteral("Gr"), pairRow_));
    pr->addWidget(spGr_, 1);
    pr->addWidget(new QLabel(QStringLiteral("InGr"), pairRow_));
    pr->addWidget(spNum_, 1);
    laMonG_ = new QLabel(groupBox33_);
    laMonG_->setObjectName(QStringLiteral("La_MonG"));
    laMonG_->setWordWrap(true);
    edit1_ = new QLineEdit(groupBox33_);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    auto* button6 = namedButton("Button6", QStringLiteral(u"Редактировать"), groupBox33_);
    auto* button25 = namedButton("Button25", QStringLiteral(u"Обновить"), groupBox33_);
    button25->setToolTip(QStringLiteral(u"Обновление по ID"));
    auto* button61 = namedButton("Button61", QStringLiteral(u"Жми - Name столбца уже есть?"), groupBox33_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button6);
    buttons->addWidget(button25);
    pg->addWidget(idRow_);
    pg->addWidget(pairRow_);
    pg->addWidget(laMonG_);
    pg->addWidget(new QLabel(QStringLiteral(u"Наим.столбца (20 симв.)"), groupBox33_));
    pg->addWidget(edit1_);
    pg->addWidget(button61);
    pg->addLayout(buttons);
    connect(button6, &QPushButton::clicked, this, [this] { run([&] { page_.Button6Click(); }); });
    connect(button25, &QPushButton::clicked, this, [this] { run([&] { page_.Button25Click(); }); });
    connect(button61, &QPushButton::clicked, this, [this] { run([&] { page_.Button61Click(); }); });
    // textEdited fires on user typing only, not on sync's setText. The text is cut to
    // kColumnNameLength before it is stored in the model.
    connect(edit1_, &QLineEdit::textEdited, this,
            [this](const QString& t) { page_.columnEdit = limitedText(edit1_, t, kColumnNameLength); });
    // The spin models are members of page_ and live as long as the view. Changes made by sync are
    // ignored through syncing_.
    const auto spin = [this](QSpinBox* box, ConsoleSpin& model) {
        connect(box, &QSpinBox::valueChanged, this, [this, &model](int v) {
            if (!syncing_) run([&] { model.setValue(v); });
        });
    };
    spin(spIdPrm_, page_.prmId);
    spin(spGr_, page_.prmGroup);
    spin(spNum_, page_.prmNumber);

    // The search panel.
    checkBox157_ = new QCheckBox(QStringLiteral(u"Поиск"), this);
    checkBox157_->setObjectName(QStringLiteral("CheckBox157"));
    panel4_ = new QWidget(this);
    panel4_->setObjectName(QStringLiteral("Panel4"));
    auto* sp = new QGridLayout(panel4_);
    sp->setContentsMargins(0, 0, 0, 0);
    info1_ = new QLineEdit(panel4_);
    info1_->setObjectName(QStringLiteral("Info1"));
    manual1_ = new QCheckBox(QStringLiteral("Manual"), panel4_);
    manual1_->setObjectName(QStringLiteral("Manual1"));
    auto* button21 = namedButton("Button21", QStringLiteral(u"Поиск"), panel4_);
    memo2_ = new QPlainTextEdit(panel4_);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->setReadOnly(true);
    sp->addWidget(info1_, 0, 0);
    sp->addWidget(manual1_, 0, 1);
    sp->addWidget(button21, 0, 2);
    sp->addWidget(memo2_, 1, 0, 1, 3);
    panel4_->hide();
    // The search text and the manual flag are stored without run, so the page does not sync on
    // each keystroke.
    connect(info1_, &QLineEdit::textEdited, this, [this](const QString& t) { page_.searchText = t; });
    connect(manual1_, &QCheckBox::toggled, this, [this](bool on) { page_.searchManual = on; });
    connect(button21, &QPushButton::clicked, this, [this] { run([&] { page_.Button21Click(); }); });
    // The search panel starts hidden and follows this box.
    connect(checkBox157_, &QCheckBox::toggled, this, [this](bool on) { panel4_->setVisible(on); });

    // Grid selection: the current row moves the model's row; a click on the
    // row just selected is the same choice, not a second one.
    connect(trendView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (syncing_ || !cur.isValid()) return;
                // View row 0 is grid row 1, because the grid's row 0 is its header.
                page_.trendGrid().setRow(cur.row() + 1);
                // Pressing a new row emits currentRowChanged first and then clicked. The flag lets
                // the click handler swallow that click; a later click on the same row, with no row
                // change, runs the click action.
                trendSelected_ = true;
                run([&] { page_.StGr_TrendSelectCell(); });
            });
    connect(trendView_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (syncing_ || !i.isValid()) return;
        // Reads the flag and clears it in one step, so only the first click after a selection is
        // dropped.
        if (std::exchange(trendSelected_, false)) return;
        page_.trendGrid().setRow(i.row() + 1);
        run([&] { page_.StGr_TrendClick(); });
    });
    connect(prmView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (syncing_ || !cur.isValid()) return;
                page_.prmGrid().setRow(cur.row() + 1);
                prmSelected_ = true;
                run([&] { page_.StGr_PrmTrendSelectCell(); });
            });
    connect(prmView_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (syncing_ || !i.isValid()) return;
        if (std::exchange(prmSelected_, false)) return;
        page_.prmGrid().setRow(i.row() + 1);
        run([&] { page_.StGr_PrmTrendClick(); });
    });

    // Layout: the grids at the left, the editors at the right. The editors
    // keep their natural heights and scroll when the page is lower than they
    // need (the editor opens 606 pixels high).
    auto* grids = new QVBoxLayout;
    // The event grid gets three times the height of the parameter grid.
    grids->addWidget(trendView_, 3);
    grids->addWidget(prmView_, 1);
    auto* rightPane = new QWidget;
    rightPane->setObjectName(QStringLiteral("EventEditors"));
    auto* right = new QVBoxLayout(rightPane);
    right->setContentsMargins(0, 0, 0, 0);
    auto* kindsRow = new QHBoxLayout;
    kindsRow->addWidget(kindGroup);
    kindsRow->addWidget(rashGroup);
    right->addLayout(kindsRow);
    right->addWidget(eventBox);
    right->addWidget(groupBox33_);
    right->addWidget(checkBox157_);
    right->addWidget(panel4_, 1);
    right->addStretch();
    auto* rightScroll = new QScrollArea(this);
    rightScroll->setObjectName(QStringLiteral("ScrollEventEditors"));
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setWidget(rightPane);
    // The vertical scroll bar's width is added to the pane's minimum width, so the editors are not
    // covered when the bar appears; horizontal scrolling is turned off.
    rightScroll->setMinimumWidth(rightPane->minimumSizeHint().width() +
                                 rightScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->addLayout(grids, 1);
    top->addWidget(rightScroll);
}

// Shows either the single parameter-ID editor or the group/number pair, never both.
void ConsoleEventPageView::showIdEditors(bool ids) {
    idRow_->setVisible(ids);
    pairRow_->setVisible(!ids);
}

// Converts the grid's row to a view row. A row outside the view is ignored, the current row is
// left alone when it already matches, and the current column is kept.
void ConsoleEventPageView::selectViewRow(QTableView* view, const ConsoleGridModel& grid) {
    const int r = grid.row() - grid.fixedRows();
    if (r < 0 || r >= view->model()->rowCount()) return;
    const QModelIndex cur = view->currentIndex();
    if (cur.isValid() && cur.row() == r) return;
    view->setCurrentIndex(view->model()->index(r, cur.isValid() ? cur.column() : 0));
}

void ConsoleEventPageView::sync() {
    // Guards against re-entry from signals raised by the widget changes below.
    if (syncing_) return;
    syncing_ = true;
    trendModel_->refresh();
    prmModel_->refresh();
    selectViewRow(trendView_, page_.trendGrid());
    selectViewRow(prmView_, page_.prmGrid());
    // With exclusivity on, a checked radio button cannot be unchecked. Turning it off first lets
    // every button be unchecked when the model's index matches none; exclusivity is then restored.
    for (int t = 0; t < kTrendKinds; ++t) kinds_[std::size_t(t)]->setAutoExclusive(false);
    for (int t = 0; t < kTrendKinds; ++t) {
        kinds_[std::size_t(t)]->setChecked(t == page_.kindButton);
        kinds_[std::size_t(t)]->setAutoExclusive(true);
    }
    for (int t = 0; t < kRashKinds; ++t) rashes_[std::size_t(t)]->setAutoExclusive(false);
    for (int t = 0; t < kRashKinds; ++t) {
        rashes_[std::size_t(t)]->setChecked(t == page_.rashButton);
        rashes_[std::size_t(t)]->setAutoExclusive(true);
    }
    setSpin(spEdId_, page_.eventId.value());
    setLine(edSym_, page_.symTrend);
    setLine(edNam_, page_.namTrend);
    label12_->setText(page_.eventGroup);
    setSpin(spIdPrm_, page_.prmId.value());
    setSpin(spGr_, page_.prmGroup.value());
    setSpin(spNum_, page_.prmNumber.value());
    laMonG_->setText(page_.monG);
    setLine(edit1_, page_.columnEdit);
    setLine(info1_, page_.searchText);
    const QString memo = page_.searchResult.join(QLatin1Char('\n'));
    if (memo2_->toPlainText() != memo) memo2_->setPlainText(memo);
    // The parameter box is shown only when the MassTrend_type table has entries.
    groupBox33_->setVisible(!consoleTables().MassTrend_type.empty());
    // Repaints the event grid so the delegate redraws the row colours for the new selection.
    trendView_->viewport()->update();
    syncing_ = false;
}

// ---------------------------------------------------------------------------
// The search of "Дополнительное определение параметров"

namespace {

// Uses the current row, or row 0 when there is none; a missing view or model gives an empty
// string.
QString selectedCell(QAbstractItemView* view, int col) {
    if (!view || !view->model()) return {};
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
    return view->model()->index(row, col).data().toString();
}

// Column 1 of the selected row of the active sub-page's grid; on the
// recorder page the parameter grid, or the setpoint grid when the edit shows
// the former already.
QString dopPrmSearchSource(ConsoleEditorWindow& w, const QString& shown) {
    QWidget* sub = w.PageControl2()->currentWidget();
    if (!sub) return {};
    // On TabSheet9 repeated searches alternate: if Info already shows the StringGrid_Plot cell,
    // the StringGrid_Plot1 cell is returned, and on the next search the Plot cell is returned
    // again.
    if (sub->objectName() == QStringLiteral("TabSheet9")) {
        const QString prm = selectedCell(w.findChild<QAbstractItemView*>(QStringLiteral("StringGrid_Plot")), 1);
        if (shown != prm) return prm;
        return selectedCell(w.findChild<QAbstractItemView*>(QStringLiteral("StringGrid_Plot1")), 1);
    }
    // On a sub-page with inner tabs, the search continues in the current inner page.
    if (auto* inner = sub->findChild<QTabWidget*>(); inner && inner->currentWidget()) sub = inner->currentWidget();
    // Takes column 1 of the first item view that is visible within the sub-page, in findChildren
    // order.
    for (QAbstractItemView* v : sub->findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(sub)) return selectedCell(v, 1);
    return {};
}

}  // namespace

// Does nothing if any of the three panel widgets is missing. Unless Manual is checked, the search
// text is taken from the selected cell and also written into Info.
void dopPrmSearch(ConsoleEditorWindow& w) {
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* info = w.findChild<QLineEdit*>(QStringLiteral("Info"));
    auto* manual = w.findChild<QCheckBox*>(QStringLiteral("Manual"));
    if (!memo || !info || !manual) return;
    memo->clear();
    QString text = info->text();
    if (!manual->isChecked()) {
        text = dopPrmSearchSource(w, info->text());
        info->setText(text);
    }
    memo->setPlainText(SearchPrmText(text, PrmSearchStyle::DopPrmPage).join(QLatin1Char('\n')));
}

namespace {

// Without Panel25 nothing is built: no panel widgets, no corner switch and no corner search
// button.
void installDopPrmSearch(ConsoleEditorWindow& w, ConsoleEventPageView* events) {
    QWidget* panel = w.findChild<QWidget*>(QStringLiteral("Panel25"));
    if (!panel) return;
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(2, 2, 2, 2);
    auto* info = new QLineEdit(panel);
    info->setObjectName(QStringLiteral("Info"));
    auto* manual = new QCheckBox(QStringLiteral("Manual"), panel);
    manual->setObjectName(QStringLiteral("Manual"));
    auto* button8 = namedButton("Button8", QStringLiteral(u"Поиск"), panel);
    auto* memo = new QPlainTextEdit(panel);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    g->addWidget(info, 0, 0);
    g->addWidget(manual, 0, 1);
    g->addWidget(button8, 0, 2);
    g->addWidget(memo, 1, 0, 1, 3);
    QObject::connect(button8, &QPushButton::clicked, &w, [&w] { dopPrmSearch(w); });

    // The switch of the panel and the page's search button sit in the
    // corner of the sub-pages. The editor may carry the switch already.
    auto* corner = new QWidget;
    auto* cl = new QHBoxLayout(corner);
    cl->setContentsMargins(0, 0, 0, 0);
    // The switch and its handler are made once: the editor may carry them.
    auto* find = w.findChild<QCheckBox*>(QStringLiteral("CheckBoxFind"));
    // An existing CheckBoxFind is left as it is and gets no second handler.
    const bool ownSwitch = !find;
    if (ownSwitch) {
        find = new QCheckBox(QStringLiteral(u"Поиск"), corner);
        find->setObjectName(QStringLiteral("CheckBoxFind"));
        cl->addWidget(find);
    }
    auto* speed4 = new QToolButton(corner);
    speed4->setObjectName(QStringLiteral("SpeedButton4"));
    speed4->setText(QStringLiteral(u"Поиск"));
    speed4->setToolTip(QStringLiteral(u"Поиск"));
    cl->addWidget(speed4);
    w.PageControl2()->setCornerWidget(corner, Qt::TopRightCorner);
    if (ownSwitch)
        QObject::connect(find, &QCheckBox::toggled, &w, [&w, panel](bool on) {
            // Toggles that happen while any filling flag is set are ignored, so loading the editor
            // does not show or hide the panel.
            if (w.state().filling.any()) return;
            panel->setVisible(on);
            w.FormResize();
        });
    // The corner button runs the event page's own search, not the Panel25 search. The event view
    // is the connection's context, so the connection ends when the view is destroyed.
    QObject::connect(speed4, &QToolButton::clicked, events,
                     [events] { events->run([&] { events->page().Button21Click(); }); });
}

}  // namespace

ConsoleEventPageView* installEventPage(ConsoleEditorWindow& w) {
    QWidget* host = w.page(QStringLiteral("TabSheet6"));
    auto* view = new ConsoleEventPageView(w.state().filling, host);
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(view);
    ConsoleEventPage& page = view->page();
    // A null string leaves its field unchanged, while an empty non-null string clears it. Nothing
    // happens if the window has no filter page.
    page.showFilterIds = [&w](const QString& editId, const QString& winterId) {
        if (!w.filterPage()) return;
        if (auto* e = w.filterPage()->findChild<QLineEdit*>(QStringLiteral("Edit13")); e && !editId.isNull())
            e->setText(editId);
        if (auto* e = w.filterPage()->findChild<QLineEdit*>(QStringLiteral("Edit12")); e && !winterId.isNull())
            e->setText(winterId);
    };
    ConsoleEditorPageHooks& h = w.hooks();
    // Resets both the checked kind button and the selected kind to the first kind.
    chain(h.initEventKind, [view] {
        view->run([&] {
            view->page().kindButton = view->page().selectedKind = 0;
        });
    });
    // Both grids are rebuilt inside a single run.
    const auto refill = [view] {
        view->run([&] {
            view->page().RefrMassTrend();
            view->page().RefrMassPrmTrend();
        });
    };
    // Each showing starts on the first event. The row is set before the
    // refill, so the parameter grid is filled for that event too, not for
    // the one selected at the previous showing.
    chain(h.fillEventPage, [view, refill] {
        // The page shows the single ID editor when the project uses base IDs, and the group/number
        // pair otherwise.
        view->showIdEditors(model().ProjectNastr.YesBaseID != 0);
        view->page().trendGrid().setRow(1);
        refill();
    });
    // Cancelling refills both grids but keeps the current row.
    chain(h.cancelEvents, refill);
    chain(h.focusEventGrid, [view] { view->trendView()->setFocus(); });
    installDopPrmSearch(w, view);
    return view;
}

}  // namespace movra
