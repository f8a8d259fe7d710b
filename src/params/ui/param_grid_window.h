#pragma once
// TForm6 "Система параметров": the whole parameter system as a grid, one row
// per record of TblParam, every property that differs from the reserve copy of
// the last build marked in colour. The grid reads the live table at every
// paint; the value view ("по Base", "Проценты", "Без пересчета") is the global
// one the other parameter editors share.
//
// In-cell editing and the tool-bar commands are built on top of this window:
// editRequested() says which cell the user wants to edit (Enter or a double
// click), gridMoved() that an open editor must follow its cell (a click or a
// scroll), cellRectInWindow() where the cell is, and the tool-bar controls are
// reached by their names.
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <vector>

#include "core/ui/shell_window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;

namespace movra {

class ParamGridModel;

// The header row: each title word-wrapped at its blanks inside the cell less
// 3 pixels on the left, top and right; the row grows to the tallest title plus
// 3 pixels and never shrinks.
class ParamGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit ParamGridHeader(QWidget* parent = nullptr);
    // Centred titles (a grid at least three quarters of the screen wide) or left-aligned.
    void setCentred(bool on) { centred_ = on; }
    bool centred() const { return centred_; }
    int rowHeight() const { return height_; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    void grow(int textHeight) const;
    bool centred_ = false;
    mutable int height_ = 0;
};

// A cell: filled with its mark's colour and black text, or the grid's own
// background and selection; the text 8 pixels from the left edge (the name
// column 1 pixel) and 3 pixels below the top.
//
// A text is laid out once and kept (by its text, for the font it was laid out
// in) while it is shown: a repaint or a scroll over cells already seen draws
// their glyphs without shaping them again.
class ParamGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The column whose text starts 1 pixel from the left edge (the name column).
    void setNarrowColumn(int column) { narrow_ = column; }
    // Lays a text out ahead of its paint.
    void prepare(const QString& text, const QFont& font) const {
        if (!text.isEmpty()) laidOut(text, font);
    }

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    int narrow_ = 1;
    mutable QHash<QString, QStaticText> texts_;
    mutable QFont textFont_;
};

// The grid: a paint starts a new round of the model's per-row change marks.
// Once the grid is idle after a paint, the texts of the page above and the
// page below the shown rows are laid out, so paging shows them at once.
class ParamGridView : public QTableView {
    Q_OBJECT
public:
    explicit ParamGridView(ParamGridModel* model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void prepareNeighbourPages();

    ParamGridModel* model_;
    bool preparing_ = false;
};

class ParamGridWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit ParamGridWindow(QWidget* parent = nullptr);
    ~ParamGridWindow() override;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

    // Rows and columns from the table and CountVer, then a repaint.
    void ShowStringGrid1();
    // The value view 0..2: sets the global view, repaints, "Round" only in 0.
    void setView(int mode);

    ParamGridView* grid() const { return grid_; }
    ParamGridModel* gridModel() const { return model_; }
    ParamGridHeader* header() const { return header_; }
    QStatusBar* statusBar() const { return status_; }
    QRadioButton* viewButton(int mode) const { return views_[mode]; }
    QPushButton* roundButton() const { return round_; }
    QPushButton* addAttrButton() const { return addAttr_; }
    QPushButton* extraFlagsButton() const { return extraFlags_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* counterLabel() const { return counter_; }
    // Over an empty grid: why it is empty and what to do (build first).
    QLabel* emptyHint() const { return hint_; }
    // Says the table is not the last build's (that build failed).
    QLabel* staleNote() const { return staleNote_; }
    // The cell (row = record) relative to this window; empty when not shown.
    QRect cellRectInWindow(int row, int column) const;

    // The widths the window starts with: header-text widths without
    // <project>.ini, else the designed 70 pixels under the stored widths; then
    // the column rules of the project settings.
    std::vector<int> initialWidths() const;
    // Header text with a blank on each side, in the window's font.
    int headerTextWidth(int column) const;

Q_SIGNALS:
    // Enter in the grid (the current cell) or a double click (the cell under the mouse).
    void editRequested(int row, int column);
    // A click in the grid or a scroll: an open cell editor follows its cell.
    void gridMoved();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void layToolBar();
    void applyWidths(const std::vector<int>& widths);
    void storeWidths();
    void showEmptyHint();

    ParamGridModel* model_ = nullptr;
    ParamGridView* grid_ = nullptr;
    ParamGridHeader* header_ = nullptr;
    QWidget* toolBar_ = nullptr;
    QWidget* viewPanel_ = nullptr;
    QRadioButton* views_[3] = {};
    QPushButton* round_ = nullptr;
    QPushButton* addAttr_ = nullptr;
    QPushButton* extraFlags_ = nullptr;
    std::vector<QToolButton*> speedButtons_;
    QProgressBar* progress_ = nullptr;
    QLabel* counter_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* panel0_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* staleNote_ = nullptr;
    QTimer* selTimer_ = nullptr;
    bool shownOnce_ = false;
};

using TForm6 = ParamGridWindow;

}  // namespace movra
