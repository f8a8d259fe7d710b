// The calendar and holiday windows offscreen: the month grid, navigation,
// toggling, saving and writing; the holiday grid and its date editors.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "core/project_file.h"
#include "core/ui/stop_signals.h"
#include "link/link_state.h"
#include "online/calendar_model.h"
#include "online/calendar_writer.h"
#include "online/holiday_file.h"
#include "online/ui/calendar_window.h"
#include "online/ui/holiday_window.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

const QString kOff = QStringLiteral("rgb(255,128,128)");

// The holiday window in an area beside another window, active: its first
// activation has run, as when the main window opens it.
struct HolidayArea {
    HolidayArea() {
        area.resize(1200, 800);
        holidays = new HolidayWindow;
        frame = area.addSubWindow(holidays);
        holidays->afterCreate();
        other = area.addSubWindow(new QWidget);
        area.show();
        area.setActiveSubWindow(frame);
        QApplication::processEvents();
    }
    // To the other window and back to the holidays.
    void goAwayAndBack() {
        area.setActiveSubWindow(other);
        area.setActiveSubWindow(frame);
        QApplication::processEvents();
    }
    QMdiArea area;
    HolidayWindow* holidays = nullptr;
    QMdiSubWindow* frame = nullptr;
    QMdiSubWindow* other = nullptr;
};

class CalendarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCalendarState();
        resetCalendarWriter();
        resetLinkState();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override {
        resetCalendarWriter();
        resetCalendarState();
        QFile::remove(stateHolidayPath());
        projectFileState().ProjectPath = newProjectName();
    }
    QTemporaryDir dir;
    ScopedUi ui;
};

TEST_F(CalendarWindowTest, MonthGridAndNavigation) {
    CalendarWindow w;
    EXPECT_FALSE(w.tool("sbSave")->isEnabled());
    newCalendar(2024);
    w.calendarLoaded();
    EXPECT_EQ(w.monthLabel()->text(), QStringLiteral(u"Январь"));
    EXPECT_EQ(w.yearLabel()->text(), QStringLiteral(u"Текущий год - 2024"));
    EXPECT_EQ(w.cell(1, 1)->text(), QStringLiteral(u"Пн"));
    EXPECT_EQ(w.cell(2, 1)->text(), QStringLiteral("1"));  // 1 January 2024, a Monday
    EXPECT_TRUE(w.cell(2, 6)->styleSheet().contains(kOff));
    EXPECT_FALSE(w.cell(2, 5)->styleSheet().contains(kOff));
    EXPECT_FALSE(w.tool("sbPrev")->isEnabled());

    for (int i = 0; i < 11; ++i) w.nextMonth();
    EXPECT_EQ(w.monthLabel()->text(), QStringLiteral(u"Декабрь"));
    w.nextMonth();
    EXPECT_EQ(w.shownYearIndex(), 1);
    EXPECT_EQ(w.yearLabel()->text(), QStringLiteral(u"Следующий год - 2025"));
    EXPECT_FALSE(w.tool("sbNextYear")->isEnabled());
    EXPECT_TRUE(w.tool("sbPrevYear")->isEnabled());
    EXPECT_EQ(w.cell(2, 3)->text(), QStringLiteral("1"));  // 1 January 2025, a Wednesday

    // Toggling a day of the second year changes only the second table.
    w.toggleCell(QStringLiteral("Cell2_3"));
    EXPECT_TRUE(w.cell(2, 3)->styleSheet().contains(kOff));
    EXPECT_EQ(calendarState().CalendarDays[1][0][1], 1);
    EXPECT_EQ(calendarState().CalendarDays[0][0][1], 0);
    w.toggleCell(QStringLiteral("Cell7_7"));  // an empty cell
    w.prevYear();
    EXPECT_EQ(w.shownYearIndex(), 0);
    EXPECT_FALSE(w.tool("sbPrev")->isEnabled());
    for (int i = 0; i < 23; ++i) w.nextMonth();
    EXPECT_FALSE(w.tool("sbNext")->isEnabled());
}

