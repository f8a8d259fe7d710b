#pragma once
// TForm17 "Чтение/запись уставок": the engineer picks parameters from the tree
// of groups into a grid, reads their values from the drive once or
// periodically (and their powers and units with 0x67), edits a value in place
// (written into the drive at once) and saves the values last read as a
// setpoint file. The list of picked parameters lives in <project>.rwp.
#include <QWidget>

#include <vector>

#include "core/ui/shell_window.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace movra {

class UstCellEditors;

class SetpointWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit SetpointWindow(QWidget* parent = nullptr);
    ~SetpointWindow() override;

    void receiveSetpointTree(const SetpointTree& tree) override;
    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

    // The parameter list (indices into TblParam) and the read flag.
    const std::vector<int>& list() const { return list_; }
    bool readFlag() const { return readFlag_; }
    // Appends a parameter unless listed; selects its row.
    void addParameter(int index);
    void moveEntry(int from, int to);
    void removeEntry(int row);
    // The text a grid cell shows (data rows from 0).
    QString cellText(int row, int column) const;
    // The value of a data row is an old one: the last read got no answer for it.
    bool valueIsOld(int row) const;
    // Why a data row's value is not the drive's as last read (empty when it is):
    // never read, left old by a read, or its write not confirmed.
    QString valueUnknownReason(int row) const;
    void refreshGrid();

    // The commands of the buttons.
    void readOnce();                 // SpeedButton2
    void readPeriodically();         // SpeedButton1
    void stopReading();              // SpeedButton3
    void readPowersOnce();           // sbReadStep
    void readPowersPeriodically();   // sbReadStepForTime
    void stopReadingPowers();        // sbStopReadStep
    void saveFile();                 // SpeedButton4
    void setReadGroup(bool on);      // CheckBox1
    void setRead67(bool on);         // CheckBox2
    // Opens the editor of a data row's value (column 6); false when none opens.
    bool startEdit(int row);
    UstCellEditors* editors() const { return editors_; }

    QTableWidget* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }
    QLabel* statusPanel() const { return status_; }
    QToolButton* button(const QString& name) const;
    QSpinBox* periodEdit() const { return period_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The resize rule: columns 2 to 5 share the width beside columns 0 and 1, column 6 twice as much.
    void fitColumns();
    void markOldValue(QTableWidgetItem* it, int row);
    void setPolling(bool polling);
    void setPowerPolling(bool polling);
    void afterCommit();
    // Reads the drive's bases before the values when the list shows a based
    // setpoint and they are not known for this session; false when the
    // window closed meanwhile.
    bool readBasesWithValues();
    void endEdit(int kind, int how);
    int intensivePeriod(int normal) const;

    QSplitter* split_ = nullptr;
    int openedTreeWidth_ = -1;  // the tree's width once placed at the opening
    QTreeWidget* tree_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* status_ = nullptr;
    QSpinBox* period_ = nullptr;
    QCheckBox* groupBox_ = nullptr;
    QCheckBox* read67Box_ = nullptr;
    QToolButton* readOnce_ = nullptr;
    QToolButton* readTimed_ = nullptr;
    QToolButton* stop_ = nullptr;
    QToolButton* readStep_ = nullptr;
    QToolButton* readStepTimed_ = nullptr;
    QToolButton* stopStep_ = nullptr;
    QToolButton* save_ = nullptr;
    UstCellEditors* editors_ = nullptr;
    QTimer* timer2_ = nullptr;
    std::vector<int> list_;
    bool readFlag_ = false;
    bool widthsRead_ = false;
    // The value view the grid was last drawn in: another window's view
    // buttons change it, and the grid follows without waiting for a read.
    int shownView_ = -1;
    // Whether the drive's bases were known when the grid was last drawn.
    int shownBasesKnown_ = -1;
    int dragRow_ = -1;
    // What the value being written differs by from the value typed.
    QString writtenNote_;
};

using TForm17 = SetpointWindow;

}  // namespace movra
