#pragma once
// The watch window (TForm10, "Watch"): chosen net variables with their type,
// address and value, read from the plug-in's work memory ("локальная") or
// from the copy of the drive's memory ("по СОМ") that the dump reader fills.
// Local values are edited in place; the list is kept in <project>.wt.
#include "online/ui/watch_grid_window.h"
#include "online/watch_model.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace movra {

class WatchWindow : public WatchGridWindow {
    Q_OBJECT
public:
    explicit WatchWindow(QWidget* parent = nullptr);
    ~WatchWindow() override;
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({520, 360}); }  // as the functions window

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void rebuild() override;
    void repaintValues() override;
    void openChooser() override;
    void removeRow(int row) override;
    // Selecting a value cell of a variable row opens the editor (local values only).
    void beginEdit(int row);

    void readOnceClick();
    void readPeriodicClick();
    void stopClick();

    bool local() const;
    QRadioButton* localBox() const { return local_; }
    QRadioButton* driveBox() const { return drive_; }
    QSpinBox* periodEdit() const { return period_; }
    QPushButton* button(int i) const { return buttons_[i]; }  // read once, periodic, stop
    // Whether "Чтение данных по времени" reads the work memory at its period.
    bool readingLocally() const;
    // What the load of <project>.wt did not take (names kept in the file, or
    // the whole file refused); hidden when it took everything.
    QLabel* listNotice() const { return listNotice_; }
    // Why the values "по СОМ" are not the drive's now (the last read was
    // refused or unanswered); hidden while they are, and for local values.
    QLabel* readNotice() const { return readNotice_; }
    // The values "по СОМ" shown are an earlier read: greyed and told.
    bool driveValuesOld() const;

protected:
    void added(const QString& item) override;
    bool written(int row, int col, const QString& text, QString& why) override;
    bool editCharAllowed(QChar c) const override;
    void cellSelected(int row, int col) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The watched variable of a grid row, or null.
    const WatchVar* varOfRow(int row) const;
    void startReading(int periodMs);
    void setReading(bool on);

    std::vector<WatchVar> vars_;
    // The running (or last) read's plan, and the variables a whole read of
    // the drive gave since the build: only they show a value "по СОМ".
    WatchReadPlan plan_;
    std::vector<int> readVars_;
    QPushButton* buttons_[3] = {};
    QSpinBox* period_ = nullptr;
    QRadioButton* local_ = nullptr;
    QRadioButton* drive_ = nullptr;
    QTimer* timer1_ = nullptr;
    // "локальная": the reads take the plug-in's work memory, at the period
    // while this runs (a drive read would fill the drive's copy, not shown).
    QTimer* localTimer_ = nullptr;
    QLabel* listNotice_ = nullptr;
    QLabel* readNotice_ = nullptr;
};

}  // namespace movra
