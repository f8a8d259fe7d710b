#pragma once
// TFormBaseID "Синхронизация  Base ID": the netlist's Base ID list and the
// working list side by side as two grids over the lists, coloured by the
// comparison, with the commands that move IDs and data between them and
// that generate, reset, add and delete Base ID entries. Closing it saves the
// working list to the project type's Base ID file; a failed save keeps the
// window unless the user lets the list go.
#include <QColor>
#include <QWidget>

#include <array>

#include "core/ui/shell_window.h"
#include "params/base_id_sync.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace movra {

class BaseIDGridModel;

class BaseIDWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit BaseIDWindow(QWidget* parent = nullptr);
    ~BaseIDWindow() override;
    // Windows shown and not closed.
    static int openCount();

    BaseIDSync& sync() { return sync_; }
    const BaseIDSync& sync() const { return sync_; }
    QTableView* grid(BaseIDSide side) const { return side == BaseIDSide::Net ? netGrid_ : baseGrid_; }

    // The look of a value cell (columns 1..8) of grid row `row` (0-based
    // entry index) as the draw handler paints it; `normal` when the grid's
    // own look applies.
    struct CellLook {
        QColor background, text;
        bool normal = true;
    };
    CellLook cellLook(BaseIDSide side, int row, int column) const;
    QString cellText(BaseIDSide side, int row, int column) const;

    bool paintingSuspended() const { return suspended_; }
    bool wholeSelection() const { return wholeSelection_; }

    // The handlers, as the buttons and check boxes run them.
    void FormActivate();
    void generateClick();
    void moveIDsClick();
    void moveDataClick();
    void resetNetClick();
    void resetBaseClick();
    void addClick();
    void deleteClick();
    void selectAllClick(BaseIDSide side);
    void walkClick(BaseIDSide side, bool paired, bool up);
    void timerTick();
    // Rows first..last of a grid selected, `current` its current row.
    void selectRows(BaseIDSide side, int first, int last, int current);

    void afterCreate() override;
    // A list kept in a recovery file becomes the working list, shown as an
    // edit of this window: its close asks about it, and "Нет" there puts
    // back the list the window opened with.
    void takeRecoveredList(std::vector<TBaseIDParam> list);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool counted_ = false;  // counted in openCount()
    // The working list as the window found it: "Нет" to the close question
    // puts it back, so the declined edits are neither asked about again nor
    // written by a later save.
    std::vector<TBaseIDParam> workAtOpen_;
    bool unsavedAtOpen_ = false;
    void build();
    void layoutControls();
    void compare();
    void refreshGrids();
    void repaintGrids();
    void filterClicked();
    void criterionClicked();
    void allFiltersClicked();
    BaseIDRange selection(BaseIDSide side) const;
    int currentRow(BaseIDSide side) const;
    int topRow(BaseIDSide side) const;
    void restoreView(BaseIDSide side, int top, int current);
    void setWalkCaptions(BaseIDSide side, int row);

    BaseIDSync sync_;
    bool suspended_ = false;
    bool wholeSelection_ = false;
    bool settingFilters_ = false;

    QWidget* panel_ = nullptr;
    QGroupBox* netBox_ = nullptr;
    QGroupBox* baseBox_ = nullptr;
    QGroupBox* filterBox_ = nullptr;
    QTableView* netGrid_ = nullptr;
    QTableView* baseGrid_ = nullptr;
    BaseIDGridModel* netModel_ = nullptr;
    BaseIDGridModel* baseModel_ = nullptr;
    std::vector<QPushButton*> netButtons_, baseButtons_;
    // Per side: paired up, paired down, unpaired up, unpaired down.
    std::array<QPushButton*, 4> netWalk_{}, baseWalk_{};
    std::array<QLabel*, 2> netPanels_{}, basePanels_{};
    QPushButton *generate_ = nullptr, *netSelectAll_ = nullptr, *netReset_ = nullptr, *moveData_ = nullptr;
    QPushButton *baseReset_ = nullptr, *add_ = nullptr, *moveIDs_ = nullptr, *baseSelectAll_ = nullptr,
                *delete_ = nullptr;
    QCheckBox* compareBox_ = nullptr;
    std::array<QCheckBox*, 7> criteria_{};
    QCheckBox* allFilters_ = nullptr;
    QCheckBox* typeDigits_ = nullptr;
    QCheckBox* decimalIDs_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace movra
