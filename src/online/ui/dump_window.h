#pragma once
// The memory-dump window (TForm16, "Dump памяти из привода"): reads the
// drive's LOG into DumpBuffer once or periodically and shows it as a table of
// words, each raw and scaled by a multiplier ("Base" columns).
#include <QWidget>

#include "core/ui/shell_window.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

namespace movra {

class DumpGridModel;

class DumpWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit DumpWindow(QWidget* parent = nullptr);
    ~DumpWindow() override;
    QSize sizeHint() const override { return QWidget::sizeHint().expandedTo({760, 420}); }  // as the functions window

    void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    // Lays the grid out again from the dump header (ShowDumpGrid).
    void ShowDumpGrid();

    void readOnceClick();
    void readPeriodicClick();
    void stopClick();
    void resetLogClick();

    QTableView* grid() const { return grid_; }
    QSpinBox* periodEdit() const { return period_; }
    QSpinBox* logEdit() const { return log_; }
    QSpinBox* scaleEdit() const { return scale_; }
    QCheckBox* decBox() const { return dec_; }
    QPushButton* button(int i) const { return buttons_[i]; }  // read, periodic, stop, reset LOG
    // Whether the grid shows the last read of this window's reader, and the line that says so.
    bool showsFreshRead() const;
    QLabel* statusLine() const { return status_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void startReading(int periodMs);
    void setReading(bool on);
    void showReport(bool fresh);

    QPushButton* buttons_[4] = {};
    QSpinBox* period_ = nullptr;
    QSpinBox* log_ = nullptr;
    QSpinBox* scale_ = nullptr;
    QCheckBox* dec_ = nullptr;
    QTableView* grid_ = nullptr;
    DumpGridModel* model_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace movra
