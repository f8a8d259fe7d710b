/*
 * Builds the calendar window and the dialog that asks the year of a new calendar. The window shows
 * one month of the two years held by calendarState(). showMonth lays that month into the 7 x 7
 * label grid and records each cell's day in dayNumbers_, which toggleCell reads back when
 * eventFilter reports a double-click. Every tool button starts disabled and the navigation hidden
 * until calendarLoaded runs, which must come once the model holds a calendar. save, writeYear and
 * askSaveChanges share the model's CalendarModified flag: a successful save or drive write clears
 * it, and closing asks only while it is set.
 */
#include "online/ui/calendar_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/project_file.h"
#include "core/ui/dialog_buttons.h"
#include "core/recovery_file.h"
#include "core/ui/stop_signals.h"
#include "link/drive_file_threads.h"
#include "online/calendar_model.h"
#include "online/calendar_writer.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Background of a day whose entry in the month array is 1. kWorkStyle serves every other day cell
// and the blank cells.
const QString kOffStyle = QStringLiteral("background-color: rgb(255,128,128);");
const QString kWorkStyle = QStringLiteral("background-color: white;");
// The description and the pattern are joined by '|', the form this file passes to
// saveFileNameCompleted.
const QString kDtaFilter = QStringLiteral(u"Файлы календаря|*.dta");

// The button is made disabled here; calendarLoaded enables it later by object name through tool(),
// so this name must match the names used there.
QToolButton* toolButton(QWidget* parent, const QString& text, const QString& hint, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setEnabled(false);
    return b;
}

}  // namespace

QString proposedCalendarPath() {
    const QString folder = projectFolder();
    const QString name = QFileInfo(projectFileState().ProjectPath).completeBaseName() + QStringLiteral("_Calendar.dta");
    return folder + QLatin1Char('/') + name;
}

