// The calendar menu of the main window: each command opens its window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QLabel>
#include <QTemporaryDir>

#include "core/commands.h"
#include "core/project_file.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "online/calendar_model.h"
#include "online/ui/calendar_commands_ui.h"
#include "online/ui/calendar_window.h"
#include "online/ui/holiday_window.h"
#include "test_support.h"

namespace movra::test {
namespace {

TEST(CalendarCommands, MenuOpensTheCalendarAndHolidayWindows) {
    ScopedUi ui;
    QTemporaryDir dir;
    // The calendar state and window registry are reset before the test and again after it, so no
    // other test's calendar or registered windows leak in or out.
    resetCalendarState();
    clearWindowRegistry();
    registerCalendarWindows();
    {
        MainWindow w;
        connectCalendarCommands(w);
        w.show();
        EXPECT_TRUE(qobject_cast<EnterYearDialog*>(w.startupWindow(QStringLiteral("TFormEnterYear"))));
        for (const QString& c : {cmd::CreateCalendar, cmd::OpenCalendar, cmd::Holidays}) EXPECT_TRUE(w.command(c)->isEnabled()) << c.toStdString();

        w.command(cmd::Holidays)->trigger();
        EXPECT_TRUE(qobject_cast<HolidayWindow*>(w.childWindow(QStringLiteral("FormStateHoliday"))));

        // A 2026 calendar is saved to a file, and its path is queued as the answer to the file
        // dialog that the open command shows.
        newCalendar(2026);
        const QString path = saveCalendarFile(dir.filePath(QStringLiteral("c.dta")));
        ui.dialogs.queue(path);
        w.command(cmd::OpenCalendar)->trigger();
        auto* cal = qobject_cast<CalendarWindow*>(w.childWindow(QStringLiteral("Movra_FormCalendar")));
        ASSERT_TRUE(cal);
        EXPECT_EQ(cal->yearLabel()->text(), QStringLiteral(u"Текущий год - 2026"));
        EXPECT_EQ(calendarState().CalendarFileName, path);
        // A second command reuses the open window.
        ui.dialogs.queue(path);
        w.command(cmd::OpenCalendar)->trigger();
        // Two entries: the holiday window and the one calendar window; a third would mean the
        // second open made a new window.
        EXPECT_EQ(w.ListWin().items().size(), 2u);
        w.CloseAllChildren();
    }
    clearWindowRegistry();
    resetCalendarState();
}

}  // namespace
}  // namespace movra::test