// In its frame of the main window's client area, the window is wide enough
// for the year line of either year.
TEST_F(CalendarWindowTest, TheYearLineFitsTheWindow) {
    QMdiArea area;
    area.resize(1200, 800);
    auto* w = new CalendarWindow;
    area.addSubWindow(w);
    area.show();
    newCalendar(2026);
    w->calendarLoaded();
    for (int i = 0; i < 12; ++i) w->nextMonth();
    QApplication::processEvents();
    ASSERT_EQ(w->yearLabel()->text(), QStringLiteral(u"Следующий год - 2027"));
    EXPECT_GE(w->yearLabel()->width(), w->yearLabel()->sizeHint().width());
    EXPECT_GE(w->tool("sbNextYear")->width(), w->tool("sbNextYear")->sizeHint().width());
}

TEST_F(CalendarWindowTest, SaveProposesTheProjectNameAndACancelledSaveCancelsTheWrite) {
    CalendarWindow w;
    newCalendar(2025);
    w.calendarLoaded();
    ui.dialogs.queue(dir.filePath(QStringLiteral("mine")));
    EXPECT_EQ(w.save(), dir.filePath(QStringLiteral("mine.dta")));
    EXPECT_EQ(ui.dialogs.records().back().caption, QStringLiteral(u"Сохранить файл"));
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("mine.dta"))).size(), kCalendarFileBytes);

    EXPECT_FALSE(calendarState().CalendarModified);
    ToggleDayOff(0, 1, 3);
    ui.dialogs.clear();
    w.writeYear(false);  // modified again: the save dialog comes first, and is cancelled
    WaitCalendarWrite();
    // Nothing is written and the calendar still counts as unsaved, so the next
    // write (and "Сохранить") offer to save it again.
    const auto records = ui.dialogs.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, QStringLiteral("saveFileName"));
    EXPECT_TRUE(calendarState().CalendarModified);
    ui.dialogs.clear();
    w.writeYear(false);
    WaitCalendarWrite();
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records().front().kind, QStringLiteral("saveFileName"));
}

// A stop signal while the calendar holds unsaved days: nobody answers the
// question, the calendar goes into a recovery file beside the project (never
// over the user's file, which stays as it was) and the window closes.
TEST_F(CalendarWindowTest, AStopSignalKeepsTheUnsavedCalendarInARecoveryFile) {
    newCalendar(2025);
    const QString path = saveCalendarFile(dir.filePath(QStringLiteral("c.dta")));
    ASSERT_TRUE(openCalendarFile(path));
    const QByteArray before = readAll(path);
    auto* w = new CalendarWindow;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->calendarLoaded();
    w->show();
    ToggleDayOff(0, 1, 3);
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(w->close());
    setStopRequestedBySignal(false);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAll(path), before);
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Drive_recovery_calendar_*.dta")});
    ASSERT_EQ(kept.size(), 1);
    ASSERT_TRUE(openCalendarFile(dir.filePath(kept.first())));
    EXPECT_EQ(calendarState().CalendarDays[0][0][3], 1);  // 3 January, a Friday made a day off
}

