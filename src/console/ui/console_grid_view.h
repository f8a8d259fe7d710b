#pragma once
// A read-only row-select grid that shows a ConsoleGridModel: row 0 of the
// model is the header, the fixed column 0 the row number. The user's choice
// of a row moves the model's current row and is reported as a selection and,
// for a mouse click, as a click, in that order.
#include <QTableWidget>

#include <vector>

#include "console/console_grid_model.h"

namespace movra {

class ConsoleGridView : public QTableWidget {
    Q_OBJECT
public:
    ConsoleGridView(ConsoleGridModel& model, const QString& objectName, QWidget* parent = nullptr);

    ConsoleGridModel& model() { return model_; }
    // Shows the model as it stands (cells, rows, current row).
    void refresh();
    // Column widths as multiples of one unit of the grid's width.
    void setColumnMultiples(std::vector<int> multiples);

Q_SIGNALS:
    void rowSelected();
    void rowClicked();

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The head widths take the font the shown header really has.
    void showEvent(QShowEvent* e) override;

private:
    void layOutColumns();

    ConsoleGridModel& model_;
    std::vector<int> multiples_;
    bool refreshing_ = false;
};

}  // namespace movra
