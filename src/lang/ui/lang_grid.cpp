/*
 * Links a table view to the language tables through a model that only holds a shape: data, flags
 * and edits go to the grid's LangGridCells, and with none installed every cell is empty and
 * read-only. LangGrid keeps its own column widths, headings and row count, and pushes them into
 * the model with reshape and into the header with applyWidths. Model row r is grid row r + 1,
 * because grid row 0 is the heading row drawn by the header.
 */
#include "lang/ui/lang_grid.h"

#include <QHeaderView>
#include <QStyle>

#include "core/ui/open_cell_edits.h"
#include "lang/lang_tables.h"

namespace movra {

LangGridModel::LangGridModel(LangGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

// rows_ counts the heading row, so rows_ of 5 gives 4 model rows, and rows_ of 1 gives none.
int LangGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max(0, rows_ - 1); }

int LangGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant LangGridModel::data(const QModelIndex& index, int role) const {
    // Returns nothing while langTablesBusy() holds, so no cell reads the tables while they change.
    if (!index.isValid() || langTablesBusy() || !grid_->cells()) return {};
    return grid_->cells()->cell(*grid_, index.column(), index.row() + 1, role);
}

QVariant LangGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || langTablesBusy()) return {};
    const auto text = [&] {
        // Fixed columns take their heading from the cells, and language columns from the grid's
        // own headings_.
        if (section < grid_->FixedCols()) return grid_->cells() ? grid_->cells()->fixedHeading(*grid_, section) : QString();
        return grid_->Heading(section);
    };
    switch (role) {
    case Qt::DisplayRole: return text();
    case Qt::ToolTipRole: return text().isEmpty() ? QVariant() : QVariant(text());
    case Qt::TextAlignmentRole: {
        // Centred while it fits; a head wider than its column starts at the
        // left edge, so its beginning is read and the rest is cut at the right.
        const QHeaderView* h = grid_->horizontalHeader();
        // The room is the section minus a header margin on each side: with an 80-pixel section and
        // a 3-pixel margin, a heading 74 pixels wide is centred, and a 90-pixel one is
        // left-aligned and cut.
        const int room = h->sectionSize(section) - 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const bool fits = h->fontMetrics().horizontalAdvance(text()) <= room;
        return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (fits ? Qt::AlignHCenter : Qt::AlignLeft)));
    }
    default: return {};
    }
}

Qt::ItemFlags LangGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editability is asked per cell, so without cells no cell can open an edit box.
    if (index.isValid() && grid_->cells() && grid_->cells()->editable(*grid_, index.column(), index.row() + 1))
        f |= Qt::ItemIsEditable;
    return f;
}

bool LangGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !grid_->cells()) return false;
    // When the cells refuse the text, the method returns false and emits no dataChanged.
    if (!grid_->cells()->write(*grid_, index.column(), index.row() + 1, value.toString())) return false;
    Q_EMIT dataChanged(index, index);
    return true;
}

void LangGridModel::reshape(int columns, int rows) {
    // An unchanged shape skips the reset, which would lose the view's current index and selection.
    if (columns == columns_ && rows == rows_) return;
    beginResetModel();
    columns_ = columns;
    rows_ = rows;
    endResetModel();
}

LangGrid::LangGrid(const QString& name, QWidget* parent) : QTableView(parent), model_(new LangGridModel(this)) {
    setObjectName(name);
    setModel(model_);
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    // With Fixed sections, column widths come only from setColWidth and cannot be dragged by the
    // user.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // Reports the grid row, one past the model row.
                if (now.isValid()) Q_EMIT cellSelected(now.column(), now.row() + 1);
            });
    applyWidths();
}

void LangGrid::setColCount(int n) {
    // A grid always keeps at least one column; added columns get width 64 and an empty heading,
    // and existing columns keep theirs.
    n = std::max(1, n);
    widths_.resize(std::size_t(n), 64);
    headings_.resize(std::size_t(n));
    model_->reshape(n, rows_);
    applyWidths();
}

int LangGrid::ColWidth(int column) const {
    return column >= 0 && column < ColCount() ? widths_[std::size_t(column)] : 0;
}

void LangGrid::setColWidth(int column, int width) {
    if (column < 0 || column >= ColCount()) return;
    widths_[std::size_t(column)] = std::max(0, width);
    QHeaderView* h = horizontalHeader();
    // A width of 0 or less is stored as 0 and hides the column; a later positive width shows it
    // again.
    if (width <= 0) {
        h->hideSection(column);
    } else {
        h->showSection(column);
        h->resizeSection(column, width);
    }
}

void LangGrid::setRowCount(int n) {
    // At least the heading row stays, so a count of 0 leaves the model with no item rows.
    rows_ = std::max(1, n);
    model_->reshape(ColCount(), rows_);
    applyWidths();
}

QString LangGrid::Heading(int column) const {
    return column >= 0 && column < ColCount() ? headings_[std::size_t(column)] : QString();
}

void LangGrid::setHeading(int column, const QString& text) {
    if (column < 0 || column >= ColCount()) return;
    headings_[std::size_t(column)] = text;
    model_->headingsChanged();
}

int LangGrid::Row() const {
    // Like a grid with a heading row, the first item row is current until
    // another is chosen.
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

int LangGrid::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

void LangGrid::setCells(std::unique_ptr<LangGridCells> cells) {
    cells_ = std::move(cells);
    refresh();
}

void LangGrid::commitOpenEdit() { commitOpenEdits(this); }

void LangGrid::refresh() {
    // Cells are read from the tables at paint time, so a header notice and a viewport update
    // redraw everything without a dataChanged signal.
    model_->headingsChanged();
    viewport()->update();
}

void LangGrid::applyWidths() {
    // Widths are applied again after each reshape, because a model reset can restore the header's
    // default sizes and shown sections.
    for (int c = 0; c < ColCount(); ++c) setColWidth(c, widths_[std::size_t(c)]);
}

}  // namespace movra