CalendarWindow::CalendarWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Movra_FormCalendar"));
    setWindowTitle(QStringLiteral(u"Календарь"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QHBoxLayout;
    auto* sbSave = toolButton(this, QStringLiteral(u"Сохранить"), QStringLiteral(u"Сохранить файл"), "sbSave");
    auto* b3 = toolButton(this, QStringLiteral(u"Текущий год"), QStringLiteral(u"Записать в привод текущий год"),
                          "SpeedButton3");
    auto* b2 = toolButton(this, QStringLiteral(u"Следующий год"), QStringLiteral(u"Записать в привод следующий год"),
                          "SpeedButton2");
    auto* b1 = toolButton(this, QStringLiteral(u"Праздники"),
                          QStringLiteral(u"Установить государственные праздники"), "SpeedButton1");
    for (QToolButton* b : {sbSave, b3, b2, b1}) bar->addWidget(b);
    bar->addStretch();
    connect(sbSave, &QToolButton::clicked, this, [this] { save(); });
    // SpeedButton3 writes the first year (next = false) and SpeedButton2 the second.
    connect(b3, &QToolButton::clicked, this, [this] { writeYear(false); });
    connect(b2, &QToolButton::clicked, this, [this] { writeYear(true); });
    connect(b1, &QToolButton::clicked, this, [this] { applyHolidays(); });

    nav_ = new QWidget(this);
    auto* nav = new QHBoxLayout(nav_);
    nav->setContentsMargins(0, 0, 0, 0);
    auto* prevYearB = toolButton(nav_, QStringLiteral("<<"), QStringLiteral(u"Предыдущий год"), "sbPrevYear");
    auto* prevB = toolButton(nav_, QStringLiteral("<"), QStringLiteral(u"Предыдущий месяц"), "sbPrev");
    auto* nextB = toolButton(nav_, QStringLiteral(">"), QStringLiteral(u"Следующий месяц"), "sbNext");
    auto* nextYearB = toolButton(nav_, QStringLiteral(">>"), QStringLiteral(u"Следующий год"), "sbNextYear");
    labelMonth_ = new QLabel(nav_);
    labelMonth_->setObjectName(QStringLiteral("LabelMonth"));
    labelMonth_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    labelMonth_->setAlignment(Qt::AlignCenter);
    labelMonth_->setMinimumWidth(110);
    label1_ = new QLabel(nav_);
    label1_->setObjectName(QStringLiteral("Label1"));
    nav->addWidget(prevYearB);
    nav->addWidget(prevB);
    nav->addWidget(labelMonth_);
    nav->addWidget(nextB);
    nav->addWidget(nextYearB);
    nav->addSpacing(12);
    nav->addWidget(label1_);
    nav->addStretch();
    // The navigation stays hidden until calendarLoaded, so no month or year can be stepped before
    // a calendar exists.
    nav_->hide();
    connect(prevYearB, &QToolButton::clicked, this, [this] { prevYear(); });
    connect(prevB, &QToolButton::clicked, this, [this] { prevMonth(); });
    connect(nextB, &QToolButton::clicked, this, [this] { nextMonth(); });
    connect(nextYearB, &QToolButton::clicked, this, [this] { nextYear(); });

    // CreateCalendarCells: the 7 x 7 grid of panels.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PanelCalendar"));
    auto* grid = new QGridLayout(panel_);
    grid->setSpacing(1);
    static const char16_t* heads[7] = {u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб", u"Вс"};
    QFont f = font();
    f.setBold(true);
    f.setPointSize(12);
    // Rows and columns count from 1, as cell() does, while cells_ stores them from 0. Row 1 holds
    // the raised weekday heads, Monday first. Rows 2..7 are the day cells; a 31-day month that
    // starts on Sunday reaches row 7.
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            auto* l = new QLabel(panel_);
            l->setFont(f);
            l->setAlignment(Qt::AlignCenter);
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(r == 1 ? QFrame::Raised : QFrame::Sunken);
            l->setAutoFillBackground(true);
            l->setMinimumSize(44, 32);
            if (r == 1) {
                l->setObjectName(QStringLiteral("DayOfWeek") + QString::number(c));
                l->setText(QString::fromUtf16(heads[c - 1]));
            } else {
                l->setObjectName(QStringLiteral("Cell") + QString::number(r) + QLatin1Char('_') + QString::number(c));
                l->setStyleSheet(kWorkStyle);
                // Only day cells get the filter, so eventFilter never sees a double-click on a
                // weekday head.
                l->installEventFilter(this);
            }
            grid->addWidget(l, r - 1, c - 1);
            cells_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = l;
        }
    for (int i = 0; i < 7; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    panel_->hide();

    auto* l = new QVBoxLayout(this);
    l->addLayout(bar);
    l->addWidget(nav_);
    l->addWidget(panel_, 1);
    // The year line is filled and the navigation shown only once a calendar
    // is open: reserve the widest text now, so that the window opens wide
    // enough for it (a frame in the client area does not grow with its content).
    label1_->setMinimumWidth(label1_->fontMetrics().horizontalAdvance(QStringLiteral(u"Следующий год - 0000")) + 4);
    const QMargins m = l->contentsMargins();
    // The window is at least 420 x 360, and wider when the navigation row with its reserved year
    // text needs more.
    resize(std::max(420, nav->minimumSize().width() + m.left() + m.right()), 360);
}

// Positions outside 1..7 return nullptr, so callers that compute a position must keep it inside
// the grid.
QLabel* CalendarWindow::cell(int row, int col) const {
    if (row < 1 || row > 7 || col < 1 || col > 7) return nullptr;
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

QToolButton* CalendarWindow::tool(const char* name) const { return findChild<QToolButton*>(QString::fromLatin1(name)); }

// The view always starts on January of year index 0, where no earlier month exists, so only the
// forward buttons are enabled.
void CalendarWindow::calendarLoaded() {
    yearIndex_ = 0;
    month_ = 1;
    nav_->show();
    panel_->show();
    tool("sbPrev")->setEnabled(false);
    tool("sbPrevYear")->setEnabled(false);
    tool("sbNext")->setEnabled(true);
    tool("sbNextYear")->setEnabled(true);
    for (const char* b : {"sbSave", "SpeedButton1", "SpeedButton2", "SpeedButton3"}) tool(b)->setEnabled(true);
    showMonth();
}

void CalendarWindow::updateYearLabel() {
    const int year = calendarState().CalendarYear;
    // For CalendarYear Y, index 0 shows Y and index 1 shows Y + 1.
    label1_->setText(yearIndex_ == 0 ? QStringLiteral(u"Текущий год - ") + QString::number(year)
                                     : QStringLiteral(u"Следующий год - ") + QString::number(year + 1));
}

void CalendarWindow::showMonth() {
    const CalendarState& s = calendarState();
    // month_ counts from 1 and the array index from 0. Element 0 of the month array places the 1st
    // in the week, and element d is the state of day d.
    const CalendarMonth& m = s.CalendarDays[static_cast<std::size_t>(yearIndex_)][static_cast<std::size_t>(month_ - 1)];
    labelMonth_->setText(monthName(month_));
    updateYearLabel();
    // ClearCalendarCells.
    for (int r = 2; r <= 7; ++r)
        for (int c = 1; c <= 7; ++c) {
            // Every day cell is blanked and its day number zeroed first, so the cells the month
            // does not reach stay empty and ignore double-clicks.
            cell(r, c)->clear();
            cell(r, c)->setStyleSheet(kWorkStyle);
            dayNumbers_[static_cast<std::size_t>(r - 2)][static_cast<std::size_t>(c - 1)] = 0;
        }
    // DaysInMonth gets the real year of the shown index, so February follows that year's own
    // length.
    const int year = s.CalendarYear + yearIndex_;
    // Turns element 0 into a Monday-first column: 1 goes to column 7 (Вс) and any other n to
    // column n - 1, so 2 lands on Пн and 4 on Ср.
    int col = m[0] == 1 ? 7 : m[0] - 1;
    int row = 2;
    // Days fill left to right and wrap to the next row after Sunday. A 30-day month starting in
    // column 3 puts day 5 in column 7 and day 6 in row 3, column 1.
    for (int d = 1; d <= DaysInMonth(year, month_); ++d) {
        QLabel* l = cell(row, col);
        l->setText(QString::number(d));
        l->setStyleSheet(m[static_cast<std::size_t>(d)] == 1 ? kOffStyle : kWorkStyle);
        dayNumbers_[static_cast<std::size_t>(row - 2)][static_cast<std::size_t>(col - 1)] = d;
        if (++col > 7) {
            col = 1;
            ++row;
        }
    }
}

void CalendarWindow::nextMonth() {
    // Stepping stops at December of the second year, the last month held.
    if (yearIndex_ == 1 && month_ == 12) return;
    // December of year 0 rolls over to January of year 1.
    if (++month_ > 12) {
        month_ = 1;
        yearIndex_ = 1;
    }
    if (yearIndex_ == 1 && month_ == 12) tool("sbNext")->setEnabled(false);
    // On entering year 1 the year buttons swap: a step back a year becomes possible, a step
    // forward no longer is.
    if (yearIndex_ == 1 && month_ == 1) {
        tool("sbPrevYear")->setEnabled(true);
        tool("sbNextYear")->setEnabled(false);
    }
    // After any step forward an earlier month exists.
    tool("sbPrev")->setEnabled(true);
    showMonth();
}

void CalendarWindow::prevMonth() {
    // Stepping back stops at January of the first year.
    if (yearIndex_ == 0 && month_ == 1) return;
    if (--month_ < 1) {
        month_ = 12;
        yearIndex_ = 0;
    }
    if (yearIndex_ == 0 && month_ == 1) tool("sbPrev")->setEnabled(false);
    // On returning to December of year 0, a step forward a year is possible again and a step back
    // a year no longer is.
    if (yearIndex_ == 0 && month_ == 12) {
        tool("sbNextYear")->setEnabled(true);
        tool("sbPrevYear")->setEnabled(false);
    }
    tool("sbNext")->setEnabled(true);
    showMonth();
}

void CalendarWindow::nextYear() {
    // This works only from year 0 and always lands on January of year 1. That month has a previous
    // one, so sbPrev is enabled.
    if (yearIndex_ != 0) return;
    yearIndex_ = 1;
    month_ = 1;
    tool("sbNextYear")->setEnabled(false);
    tool("sbPrevYear")->setEnabled(true);
    tool("sbPrev")->setEnabled(true);
    tool("sbNext")->setEnabled(true);
    showMonth();
}

void CalendarWindow::prevYear() {
    // This works only from year 1 and lands on January of year 0. Nothing is earlier, so sbPrev is
    // disabled.
    if (yearIndex_ != 1) return;
    yearIndex_ = 0;
    month_ = 1;
    tool("sbPrevYear")->setEnabled(false);
    tool("sbPrev")->setEnabled(false);
    tool("sbNextYear")->setEnabled(true);
    tool("sbNext")->setEnabled(true);
    showMonth();
}

void CalendarWindow::toggleCell(const QString& cellName) {
    // CellDayNumber: "Cell<row>_<col>".
    if (!cellName.startsWith(QStringLiteral("Cell"))) return;
    // "Cell3_5" leaves "3_5", giving r 3 and c 5, which reads dayNumbers_[1][4]. A part that is
    // not a number becomes 0 and fails the range check.
    const QStringList rc = cellName.mid(4).split(QLatin1Char('_'));
    if (rc.size() != 2) return;
    const int r = rc[0].toInt(), c = rc[1].toInt();
    if (r < 2 || r > 7 || c < 1 || c > 7) return;
    const int day = dayNumbers_[static_cast<std::size_t>(r - 2)][static_cast<std::size_t>(c - 1)];
    // Zero marks a cell that the shown month leaves empty.
    if (day == 0) return;
    ToggleDayOff(yearIndex_, month_, day);
    // The month is redrawn from the model, so the cell colour follows whatever ToggleDayOff
    // stored.
    showMonth();
}

void CalendarWindow::applyHolidays() {
    QString error;
    if (!applyStateHolidays(&error))
        dialogs().messageBox(error, drivefiletext::errorTitle(), mb::IconError);
    // The month is redrawn even after an error, so the grid shows what the model holds now.
    showMonth();
}

QString CalendarWindow::save() {
    CalendarState& s = calendarState();
    // An unchanged calendar is not saved and yields an empty path, the same result as a cancel or
    // a failure.
    if (!s.CalendarModified) return QString();
    // The dialog proposes CalendarFileName when it is known, else the name built from the project.
    const QString proposed = s.CalendarFileKnown ? s.CalendarFileName : proposedCalendarPath();
    const QString path = saveFileNameCompleted(QStringLiteral(u"Сохранить файл"), proposed, kDtaFilter);
    if (path.isEmpty()) return QString();
    QString error;
    const QString written = saveCalendarFile(path, &error);
    // On failure the error is shown and CalendarModified stays set, so a later close still asks.
    if (written.isEmpty())
        dialogs().messageBox(notWrittenText(path, error),
                             drivefiletext::errorTitle(), mb::IconError);
    // The file now holds what the window shows: a write sends it as it is and
    // the close has nothing to ask.
    else {
        s.CalendarModified = false;
        // Passes the same "calendar" key that askSaveChanges gives askToSaveEdits.
        recoveryDataSaved(QStringLiteral("calendar"));
    }
    return written;
}

void CalendarWindow::writeYear(bool next) {
    CalendarState& s = calendarState();
    const bool modified = s.CalendarModified;
    // An unchanged calendar is written from CalendarFileName. A changed one must first go through
    // save() and its dialog.
    const QString path = modified ? save() : s.CalendarFileName;
    // A cancelled save dialog cancels the write: started on no file, it could
    // only fail, and it would count the unsaved calendar as gone to the drive,
    // after which neither "Сохранить" nor a write would offer to save it again.
    if (modified && path.isEmpty()) return;
    // While a pult write thread runs, nothing starts. A save made just above stays done, and it
    // has already cleared the flag.
    if (driveFileThreads().WriteForPultRunning) return;
    // Only a write that starts clears the flag.
    if (StartCalendarWrite(path, next)) s.CalendarModified = false;
}

bool CalendarWindow::askSaveChanges() {
    CalendarState& s = calendarState();
    if (!s.CalendarModified) return true;
    // askToSaveEdits gets the "calendar" key also used by recoveryDataSaved. It also gets a saver
    // that writes to a given path without a dialog and succeeds when saveCalendarFile returns a
    // non-empty path.
    const int answer = askToSaveEdits(
        QStringLiteral(u"Календарь изменён. Сохранить изменения?"), QStringLiteral(u"Предупреждение"),
        mb::YesNoCancel | mb::IconQuestion,
        {QStringLiteral("calendar"), QStringLiteral(".dta"), QStringLiteral(u"изменения календаря"),
         [](const QString& path) { return !saveCalendarFile(path).isEmpty(); }});
    if (answer == id::Cancel) return false;
    // Yes goes through save(), so a cancelled dialog or a failed write returns false and keeps the
    // calendar.
    if (answer == id::Yes) return !save().isEmpty();
    // No drops the change by clearing the flag, so later checks do not ask again.
    s.CalendarModified = false;
    return true;
}

void CalendarWindow::closeEvent(QCloseEvent* e) {
    if (!askSaveChanges()) {
        // Ignoring the event keeps the window open; an accepted close deletes it through
        // WA_DeleteOnClose.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick)
        if (auto* l = qobject_cast<QLabel*>(watched)) {
            toggleCell(l->objectName());
            // Returns true to consume the double-click, even on an empty cell that toggleCell
            // ignores.
            return true;
        }
    return QWidget::eventFilter(watched, e);
}

EnterYearDialog::EnterYearDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormEnterYear"));
    setWindowTitle(QStringLiteral(u"Введите год"));
    spin_ = new QSpinBox(this);
    spin_->setObjectName(QStringLiteral("SpinEdit1"));
    // The years the drive's calendar holds (with the year after).
    spin_->setRange(kCalendarFirstYear, kCalendarLastYear);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter takes the year as typed.
    enterPressesNoButton(this, buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral(u"Год"), this));
    row->addWidget(spin_, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(row);
    l->addWidget(buttons);
    setMinimumWidth(240);
}

}  // namespace movra
