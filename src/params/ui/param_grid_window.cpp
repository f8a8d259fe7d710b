/*
 * Builds the parameter-system window and the three pieces its grid is drawn with: a header that
 * word-wraps titles and only grows taller, a delegate that paints each cell from its change mark
 * and caches laid-out texts, and a view that opens the model's paint round and lays out the
 * neighbouring pages once idle. The window stacks tool bar, stale note, grid and status bar, and
 * turns Enter, double clicks, presses and scrolls into signals for the in-cell editors. A
 * current-cell change reaches the model's current row through a 20 ms single-shot timer, followed
 * by a refresh. Column widths are worked out on the first show and written back on close with the
 * window placement; both steps wait until that first show.
 */
#include "params/ui/param_grid_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/ui/window_placement.h"
#include "core/ui/open_cell_edits.h"
#include "online/setpoint_list_file.h"
#include "online/ui/runner_placement.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "params/ui/column_fit.h"
#include "platform/main_sink.h"

namespace movra {
namespace {

// Ini section for the grid's column widths: read on the first show, written on close.
const QString kWidthsSection = QStringLiteral("Form6ColWidths");
// The designed column width. It is also the header's default section size and the width of a
// column with no header text.
constexpr int kDefaultWidth = 70;
// Every current-cell change restarts the single-shot timer, so a burst of moves (a held arrow key)
// refreshes the model once, after the last move.
constexpr int kSelectionRefreshMs = 20;


}  // namespace

// ---------------------------------------------------------------------------

ParamGridHeader::ParamGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // A minimum of 0 allows zero-width columns; prepareNeighbourPages skips them.
    setMinimumSectionSize(0);
    setDefaultSectionSize(kDefaultWidth);
    setSectionResizeMode(QHeaderView::Interactive);
    // The starting height is one text line plus 6 pixels. grow() only ever raises it.
    height_ = fontMetrics().height() + 6;
}

QSize ParamGridHeader::sizeHint() const {
    // Qt's width hint is kept, but the height is height_, so the layout gives the header row its
    // grown height.
    QSize s = QHeaderView::sizeHint();
    s.setHeight(height_);
    return s;
}

void ParamGridHeader::grow(int textHeight) const {
    // Example: a title wrapped to two 15-pixel lines wants 33, so a height of 24 becomes 33. A
    // later one-line title wanting 18 leaves it at 33.
    const int want = textHeight + 3;
    if (want <= height_) return;
    height_ = want;
    // Growing the row relays the grid out; done after this paint.
    auto* self = const_cast<ParamGridHeader*>(this);
    // Using self as the timer's context drops the call if the header is destroyed first.
    // geometriesChanged makes the table re-place its viewport under the taller header.
    QTimer::singleShot(0, self, [self] {
        self->updateGeometry();
        Q_EMIT self->geometriesChanged();
    });
}

void ParamGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // Qt can ask for a section with an invalid rect; there is then nothing to draw or measure.
    if (!rect.isValid()) return;
    painter->save();
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().mid().color());
    // Only the right and bottom edges are drawn, so adjacent sections share one separator line.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QRect r = rect.adjusted(3, 3, -3, 0);
    const int flags = Qt::TextWordWrap | Qt::AlignTop | (centred_ ? Qt::AlignHCenter : Qt::AlignLeft);
    painter->setPen(palette().buttonText().color());
    // The clip keeps a title that is still too tall or too wide out of its neighbours until the
    // row has grown.
    painter->setClipRect(rect);
    QRect drawn;
    painter->drawText(r, flags, text, &drawn);
    painter->restore();
    // The height the text needs at this width, not the clipped height drawn.
    const QRect need = fontMetrics().boundingRect(QRect(0, 0, std::max(r.width(), 1), 10000), flags, text);
    grow(need.height());
}

// ---------------------------------------------------------------------------