// A stop with one holiday row the file cannot hold (no date, a name given
// twice) keeps every other row as a holiday in the recovery file, and the
// rows it cannot hold as text in the recovery of refused texts, each named
// with why; the user's file stays as it was.
TEST_F(CalendarWindowTest, AStopKeepsEveryHolidayRowItCanAndTheOthersAsText) {
    const QByteArray file = "[First]\r\nDay=1\r\nMonth=1\r\n";
    writeAll(stateHolidayPath(), file);
    auto* w = new HolidayWindow;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->grid()->item(0, 0)->setText(QStringLiteral("Renamed"));
    w->addRow();
    w->grid()->setItem(1, 0, new QTableWidgetItem(QStringLiteral("NoDate")));
    w->addRow();
    w->grid()->setItem(2, 0, new QTableWidgetItem(QStringLiteral("May")));
    w->grid()->setCurrentCell(2, 1);
    w->pickDate(QStringLiteral("9"), QStringLiteral(u"Мая"));
    w->addRow();
    w->grid()->setItem(3, 0, new QTableWidgetItem(QStringLiteral("may")));
    w->grid()->setCurrentCell(3, 1);
    w->pickDate(QStringLiteral("1"), QStringLiteral(u"Мая"));
    ui.dialogs.clear();
    setStopRequestedBySignal(true);
    EXPECT_TRUE(w->close());
    setStopRequestedBySignal(false);
    EXPECT_TRUE(ui.dialogs.records().empty()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readAll(stateHolidayPath()), file);
    const QStringList rows = QDir(dir.path()).entryList({QStringLiteral("Drive_recovery_holidays_*.ini")});
    ASSERT_EQ(rows.size(), 1) << "every row lost";
    const IniFile kept(dir.filePath(rows.first()));
    EXPECT_EQ(kept.sections(), (QStringList{QStringLiteral("Renamed"), QStringLiteral("May")}));
    const QStringList texts = QDir(dir.path()).entryList({QStringLiteral("Drive_recovery_open_cells_*.txt")});
    ASSERT_EQ(texts.size(), 1);
    const QString text = QString::fromUtf8(readAll(dir.filePath(texts.first())));
    EXPECT_TRUE(text.contains(QStringLiteral(u"строка 2 «NoDate» «» (не принято: нет даты)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(u"строка 4 «may» «1 Мая» (не принято: это название уже есть у праздника выше)")))
        << text.toStdString();
}

// A holiday the calendar shows is a change: "Сохранить" saves it, a write
// sends the saved bytes (never the old file's), and closing asks about it.
TEST_F(CalendarWindowTest, HolidaysShownAreSavedAndAskedAbout) {
    newCalendar(2025);
    const QString path = saveCalendarFile(dir.filePath(QStringLiteral("c.dta")));
    ASSERT_TRUE(openCalendarFile(path));
    const QByteArray before = readAll(path);
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=2\r\nMonth=1\r\n[Saturday]\r\nDay=4\r\nMonth=1\r\n"));
    {
        CalendarWindow w;
        w.calendarLoaded();
        w.applyHolidays();
        EXPECT_TRUE(w.cell(2, 4)->styleSheet().contains(kOff));  // 2 January 2025
        EXPECT_TRUE(calendarState().CalendarModified);
        ui.dialogs.queue(path);
        EXPECT_EQ(w.save(), path);
        // 2 January is day 2 of the map: bit 2 of its first byte, in both years
        // (2 January 2026 is a Friday too); 4 January was off already.
        QByteArray expected = before;
        expected[2] = char(std::uint8_t(expected[2]) | 0x04);
        expected[2 + kDayMapBytes] = char(std::uint8_t(expected[2 + kDayMapBytes]) | 0x04);
        EXPECT_EQ(readAll(path), expected);
        EXPECT_FALSE(calendarState().CalendarModified);

        // Nothing new: applying them again changes nothing and the close asks nothing.
        w.applyHolidays();
        EXPECT_FALSE(calendarState().CalendarModified);
        ui.dialogs.clear();
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(ui.dialogs.records().empty());
    }
    // A change not saved: the close asks; "Отмена" keeps the window, "Нет" drops it.
    ASSERT_TRUE(openCalendarFile(path));
    CalendarWindow w;
    w.calendarLoaded();
    ToggleDayOff(0, 1, 3);
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Календарь изменён. Сохранить изменения?")});
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(calendarState().CalendarModified);
    EXPECT_EQ(readAll(path).size(), kCalendarFileBytes);
}

TEST_F(CalendarWindowTest, HolidayGridDatesAndSave) {
    writeAll(stateHolidayPath(), QByteArray("[First]\r\nDay=1\r\nMonth=1\r\n[Second]\r\nDay=9\r\nMonth=5\r\n"));
    HolidayWindow w;
    w.show();
    ASSERT_EQ(w.grid()->rowCount(), 2);
    EXPECT_EQ(w.grid()->item(0, 0)->text(), QStringLiteral("First"));
    EXPECT_EQ(w.grid()->item(1, 1)->text(), QStringLiteral(u"9 Мая"));
    EXPECT_EQ(w.monthBox()->currentText(), QStringLiteral(u"Января"));
    EXPECT_FALSE(w.changed());

    w.grid()->setCurrentCell(1, 1);
    w.pickDate(QStringLiteral("31"), QStringLiteral(u"Апреля"));
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"В этом месяце нет 31-го числа!"));
    EXPECT_EQ(w.grid()->item(1, 1)->text(), QStringLiteral(u"30 Апреля"));
    w.grid()->item(0, 0)->setText(QStringLiteral("Renamed"));
    EXPECT_TRUE(w.save());
    const IniFile ini(stateHolidayPath());
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("Renamed"), QStringLiteral("Second")}));
    EXPECT_EQ(ini.readString(QStringLiteral("Second"), QStringLiteral("Month"), {}), QStringLiteral("4"));

    // An explicit reload drops the edits.
    w.grid()->item(0, 0)->setText(QStringLiteral("Dropped"));
    w.load();
    EXPECT_EQ(w.grid()->item(0, 0)->text(), QStringLiteral("Renamed"));
    w.addRow();
    w.grid()->setItem(2, 0, new QTableWidgetItem(QStringLiteral("bad]name")));
    w.grid()->setCurrentCell(2, 1);
    w.pickDate(QStringLiteral("1"), QStringLiteral(u"Мая"));
    EXPECT_FALSE(w.save());
    EXPECT_EQ(IniFile(stateHolidayPath()).sections().size(), 2);
}

