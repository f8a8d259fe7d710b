#pragma once
// The function-order dialog "Сортировка функций" (TForm5): the ordered blocks
// above, the blocks without a call number below. The user places the waiting
// blocks at the end of the order ("Выбрать", "Выбрать все"), moves ordered
// blocks up and down or takes one ("Взять") and puts it elsewhere
// ("Поставить"), and confirms with OK once nothing waits.
//
// It works on the data map of the "FuncOrder" modal (see compiler/func_order.h)
// and gives it back changed on OK.
#include <QDialog>
#include <QVariant>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace movra {

class FuncOrderWindow : public QDialog {
    Q_OBJECT
public:
    explicit FuncOrderWindow(const QVariantMap& data, QWidget* parent = nullptr);

    // The data with the order, the waiting blocks and the change flag as they are now.
    QVariantMap result() const;

    const std::vector<int>& order() const { return order_; }
    const std::vector<int>& waiting() const { return waiting_; }
    bool changed() const { return changed_; }

    // The context-menu items of a data row (row counted from 0), as captions
    // and tick marks; empty for a row that holds no block.
    struct MenuItem {
        QString caption;
        bool checkable = false;
        bool checked = false;
    };
    std::vector<MenuItem> contextItems(bool upperGrid, int row) const;

    // Sorting of the waiting blocks by a double click on the lower title row.
    void sortWaitingByColumn(int column);

    // × and Esc: a rearrangement is an edit, and they ask about it
    // ("Да" takes it as OK does, "Нет" drops it, "Отмена" keeps the window);
    // "Прервать" drops it without a question.
    void reject() override;
    // The order or the waiting list differs from what the dialog was given.
    bool rearranged() const { return order_ != orderAtOpen_ || waiting_ != waitingAtOpen_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fillOrder();
    void fillWaiting();
    void fillGrid(QTableWidget* grid, QLabel* total, const std::vector<int>& list);
    void selectOrderRow(int row);
    void updateMoveButtons();
    void updateChooseButtons();
    void choose(int waitingRow);
    void onChoose();
    void onChooseAll();
    void onUp();
    void onDown();
    void onTake();
    void onPut();
    void showContextMenu(QTableWidget* grid, bool upper, const QPoint& pos);
    int selectedRow(QTableWidget* grid, const std::vector<int>& list) const;
    void layoutColumns();

    QVariantMap data_;
    std::vector<int> order_;
    std::vector<int> waiting_;
    std::vector<int> orderAtOpen_;
    std::vector<int> waitingAtOpen_;
    bool changed_ = false;
    bool adr32_ = false;
    int taken_ = -1;

    QTableWidget* grid1_;
    QTableWidget* grid2_;
    QLabel* label3_;
    QLabel* label4_;
    QPushButton* choose_;
    QPushButton* chooseAll_;
    QToolButton* up_;
    QToolButton* down_;
    QPushButton* take_;
    QPushButton* put_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

// Shows the dialog modally on `data`; true (and data replaced by the result)
// on OK, false on "Прервать" or when the window is closed.
bool runFuncOrderDialog(QVariant& data, QWidget* parent = nullptr);

}  // namespace movra
