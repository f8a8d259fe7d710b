#pragma once
// The twin parameter pickers: TFormVixKartReg "Текущие параметры" (current
// values) and TFormVxKartReg "Уставки" (every other parameter). Opened modally
// by the register-map builder (mode 0: add to a table) or by the SCADA access
// page of the console-data editor (mode 1: add to an access list).
#include <QDialog>

#include <functional>
#include <vector>

#include "core/ui/shell_window.h"
#include "params/regmap_pickers.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QToolBar;
class QWidget;

namespace movra {

class PickerModel;

class ParamPickerWindow : public QDialog, public ShellWindow {
    Q_OBJECT
public:
    ParamPickerWindow(PickerKind kind, QWidget* parent = nullptr);
    ~ParamPickerWindow() override;

    // Set by the opener before showing.
    int IndexTab = 0;
    int LangIndex = -1;
    int ModeASU = 0;
    // What the opener offers: the builder activates a tab and refills its grid
    // (mode 0); the console-data editor refills its access-list grid (mode 1).
    std::function<void(int)> selectTabKart;
    std::function<void(int)> showTabKart;
    std::function<void()> refreshAccessList;

    PickerKind kind() const { return kind_; }
    // The opening steps (run when the window is shown).
    void prepare();
    void layoutControls();
    void tableSelected();
    void selectAll();
    void clearSelection();
    void selectByTree();
    void addClick();
    void timerTick();
    // The grid cursor to grid row r (1 .. rows); while Shift is held the row
    // left is toggled.
    void moveCursor(int gridRow);
    void clickRow(int gridRow);
    void setShiftDown(bool down) { ShiftDown = down; }

    bool ShiftDown = false;
    std::vector<int> RowList;

    QTableView* grid() const { return grid_; }
    QComboBox* tables() const { return combo_; }
    QPushButton* addButton() const { return add_; }
    QWidget* treeButton() const { return treeButton_; }
    QWidget* tablePanel() const { return panel_; }
    QToolBar* toolBar() const { return toolBar_; }
    // Grid row r's text in column c and its background (head row 0 included).
    QString cellText(int gridRow, int column) const;
    QColor rowColor(int gridRow) const;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refreshGrid();
    void fillTables();

    PickerKind kind_;
    PickerModel* model_;
    QToolBar* toolBar_;
    QWidget* treeButton_;
    QWidget* panel_;
    QAction* treeAction_ = nullptr;
    QAction* panelAction_ = nullptr;
    QLabel* tablesLabel_;
    QComboBox* combo_;
    QPushButton* add_;
    QTableView* grid_;
    QTimer* timer_;
    int cursorRow_ = 1;
};

}  // namespace movra