// In the window: a holiday deleted goes with its section and its comment;
// one renamed (its name cell typed over) keeps its place, comment and own
// key, and a second save after the rename writes into the renamed section.
TEST_F(CalendarWindowTest, ADeletedHolidayGoesWholeAndARenamedOneKeepsItsSection) {
    const QByteArray file = "; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Xmas]\n; orthodox\nDay=7\nMonth=1\nColor=red\n"
                            "[May]\nDay=1\nMonth=5\n";
    writeAll(stateHolidayPath(), file);
    {
        HolidayWindow w;
        w.show();
        ASSERT_EQ(w.grid()->rowCount(), 3);
        w.grid()->setCurrentCell(1, 0);
        w.deleteRow();
        EXPECT_TRUE(w.save());
        EXPECT_EQ(readAll(stateHolidayPath()), QByteArray("; my holidays\n[NewYear]\nDay=1\nMonth=1\n[May]\nDay=1\nMonth=5\n"));
    }
    writeAll(stateHolidayPath(), file);
    HolidayWindow w;
    w.show();
    w.grid()->item(1, 0)->setText(QStringLiteral("Rozhdestvo"));
    EXPECT_TRUE(w.save());
    EXPECT_EQ(readAll(stateHolidayPath()),
              QByteArray("; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Rozhdestvo]\n; orthodox\nDay=7\nMonth=1\nColor=red\n"
                         "[May]\nDay=1\nMonth=5\n"));
    w.grid()->item(1, 0)->setText(QStringLiteral("Xmas"));
    w.grid()->setCurrentCell(1, 1);
    w.pickDate(QStringLiteral("8"), QStringLiteral(u"Января"));
    EXPECT_TRUE(w.save());
    EXPECT_EQ(readAll(stateHolidayPath()),
              QByteArray("; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Xmas]\n; orthodox\nDay=8\nMonth=1\nColor=red\n"
                         "[May]\nDay=1\nMonth=5\n"));
}

