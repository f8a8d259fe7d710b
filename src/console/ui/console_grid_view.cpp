/*
 * Mirrors a ConsoleGridModel into a QTableWidget. View rows are model rows minus fixedRows, and
 * row 0 of the model supplies the header labels. refresh copies cells and the current row, with
 * signals blocked and refreshing_ set so that the copy does not move the model back. Column widths
 * are recomputed from multiples_ on each refresh, resize and show.
 */
#include "console/ui/console_grid_view.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <numeric>

#include "console/ui/console_editor_window.h"

namespace movra {

ConsoleGridView::ConsoleGridView(ConsoleGridModel& model, const QString& objectName, QWidget* parent)
    : QTableWidget(parent), model_(model) {
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int prevRow, int) {
        // A view row maps to model row row + fixedRows; with one fixed row, view row 0 is model
        // row 1. Repeating the same row is not reported as a selection.
        if (refreshing_ || row < 0 || row == prevRow) return;
        model_.setRow(row + model_.fixedRows());
        Q_EMIT rowSelected();
    });
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (refreshing_ || row < 0) return;
        model_.setRow(row + model_.fixedRows());
        Q_EMIT rowClicked();
    });
    refresh();
}

void ConsoleGridView::refresh() {
    refreshing_ = true;
    // The blocker silences currentCellChanged and cellClicked, and refreshing_ also guards the
    // handlers, so the restore below does not write the model back.
    const QSignalBlocker block(this);
    const int fixed = model_.fixedRows();
    setColumnCount(model_.colCount());
    setRowCount(model_.dataRows());
    QStringList heads;
    for (int c = 0; c < model_.colCount(); ++c) heads << (fixed > 0 ? model_.cell(0, c) : QString());
    setHorizontalHeaderLabels(heads);
    for (int r = 0; r < model_.dataRows(); ++r)
        for (int c = 0; c < model_.colCount(); ++c) {
            const QString text = model_.cell(r + fixed, c);
            QTableWidgetItem* it = item(r, c);
            // Items are created only for cells new to the view, and only then are fixed columns
            // painted in the button colour; existing items are reused.
            if (!it) {
                it = new QTableWidgetItem;
                if (c < model_.fixedCols()) it->setBackground(palette().button());
                setItem(r, c, it);
            }
            // Text is set only when it differs, so a refresh of a large grid rewrites just the
            // changed cells.
            if (it->text() != text) it->setText(text);
        }
    if (model_.hasCurrentRow()) {
        const int r = model_.row() - fixed;
        // With fixedCols 1, colCount 5 and no current column (-1), the cursor lands on column 1;
        // with every column fixed it falls back to 0.
        setCurrentCell(r, std::max(currentColumn(), model_.fixedCols() < model_.colCount() ? model_.fixedCols() : 0));
        selectRow(r);
    }
    refreshing_ = false;
    layOutColumns();
}

void ConsoleGridView::setColumnMultiples(std::vector<int> multiples) {
    multiples_ = std::move(multiples);
    layOutColumns();
}

void ConsoleGridView::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    layOutColumns();
}

void ConsoleGridView::showEvent(QShowEvent* e) {
    QTableWidget::showEvent(e);
    layOutColumns();
}

void ConsoleGridView::layOutColumns() {
    if (multiples_.empty()) return;
    const int unit = consoleGridUnit(width(), std::accumulate(multiples_.begin(), multiples_.end(), 0));
    // A column is never narrower than its head: at the editor's opening size
    // the heads stay whole and the grid scrolls sideways instead.
    const QFontMetrics fm = horizontalHeader()->fontMetrics();
    for (int c = 0; c < columnCount() && c < int(multiples_.size()); ++c) {
        const QString head = model_.fixedRows() > 0 ? model_.cell(0, c) : QString();
        const int headWidth = fm.horizontalAdvance(head) + 16;
        // With unit 20 and multiple 3 the column would be 60, but a head 70 wide gives 70 + 16 =
        // 86, and 86 wins.
        setColumnWidth(c, std::max(unit * multiples_[std::size_t(c)], headWidth));
    }
}

}  // namespace movra
