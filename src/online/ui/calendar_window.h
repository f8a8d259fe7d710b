#pragma once
// The calendar window TMovra_FormCalendar ("Календарь"): a month of the two
// calendar years as a 7 x 7 grid (weekday heads, then the days, the week from
// Monday), days off in red; a double-click toggles a day. Its tool bar saves
// the calendar file, writes either year into the drive and applies the state
// holidays. TFormEnterYear asks the year of a new calendar.
#include <QDialog>
#include <QWidget>

#include <array>

#include "core/ui/shell_window.h"

class QLabel;
class QSpinBox;
class QToolButton;
class QWidget;

namespace movra {

class CalendarWindow : public QWidget, public ShellWindow {
    Q_OBJECT
public:
    explicit CalendarWindow(QWidget* parent = nullptr);

    // After a new or opened calendar: January of the first year, the buttons
    // enabled and the navigation shown.
    void calendarLoaded();
    // The shown month: year index 0 or 1 and month 1..12.
    int shownYearIndex() const { return yearIndex_; }
    int shownMonth() const { return month_; }
    // sbNext, sbPrev, sbNextYear, sbPrevYear.
    void nextMonth();
    void prevMonth();
    void nextYear();
    void prevYear();
    // A double-click on a day cell ("Cell<row>_<col>").
    void toggleCell(const QString& cellName);
    // SpeedButton1: the state holidays into both years.
    void applyHolidays();
    // sbSave: the written path, empty when nothing was written.
    QString save();
    // SpeedButton3 (false) / SpeedButton2 (true).
    void writeYear(bool next);
    // Before the shown calendar is replaced or closed: a changed calendar asks
    // whether to save it ("Отмена", or a cancelled save dialog: false, keep it).
    // "Нет" drops the change.
    bool askSaveChanges();

    QLabel* cell(int row, int col) const;  // row 1 heads, 2..7 days; col 1..7
    QLabel* monthLabel() const { return labelMonth_; }
    QLabel* yearLabel() const { return label1_; }
    QToolButton* tool(const char* name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void showMonth();
    void updateYearLabel();

    int yearIndex_ = 0;
    int month_ = 1;
    QWidget* panel_;
    QWidget* nav_;
    QLabel* labelMonth_;
    QLabel* label1_;
    std::array<std::array<QLabel*, 7>, 7> cells_{};
    std::array<std::array<int, 7>, 6> dayNumbers_{};
};

// <project folder>/<project name>_Calendar.dta, the name the dialogs propose.
QString proposedCalendarPath();

// TFormEnterYear "Введите год".
class EnterYearDialog : public QDialog {
    Q_OBJECT
public:
    explicit EnterYearDialog(QWidget* parent = nullptr);
    QSpinBox* spin() const { return spin_; }

private:
    QSpinBox* spin_;
};

}  // namespace movra