const QStaticText& ParamGridDelegate::laidOut(const QString& text, const QFont& font) const {
    // A few screens of texts are kept; past that the oldest are not worth
    // telling apart from the rest.
    constexpr qsizetype kKept = 16384;
    // The cache is keyed by text alone, so any font change empties it. Reaching the cap also
    // clears everything at once.
    if (!(font == textFont_) || texts_.size() >= kKept) {
        texts_.clear();
        textFont_ = font;
    }
    auto it = texts_.find(text);
    if (it != texts_.end()) return *it;
    // One line, every blank a space, as a single-line drawText shows it.
    QString line = text;
    // Tabs, newlines and other blanks become spaces, so QStaticText draws a single line.
    for (QChar& c : line)
        if (c != QLatin1Char(' ') && c.isSpace()) c = QLatin1Char(' ');
    QStaticText laid(line);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    // The key is the unflattened text, the same string paint and prepare look up.
    return *texts_.insert(text, laid);
}

void ParamGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto mark = CellMark(index.data(ParamGridModel::MarkRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();
    const std::uint32_t rgb = cellMarkRgb(mark);
    QColor pen;
    // A change mark wins over selection: a marked cell keeps its colour and black text even when
    // it is current.
    if (mark != CellMark::None) {
        // cellMarkRgb gives 0xRRGGBB; the added alpha byte makes the fill opaque.
        painter->fillRect(option.rect, QColor(QRgb(0xFF000000u | rgb)));
        pen = Qt::black;
    } else if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        pen = option.palette.highlightedText().color();
    } else {
        pen = option.palette.text().color();
    }
    // An empty cell still gets its background; only the text is skipped.
    if (text.isEmpty()) return;
    const QStaticText& laid = laidOut(text, painter->font());
    // narrow_ is the column set by setNarrowColumn, 1 until it is changed.
    const int left = index.column() == narrow_ ? 1 : 8;
    const QPoint at = option.rect.topLeft() + QPoint(left, 3);
    const QPen old = painter->pen();
    painter->setPen(pen);
    // Only a text wider than its cell needs the cell's clip.
    if (at.x() + laid.size().width() < option.rect.right()) {
        painter->drawStaticText(at, laid);
    } else {
        painter->save();
        painter->setClipRect(option.rect);
        painter->drawStaticText(at, laid);
        painter->restore();
    }
    // The painter is shared by all cells and only the clipped branch saves it, so the pen is put
    // back by hand.
    painter->setPen(old);
}

// ---------------------------------------------------------------------------

ParamGridView::ParamGridView(ParamGridModel* model, QWidget* parent) : QTableView(parent), model_(model) {}

void ParamGridView::paintEvent(QPaintEvent* e) {
    // The new round of per-row marks opens before any cell's data is read in this paint.
    model_->beginPaint();
    QTableView::paintEvent(e);
    // preparing_ merges repeated paints into one pending pre-layout. The callback clears it before
    // doing the work, so the next paint can schedule again.
    if (preparing_) return;
    preparing_ = true;
    QTimer::singleShot(0, this, [this] {
        preparing_ = false;
        prepareNeighbourPages();
    });
}

void ParamGridView::prepareNeighbourPages() {
    const auto* delegate = qobject_cast<const ParamGridDelegate*>(itemDelegate());
    const int rows = model_->rowCount();
    const int first = rowAt(0);
    // Nothing is done when the delegate is not a ParamGridDelegate, the grid is hidden, the table
    // is empty or no row is at the top.
    if (!delegate || !isVisible() || rows == 0 || first < 0) return;
    int last = rowAt(viewport()->height() - 1);
    // When the rows end above the viewport's bottom, the last row of the table is the last one
    // shown.
    if (last < 0) last = rows - 1;
    // Example: rows 40..64 shown give a page of 25, so rows 65..89 and 15..39 are laid out, each
    // range clamped to the table by prepare.
    const int page = last - first + 1;
    int left = columnAt(0), right = columnAt(viewport()->width() - 1);
    if (left < 0) return;
    if (right < 0) right = model_->columnCount() - 1;
    const QFont font = viewport()->font();
    auto prepare = [&](int from, int to) {
        for (int r = std::max(from, 0); r <= std::min(to, rows - 1); ++r)
            for (int c = left; c <= right; ++c)
                if (!isColumnHidden(c) && columnWidth(c) > 0)
                    delegate->prepare(model_->data(model_->index(r, c), Qt::DisplayRole).toString(), font);
    };
    prepare(last + 1, last + page);
    prepare(first - page, first - 1);
}

// ---------------------------------------------------------------------------

