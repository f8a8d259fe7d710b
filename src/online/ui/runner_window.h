#pragma once
// The functions window (TForm9, "Функции"): the function table in execution
// order with the next block and the stop block marked, and the commands of
// the function-table runner: reset, one block, the whole table, N passes on
// the runner thread, and "Прервать".
#include <QWidget>

#include <vector>

#include "core/ui/shell_window.h"
#include "online/runner_function_table.h"

class QLabel;
class QSpinBox;
class QTableWidget;
class QTimer;
class QToolButton;

namespace movra {

class RunnerWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit RunnerWindow(QWidget* parent = nullptr);
    ~RunnerWindow() override;
    // The size the window opens at: its working size, or more when its
    // controls need more, so that none of them is squeezed.
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({420, 400}); }

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    // Selects the next block's row, repaints, and shows "Шаг:" and "Цикл:".
    void ShowCycleState();

    int StopStep() const { return stopStep_; }
    // The double-click on a grid row (row 1 is block 0).
    void toggleStopRow(int row);
    // The runner thread or a run of the whole table is on.
    bool running() const;
    bool tableRunning() const;

    // The tool-bar commands.
    void sbOpenClick();        // "Сбросить микропрограмму"
    void SpeedButton3Click();  // "Выполнить одну функцию"
    void SpeedButton2Click();  // "Выполнить таблицу до конца"
    void SpeedButton1Click();  // "Выполить N циклов"
    void SpeedButton4Click();  // "Прервать"

    QTableWidget* grid() const { return grid_; }
    QSpinBox* passes() const { return passes_; }
    QLabel* stepLabel() const { return label1_; }
    QLabel* cycleLabel() const { return label2_; }
    QToolButton* button(int i) const { return buttons_[i]; }  // sbOpen, 3, 2, 1, 4

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void fillGrid();
    // Fills the grid again when the function order is no longer the one shown.
    void followOrder();
    // False, after refilling the grid, when the order changed since it was
    // filled: a command then runs nothing the user has not seen highlighted.
    bool orderShown();
    void paintRows();
    void paintRow(int row);
    void setRunning(bool on);
    // One slice of "Выполнить таблицу до конца", and the run's end by a stop.
    void tableSlice();
    void stopTable();
    void layoutColumns();

    QToolButton* buttons_[5] = {};
    QSpinBox* passes_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTimer* timer1_ = nullptr;
    int stopStep_ = -1;
    std::vector<int> shown_;  // the order the grid shows
    // The rows painted as the next block and the stop block.
    int paintedStep_ = -1;
    int paintedStop_ = -1;
    // The run of the whole table, one slice per tick of tableTimer_.
    QTimer* tableTimer_ = nullptr;
    FunctionTableRun table_;
    bool tableRunning_ = false;
    bool inSlice_ = false;
    bool closePending_ = false;
};

}  // namespace movra
