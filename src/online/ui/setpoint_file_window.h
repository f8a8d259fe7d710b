#pragma once
// TFormCreateFileUst "Формирование файла уставок": every setpoint of the
// project with its image value in a coloured ten-column grid. Online an edit
// is written into the drive at once and the drive's values are read again;
// offline (console projects, "Отключена микропрограмма") edits change the
// tables only. Saves and opens setpoint files, writes one into the drive's
// setpoint files 4, 5 or 6 and reads such a drive file back to disk.
#include <QColor>
#include <QWidget>

#include "core/ui/shell_window.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolButton;

namespace movra {

class UstCellEditors;

// The background of a cell of the file editor and the base-parameter window
// (invalid: the grid's own); `current` for the current row.
QColor ustFileCellBackground(int record, int column, bool current);
// The text of a cell of those grids: 0 the index, 1 name, 2 full name, 3 image
// value by the view and the live bases, 4 unit, 5 and 6 limits, 7 group, 8
// number, 9 default. Empty for a current value ("TEK").
QString ustFileCellText(int record, int column);

class SetpointFileWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit SetpointFileWindow(QWidget* parent = nullptr);
    ~SetpointFileWindow() override;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;

    // Data row r shows record r of TblParam.
    QString cellText(int row, int column) const;
    void refreshGrid();
    QString infoText() const;
    // The value of a data row is not known (see ustFileValueUnknown): greyed, with the reason as its hint.
    bool valueIsUnknown(int row) const;
    bool startEdit(int row);
    // Enter after an edit: the marked values go to the drive (online).
    void send();

    void saveFile();            // SpeedButton6
    void openFile();            // SpeedButton5
    // The file given (a recovery file), after the question about unsaved values.
    bool openFile(const QString& file);
    void writeFileToDrive();    // SpeedButton4
    void readCurrentAndSave();  // SpeedButton7
    void readDriveFile();       // SpeedButton1
    void baseParams();          // SpeedButton8
    void setFirmwareOff(bool on);
    void setView(int mode);

    QTableWidget* grid() const { return grid_; }
    UstCellEditors* editors() const { return editors_; }
    QLabel* statusPanel() const { return status_; }
    QCheckBox* firmwareOffBox() const { return offBox_; }
    QTextEdit* infoBox() const { return info_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Reads the setpoint file into the editor, which then names it.
    void loadFile(const QString& file);
    void endEdit(int kind, int how);
    // Saves the shown values into the file; refuses, saying which, while any
    // of them is not known. True when saved.
    bool saveImage(const QString& file);
    // Says which values are not known, when any is: true when it refused.
    bool refuseUnknownValues();
    QString chooseSetpointFile(bool forSave);
    // Before the shown file values are replaced ("Открыть") or dropped (the
    // window's close): asks whether to save them when they differ from the
    // file last opened or saved. False when the user cancelled (also the save
    // dialog). With dropOnNo, "Нет" puts the saved values back.
    bool askSaveChanges(bool dropOnNo);
    // The exit's safe default for unsaved values (the program ends on a stop
    // signal): they go into <project>_recovery_<time>.dtu beside the project,
    // which the log names. False when that file could not be written.

    QTableWidget* grid_ = nullptr;
    UstCellEditors* editors_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* offBox_ = nullptr;
    QRadioButton* views_[3] = {};
    QTextEdit* info_ = nullptr;
    QTimer* timer1_ = nullptr;
    bool shownOnce_ = false;
    // What the value being written differs by from the value typed.
    QString writtenNote_;
    // Whether the drive's bases were known when the grid was last drawn.
    int shownBasesKnown_ = -1;
};

using TFormCreateFileUst = SetpointFileWindow;

}  // namespace movra