// A holiday file refused at its load (a symbolic link in its place): the file
// is looked at again at each save. While the link stands the save says the
// holidays were not saved and why, keeping the typed rows; once it is gone
// the typed rows are written.
TEST_F(CalendarWindowTest, AHolidayFileRefusedAtTheLoadIsCheckedAgainAtEachSave) {
    const QTemporaryDir elsewhere;
    const QString notes = elsewhere.filePath(QStringLiteral("notes.ini"));
    writeAll(notes, QByteArray("[Other]\r\nDay=1\r\nMonth=1\r\n"));
    ASSERT_TRUE(QFile::link(notes, stateHolidayPath()));
    HolidayWindow w;
    w.show();
    w.load();
    w.grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Typed")));
    w.grid()->setCurrentCell(0, 1);
    w.pickDate(QStringLiteral("9"), QStringLiteral(u"Мая"));
    ui.dialogs.clear();
    EXPECT_FALSE(w.save());
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(QStringLiteral(u"Праздники не сохранены: ")))
        << ui.dialogs.texts()[0].toStdString();
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QStringLiteral(u"символическая ссылка на ")));
    EXPECT_EQ(readAll(notes), QByteArray("[Other]\r\nDay=1\r\nMonth=1\r\n"));
    EXPECT_EQ(w.grid()->item(0, 0)->text(), QStringLiteral("Typed"));

    ASSERT_TRUE(QFile::remove(stateHolidayPath()));
    ui.dialogs.clear();
    EXPECT_TRUE(w.save()) << ui.dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(IniFile(stateHolidayPath()).sections(), QStringList{QStringLiteral("Typed")});
    EXPECT_EQ(readAll(notes), QByteArray("[Other]\r\nDay=1\r\nMonth=1\r\n"));
}

// Going to another window and back keeps the edits not yet saved; once
// saved, a return reloads the file again.
TEST_F(CalendarWindowTest, HolidayEditsSurviveSwitchingWindows) {
    writeAll(stateHolidayPath(), QByteArray("[First]\r\nDay=1\r\nMonth=1\r\n"));
    HolidayArea area;
    HolidayWindow* w = area.holidays;

    w->grid()->item(0, 0)->setText(QStringLiteral("Edited"));
    area.goAwayAndBack();
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("Edited"));
    EXPECT_TRUE(w->unsaved());

    ASSERT_TRUE(w->save());
    EXPECT_FALSE(w->unsaved());
    writeAll(stateHolidayPath(), QByteArray("[Other]\r\nDay=9\r\nMonth=5\r\n"));
    area.goAwayAndBack();
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("Other"));
}

// A holiday with a bad day is told once when the window opens (its first
// activation reloads the file) and not again on a return while the file is
// unchanged; a new fault of the file is told again.
TEST_F(CalendarWindowTest, AFaultOfTheHolidayFileIsToldOncePerOpening) {
    writeAll(stateHolidayPath(), QByteArray("[First]\r\nDay=1\r\nMonth=1\r\n[Bad]\r\nDay=x\r\nMonth=5\r\n"));
    const auto told = [this](const QString& start) {
        int n = 0;
        for (const QString& t : ui.dialogs.texts()) n += t.startsWith(start) ? 1 : 0;
        return n;
    };
    const QString badDay = QStringLiteral(u"Неверный день праздника \"Bad\"");
    HolidayArea area;
    HolidayWindow* w = area.holidays;
    EXPECT_EQ(told(badDay), 1);
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("First"));

    area.goAwayAndBack();
    EXPECT_EQ(told(badDay), 1);

    writeAll(stateHolidayPath(), QByteArray("[Late]\r\nDay=4\r\nMonth=13\r\n"));
    area.goAwayAndBack();
    EXPECT_EQ(told(QStringLiteral(u"Неверный месяц праздника \"Late\"")), 1);
    EXPECT_EQ(told(badDay), 1);
}

}  // namespace
}  // namespace movra::test