ParamGridWindow::ParamGridWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral(u"Система параметров"));
    // Closing destroys the window, so closeEvent is the last point where widths and placement can
    // be saved.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);

    // Tool bar, left to right as the commands are grouped.
    toolBar_ = new QWidget(this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    auto* bar = new QHBoxLayout(toolBar_);
    bar->setContentsMargins(2, 2, 2, 2);
    // Makes a text-only tool button and keeps it in speedButtons_ in creation order.
    auto speed = [this, bar](const char* name, const char16_t* text, const char16_t* hint) {
        auto* b = new QToolButton(toolBar_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf16(text));
        b->setToolTip(QString::fromUtf16(hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        speedButtons_.push_back(b);
        return b;
    };
    speed("SpeedButton3", u"→ xls", u"Экспорт уставок в .xls");
    speed("SpeedButton5", u"← xls", u"Импорт уставок с .xls");
    speed("SpeedButtonW", u"→ doc", u"Экспорт уставок в .doc");
    viewPanel_ = new QWidget(toolBar_);
    viewPanel_->setObjectName(QStringLiteral("Panel1"));
    auto* vp = new QHBoxLayout(viewPanel_);
    vp->setContentsMargins(4, 0, 4, 0);
    const char16_t* viewTexts[] = {u"по Base", u"Проценты", u"Без пересчета"};
    for (int i = 0; i < 3; ++i) {
        views_[i] = new QRadioButton(QString::fromUtf16(viewTexts[i]), viewPanel_);
        views_[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        connect(views_[i], &QRadioButton::clicked, this, [this, i] {
            // A value still open in a cell editor is read in the view it was
            // typed in; a refused one keeps the view.
            if (!commitOpenEdits(this)) {
                // When the edit is refused, the button of the global view, which still holds the
                // old mode, is checked again.
                setView(model().BaseViewMode);
                return;
            }
            setView(i);
        });
        vp->addWidget(views_[i]);
    }
    bar->addWidget(viewPanel_);
    speed("SpeedButton2", u"Base", u"Значение Base");
    speed("SpeedButton4", u"Константы", u"Сохранить параметры в файл констант ");
    auto button = [this, bar](const char* name, const char16_t* text, const char16_t* hint) {
        auto* b = new QPushButton(QString::fromUtf16(text), toolBar_);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf16(hint));
        // Without focus, a click on these buttons leaves the keyboard focus where it was, for
        // example on the grid.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    round_ = button("Button1", u"Round", u"Пересчет по базе мин, мах, defVal с округлением");
    addAttr_ = button("But_AddAttr", u"+Atribut", u"Формирование аттрибутов");
    extraFlags_ = button("Butt_DopFl", u"Дополн.флаги", u"Формирование и просмотр  дополнительных флагов параметров");
    progress_ = new QProgressBar(toolBar_);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setTextVisible(false);
    // The progress bar and counter stay hidden until a command shows them.
    progress_->hide();
    bar->addWidget(progress_, 1);
    counter_ = new QLabel(toolBar_);
    counter_->setObjectName(QStringLiteral("Label2"));
    counter_->hide();
    bar->addStretch(0);
    bar->addWidget(counter_);
    bar->addSpacing(75 - 2);

    model_ = new ParamGridModel(this);
    grid_ = new ParamGridView(model_, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    header_ = new ParamGridHeader(grid_);
    grid_->setHorizontalHeader(header_);
    grid_->setModel(model_);
    grid_->setItemDelegate(new ParamGridDelegate(grid_));
    grid_->verticalHeader()->hide();
    // Qt's own editors never open; editing goes through editRequested.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid_->setWordWrap(false);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The row is as high as the in-cell list editor less 2 pixels, so the
    // editors that lie over a cell fit it.
    {
        QComboBox probe;
        probe.setFont(font());
        grid_->verticalHeader()->setMinimumSectionSize(1);
        // The floor is the font height plus 4. Example: a combo box hint of 24 and a 16-pixel font
        // give max(22, 20) = 22.
        grid_->verticalHeader()->setDefaultSectionSize(std::max(probe.sizeHint().height() - 2, fontMetrics().height() + 4));
        // Rows cannot be resized, so their height keeps matching the editors.
        grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
    grid_->installEventFilter(this);
    // The grid is watched for Enter; the viewport is watched for resizes that move the hint.
    grid_->viewport()->installEventFilter(this);
    hint_ = new QLabel(grid_->viewport());
    hint_->setObjectName(QStringLiteral("EmptyHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    // Clicks pass through the hint to the grid beneath it.
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->hide();
    // Above the grid, not over it: the table stays readable.
    staleNote_ = new QLabel(this);
    staleNote_->setObjectName(QStringLiteral("StaleNote"));
    staleNote_->setWordWrap(true);
    staleNote_->setMargin(4);
    staleNote_->setStyleSheet(QStringLiteral("QLabel { background: #fff2b3; color: #7a2a00; }"));
    staleNote_->hide();

    selTimer_ = new QTimer(this);
    selTimer_->setSingleShot(true);
    selTimer_->setInterval(kSelectionRefreshMs);
    connect(selTimer_, &QTimer::timeout, this, [this] {
        // -1 means no cell is current.
        model_->setCurrentRow(grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1);
        ShowStringGrid1();
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { selTimer_->start(); });
    connect(grid_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { Q_EMIT editRequested(i.row(), i.column()); });
    connect(grid_, &QAbstractItemView::pressed, this, [this] { Q_EMIT gridMoved(); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT gridMoved(); });
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Q_EMIT gridMoved(); });

    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);
    panel0_ = new QLabel(status_);
    status_->addWidget(panel0_);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(toolBar_);
    lay->addWidget(staleNote_);
    lay->addWidget(grid_, 1);
    lay->addWidget(status_);

    // The clamp keeps an out-of-range global view from indexing past views_.
    const int mode = std::clamp(int(model().BaseViewMode), 0, 2);
    views_[mode]->setChecked(true);
    round_->setEnabled(mode == BaseViewByBase);
}

ParamGridWindow::~ParamGridWindow() = default;

void ParamGridWindow::shellMessage(int msg, std::intptr_t, std::intptr_t) {
    // Only the refresh message is handled; every other message is ignored.
    if (msg == WM_RefreshParamGrid) ShowStringGrid1();
}

void ParamGridWindow::ShowStringGrid1() {
    // The model is refilled first, because the hint and stale note describe the table it has just
    // read.
    model_->ShowStringGrid1();
    showEmptyHint();
    grid_->viewport()->update();
}

void ParamGridWindow::showEmptyHint() {
    const QString text = emptyParamTableHint();
    hint_->setText(text);
    // An empty text means there is nothing to say, so the label is hidden.
    hint_->setVisible(!text.isEmpty());
    // A 16-pixel margin inside the viewport; eventFilter repeats this when the viewport is
    // resized.
    hint_->setGeometry(grid_->viewport()->rect().adjusted(16, 16, -16, -16));
    const QString stale = staleParamTableNote();
    staleNote_->setText(stale);
    staleNote_->setVisible(!stale.isEmpty());
}

void ParamGridWindow::setView(int mode) {
    // An out-of-range mode changes nothing, including the global view.
    if (mode < 0 || mode > 2) return;
    model().BaseViewMode = mode;
    // After a click the button is already checked. Checking a radio button unchecks its siblings
    // in the same panel.
    if (!views_[mode]->isChecked()) views_[mode]->setChecked(true);
    round_->setEnabled(mode == BaseViewByBase);
    ShowStringGrid1();
}

QRect ParamGridWindow::cellRectInWindow(int row, int column) const {
    const QRect r = grid_->visualRect(model_->index(row, column));
    if (!r.isValid()) return {};
    // The rect is in viewport coordinates and is mapped into the window. An invalid rect (cell not
    // shown) gives an empty QRect.
    return QRect(grid_->viewport()->mapTo(this, r.topLeft()), r.size());
}

int ParamGridWindow::headerTextWidth(int column) const {
    const QStringList& h = paramGridHeaders();
    // A column without a header text gets the designed 70 pixels.
    if (column < 0 || column >= h.size()) return kDefaultWidth;
    return QFontMetrics(font()).horizontalAdvance(QLatin1Char(' ') + h[column] + QLatin1Char(' '));
}

std::vector<int> ParamGridWindow::initialWidths() const {
    const int columns = model_->columnCount();
    std::vector<int> widths(std::size_t(columns), kDefaultWidth);
    std::vector<int> stored;
    // A project with settings (its own file or the window-state file) opens
    // at the designed widths where it stores none.
    const QString ini = windowStateReadPath(kWidthsSection);
    if (QFileInfo::exists(ini) || QFileInfo::exists(projectIniPath())) {
        stored = readColumnWidths(ini, kWidthsSection, columns);
        applyStoredWidths(widths, stored);
    } else {
        for (int c = 0; c < columns; ++c) widths[std::size_t(c)] = headerTextWidth(c);
    }
    // A column the user has not sized is as wide as its head's longest word
    // and the values of the first rows (the text sits 8 pixels in).
    for (int c = 0; c < columns; ++c)
        if (std::size_t(c) >= stored.size() || stored[std::size_t(c)] < 0)
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], fittedColumnWidth(grid_, c, true, 16, 100));
    // A stored width that now cuts a value (a date or number format changed
    // since, new parameters) is widened to show it whole. The free texts keep
    // the width the user gave them, and nothing is narrowed.
    const auto freeText = [](int c) { return c == PgFullName || c == PgAddrPar || c == PgTextList || c == PgHelp; };
    for (int c = 0; c < columns; ++c)
        if (std::size_t(c) < stored.size() && stored[std::size_t(c)] > 0 && !freeText(c))
            widths[std::size_t(c)] = widenToValues(grid_, c, widths[std::size_t(c)], 16);
    // The project's column rules come last, so they can override every width above; they get
    // header text widths to work with.
    applyColumnRules(widths, model().ProjectNastr, [this](int c) { return headerTextWidth(c); });
    return widths;
}

void ParamGridWindow::applyWidths(const std::vector<int>& widths) {
    for (std::size_t c = 0; c < widths.size(); ++c) grid_->setColumnWidth(int(c), widths[c]);
}

void ParamGridWindow::storeWidths() {
    std::vector<int> widths;
    // Every column is stored, zero-width ones included, in column order.
    for (int c = 0; c < model_->columnCount(); ++c) widths.push_back(grid_->columnWidth(c));
    writeColumnWidths(windowStateIniPath(), kWidthsSection, widths);
}

void ParamGridWindow::layToolBar() {
    const TProjectNastr& n = model().ProjectNastr;
    // The attributes button is hidden unless the project enables it; the extra-flags button is
    // only disabled.
    addAttr_->setVisible(n.YesAddAttr != 0);
    extraFlags_->setEnabled(n.VerForZuro07 != 0);
    round_->setEnabled(views_[BaseViewByBase]->isChecked());
    panel0_->setMinimumWidth(std::max(0, status_->width() - 5));
    const QScreen* screen = this->screen();
    // Example: on a 1920-wide screen a 1440-wide grid gives 5760 >= 5760, so titles are centred;
    // at 1439 they are left-aligned.
    header_->setCentred(screen && grid_->width() * 4 >= screen->geometry().width() * 3);
}

void ParamGridWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show sets things up, so a window hidden and shown again keeps its widths.
    if (shownOnce_) return;
    shownOnce_ = true;
    restoreWindowPlacement(this);
    // The model is filled before the widths, so columnCount and the fitted widths come from the
    // real rows.
    model_->ShowStringGrid1();
    applyWidths(initialWidths());
    // The second refresh sets the empty hint and stale note and repaints with the new widths.
    ShowStringGrid1();
    layToolBar();
}

void ParamGridWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Before the first show nothing is laid out; showEvent lays the tool bar out then.
    if (shownOnce_) layToolBar();
}

void ParamGridWindow::closeEvent(QCloseEvent* e) {
    // A pending selection refresh must not run on a window that is closing and will be deleted.
    selTimer_->stop();
    // A window never shown has no measured widths or placement to save.
    if (shownOnce_) {
        storeWidths();
        saveWindowPlacement(this);
    }
    QWidget::closeEvent(e);
}

bool ParamGridWindow::eventFilter(QObject* watched, QEvent* e) {
    // hint_ is checked because the filter is installed before hint_ is created.
    if (hint_ && watched == grid_->viewport() && e->type() == QEvent::Resize)
        hint_->setGeometry(grid_->viewport()->rect().adjusted(16, 16, -16, -16));
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QModelIndex i = grid_->currentIndex();
            if (i.isValid()) Q_EMIT editRequested(i.row(), i.column());
            // Enter is consumed even with no current cell, so QTableView never handles it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace movra
