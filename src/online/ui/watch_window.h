#pragma once
// The watch window (TForm10, "Watch"): chosen net variables with their type,
// address and value, read from the plug-in's work memory ("локальная") or
// from the copy of the drive's memory ("по СОМ") that the dump reader fills.
// Local values are edited in place; the list is kept in <project>.wt.
#include <QWidget>

#include "core/ui/shell_window.h"
#include "online/watch_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace movra {

class WatchWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit WatchWindow(QWidget* parent = nullptr);
    ~WatchWindow() override;

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    // Rebuilds the rows from ListWatch and repaints every value.
    void rebuild();
    void repaintValues();

    // Grid actions as the user does them (row 0 is the first variable).
    void openChooser();                   // double-click on the last row's name cell
    void acceptChooser(const QString& name);
    void removeRow(int row);              // Delete on a variable row
    void beginEdit(int row);              // selecting a value cell
    void acceptEdit();                    // Enter or leaving the editor
    void cancelEdit();                    // Escape

    void readOnceClick();
    void readPeriodicClick();
    void stopClick();

    bool hex() const;
    bool local() const;
    QTableWidget* grid() const { return grid_; }
    QComboBox* chooser() const { return chooser_; }
    QLineEdit* editor() const { return editor_; }
    QCheckBox* decBox() const { return dec_; }
    QRadioButton* localBox() const { return local_; }
    QRadioButton* driveBox() const { return drive_; }
    QSpinBox* periodEdit() const { return period_; }
    QPushButton* button(int i) const { return buttons_[i]; }  // read once, periodic, stop

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void startReading(int periodMs);
    void setReading(bool on);
    void placeOverCell(QWidget* w, int row, int col, int indent);

    std::vector<WatchVar> vars_;
    QPushButton* buttons_[3] = {};
    QSpinBox* period_ = nullptr;
    QRadioButton* local_ = nullptr;
    QRadioButton* drive_ = nullptr;
    QCheckBox* dec_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QComboBox* chooser_ = nullptr;
    QLineEdit* editor_ = nullptr;
    QTimer* timer1_ = nullptr;
    int editRow_ = -1;
    bool exiting_ = false;  // keeps the editors' exit handlers from re-entering
};

}  // namespace movra
