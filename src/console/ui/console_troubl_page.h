#pragma once
// The page "Troubleshooting" of the console-data editor: the alarm tree, the
// route area with its window boxes, the bottom panel with the route buttons
// and the limits, and the floating window panel Pan_AddWind on which a route
// window is written.
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "console/console_troubl.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPalette;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace movra {

class ConsoleEditorState;
class ConsoleEditorWindow;

// A stored colour on the screen: system colours through the palette, others
// from their 0x00BBGGRR value; and a chosen colour back as a stored value.
QColor consoleQColor(std::int32_t c, const QPalette& palette);
std::int32_t consoleColorValue(const QColor& c);

class ConsoleTroublPage : public QWidget {
    Q_OBJECT
public:
    ConsoleTroublPage(ConsoleEditorState& state, QWidget* parent = nullptr);

    // Preparation at each show, in this order.
    void InitTroublPage();
    void CreateRouteWindowBoxes();
    void FillAlarmTree();

    // The selected node's entry in EventU; -1 with none selected.
    int selectedEntry() const;
    void ShowRouteWindows(int entry);
    void HighlightRouteWindow(int w);
    // Gives a node whose alarm got a route its "-->" mark.
    void TreeView1GetSelectedIndex(QTreeWidgetItem* node);
    // Click, change, Enter and right button on the tree all select the alarm.
    void TreeView1Click();

    void ButtNowMarshClick();
    void ButtTrEditClick();
    void ButtTrDelClick();
    void Memo9Click(int box);
    // The panel's contents as "Сохранить" would store them.
    RouteWindowForm panelForm() const;
    // The panel is open with text or settings not yet stored in the route.
    bool routePanelPending() const;
    // "Сохранить" of the panel; false when it refused and stays open.
    bool saveRoutePanel();
    void Button84Click();
    void Panel34Click();
    void SpEdMacCountWindChange();
    void SpinEdit_TpYesChange();
    void SpinEdit_TpNotChange();
    void CheckBox160Click();
    void ChBoxESCClick();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpEd_LwChange();
    void SpEd_LhChange();
    void SpEd_LkChange();
    // Cancel: the selected route again, the tree collapsed.
    void cancelRestored();

    int CurWindNum = -1;
    bool WindEditMode = false;
    // The alarm whose route the open window panel writes.
    int panelEntry_ = -1;
    // The colour dialog: the start colour in, the chosen one out (nothing when
    // cancelled). Tests put their own in.
    std::function<std::optional<QColor>(const QColor&)> pickColor;

    QTreeWidget* tree() const { return tree_; }
    QFrame* windowPanel() const { return panel_; }
    const std::vector<QPlainTextEdit*>& routeBoxes() const { return boxes_; }
    std::int32_t fillSample() const { return fillSample_; }
    std::int32_t fontSample() const { return fontSample_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RouteWindowForm panelOpened_;  // the panel as it was opened
    void buildWindowPanel();
    void layoutRouteBoxes();
    void setSamples(std::int32_t fill, std::int32_t font);
    void redrawSelectedRoute();
    void refreshRouteMarks();
    void setRouteButtons(bool hasRoute);
    void copyLimit(QSpinBox* spin, std::int32_t& limit);
    void chooseColor(std::int32_t& sample);
    void focusTree();

    ConsoleEditorState& state_;
    QTreeWidget* tree_ = nullptr;
    QScrollArea* routeArea_ = nullptr;
    QWidget* routeHost_ = nullptr;
    std::vector<QPlainTextEdit*> boxes_;
    QGroupBox* panel24_ = nullptr;
    QPushButton* buttNowMarsh_ = nullptr;
    QPushButton* buttTrEdit_ = nullptr;
    QPushButton* buttTrDel_ = nullptr;
    QSpinBox* spEdMacCountWind_ = nullptr;
    QSpinBox* spEdLw_ = nullptr;
    QSpinBox* spEdLh_ = nullptr;
    QSpinBox* spEdLk_ = nullptr;

    QFrame* panel_ = nullptr;  // Pan_AddWind
    QLabel* label54_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QLabel* staticText4_ = nullptr;
    QLabel* label70_ = nullptr;
    QPlainTextEdit* memo5_ = nullptr;
    QPlainTextEdit* memo6_ = nullptr;
    QPlainTextEdit* memo7_ = nullptr;
    QPlainTextEdit* memo8_ = nullptr;
    QPlainTextEdit* memo10_ = nullptr;
    QCheckBox* chBoxESC_ = nullptr;
    QCheckBox* checkBox160_ = nullptr;
    QCheckBox* cheBoxNormTr_ = nullptr;
    QSpinBox* spinTpYes_ = nullptr;
    QSpinBox* spinTpNot_ = nullptr;
    QGroupBox* groupBox50_ = nullptr;
    QGroupBox* groupBox51_ = nullptr;
    QWidget* panel34_ = nullptr;
    std::int32_t fillSample_ = clSkyBlue;
    std::int32_t fontSample_ = clWindowText;
    QPoint dragFrom_;
    bool dragging_ = false;
};

// Puts the page into the editor's frame "TabSh_TroublSut", plugs it into the
// preparation, Cancel and the close, and adds the editor's "Поиск" box.
ConsoleTroublPage* installTroublPage(ConsoleEditorWindow& window);

}  // namespace movra
