#pragma once
// One page grid of the language editor: a table whose row 0 is the heading
// row (the view's header) and whose first columns are fixed item columns,
// followed by one column per language. The window owns the shape (columns,
// widths, rows, language headings); what the cells show and how an edit is
// written back belongs to the grid's LangGridCells, which the pages install
// with setCells, together with a delegate for drawing and the edit box when
// they need one. Rows are counted as in the grid: item i is row i + 1.
#include <QAbstractTableModel>
#include <QTableView>

#include <memory>
#include <vector>

namespace movra {

class LangGrid;

// The cells of one grid. A grid without cells shows its language headings
// and empty cells.
class LangGridCells {
public:
    virtual ~LangGridCells() = default;
    // Heading of fixed column `column`.
    virtual QString fixedHeading(const LangGrid& grid, int column) const {
        (void)grid, (void)column;
        return {};
    }
    // What cell (column, row >= 1) shows for a Qt item role.
    virtual QVariant cell(const LangGrid& grid, int column, int row, int role) const {
        (void)grid, (void)column, (void)row, (void)role;
        return {};
    }
    virtual bool editable(const LangGrid& grid, int column, int row) const {
        (void)grid, (void)column, (void)row;
        return false;
    }
    // Writes an ended edit back; true when the text was taken.
    virtual bool write(LangGrid& grid, int column, int row, const QString& text) {
        (void)grid, (void)column, (void)row, (void)text;
        return false;
    }
};

class LangGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LangGridModel(LangGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    void reshape(int columns, int rows);
    void headingsChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columns_ - 1)); }

private:
    LangGrid* grid_;
    int columns_ = 1;
    int rows_ = 1;  // the heading row included
};

class LangGrid : public QTableView {
    Q_OBJECT
public:
    explicit LangGrid(const QString& name, QWidget* parent = nullptr);

    int ColCount() const { return int(widths_.size()); }
    void setColCount(int n);
    int FixedCols() const { return fixed_; }
    void setFixedCols(int f) { fixed_ = f; }
    // A width of 0 hides the column.
    int ColWidth(int column) const;
    void setColWidth(int column, int width);
    int RowCount() const { return rows_; }
    void setRowCount(int n);
    // The heading row's text of a column (the language name of a language column).
    QString Heading(int column) const;
    void setHeading(int column, const QString& text);
    // The current row as the grid counts: 1 for the first item, also while none was chosen.
    int Row() const;
    int Col() const;

    LangGridCells* cells() const { return cells_.get(); }
    void setCells(std::unique_ptr<LangGridCells> cells);
    LangGridModel* gridModel() const { return model_; }

    // Whether a cell's edit box is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // Writes an open cell edit back and closes it.
    void commitOpenEdit();
    // Repaints headings and cells.
    void refresh();

Q_SIGNALS:
    // The current cell moved to another column or row.
    void cellSelected(int column, int row);

private:
    void applyWidths();
    LangGridModel* model_;
    std::unique_ptr<LangGridCells> cells_;
    std::vector<int> widths_{64};
    std::vector<QString> headings_{QString()};
    int fixed_ = 0;
    int rows_ = 1;
};

}  // namespace movra
