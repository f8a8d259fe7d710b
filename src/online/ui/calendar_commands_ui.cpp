/*
 * Wires up the main window's calendar commands: a new calendar for a chosen year, opening a .dta
 * calendar file, and showing the holiday window. The calendar window is opened or fetched by its
 * registered name. Before a new or opened calendar replaces the one shown, that window's
 * askSaveChanges must agree. The year dialog is registered as a startup window when the program
 * loads, while connectCalendarCommands registers the child windows, the commands and the recovery
 * opener. A recovered calendar loads like an opened file and is then marked as unsaved, with no
 * file name.
 */
#include "core/commands.h"
#include "online/ui/calendar_commands_ui.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QSpinBox>

#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/ui/main_window.h"
#include "online/calendar_model.h"
#include "online/ui/calendar_window.h"
#include "online/ui/holiday_window.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

// Runs registerCalendarWindows during static initialisation, so the year dialog is registered
// before any window asks for it.
[[maybe_unused]] const bool registeredAtStart = (registerCalendarWindows(), true);

CalendarWindow* calendarWindow(MainWindow& w) {
    // Null when the window cannot be opened or its widget is not a CalendarWindow; every caller
    // then stops.
    QMdiSubWindow* f = w.openChild(QStringLiteral("TMovra_FormCalendar"));
    return f ? qobject_cast<CalendarWindow*>(f->widget()) : nullptr;
}

}  // namespace

void registerCalendarWindows() {
    registerStartupWindow(QStringLiteral("TFormEnterYear"), [](QWidget* parent) { return new EnterYearDialog(parent); });
}

void N48Click(MainWindow& w) {
    // The year is asked before the calendar window opens. Cancelling here, a missing window or a
    // refused save question leaves the shown calendar untouched.
    auto* ask = qobject_cast<EnterYearDialog*>(w.startupWindow(QStringLiteral("TFormEnterYear")));
    if (!ask) return;
    ask->spin()->setValue(QDate::currentDate().year());
    if (ask->exec() != QDialog::Accepted) return;
    CalendarWindow* cal = calendarWindow(w);
    if (!cal || !cal->askSaveChanges()) return;
    newCalendar(ask->spin()->value());
    // The window reloads its view only after newCalendar, and the holidays are applied to it after
    // that.
    cal->calendarLoaded();
    cal->applyHolidays();
}

namespace {
// The calendar file `path` into the calendar window; false after the message.
bool showCalendarFile(MainWindow& w, const QString& path) {
    CalendarWindow* cal = calendarWindow(w);
    if (!cal) return false;
    QString error;
    if (!openCalendarFile(path, &error)) {
        dialogs().messageBox(QStringLiteral(u"Ошибка открытия файла ") + path + QStringLiteral(": ") + error,
                             QStringLiteral(u"Ошибка"), mb::IconError);
        return false;
    }
    // The window reloads only after the file was read without an error.
    cal->calendarLoaded();
    return true;
}

// The shown calendar's change is asked about before another replaces it.
bool shownCalendarMayGo(MainWindow& w) {
    auto* open = qobject_cast<CalendarWindow*>(w.childWindow(QStringLiteral("Movra_FormCalendar")));
    return !open || open->askSaveChanges();
}
}  // namespace

void N49Click(MainWindow& w) {
    if (!shownCalendarMayGo(w)) return;
    const QString proposed = proposedCalendarPath();
    // If the proposed path's folder does not exist, the dialog starts in the program's folder with
    // the same file name.
    const QString start = QFileInfo(QFileInfo(proposed).absolutePath()).isDir()
                              ? proposed
                              : QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(proposed).fileName());
    const QString path =
        dialogs().openFileName(QStringLiteral(u"Открыть календарь"), start, QStringLiteral(u"Файлы календаря|*.dta"));
    // An empty path opens nothing.
    if (path.isEmpty()) return;
    showCalendarFile(w, path);
}

void N50Click(MainWindow& w) {
    if (QMdiSubWindow* f = w.openChild(QStringLiteral("TFormStateHoliday"))) f->showNormal();
}

void connectCalendarCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TMovra_FormCalendar"), [](QWidget* parent) { return new CalendarWindow(parent); });
    registerChildWindow(QStringLiteral("TFormStateHoliday"), [](QWidget* parent) { return new HolidayWindow(parent); });
    w->setCommand(cmd::CreateCalendar, [w] { N48Click(*w); });
    w->setCommand(cmd::OpenCalendar, [w] { N49Click(*w); });
    w->setCommand(cmd::Holidays, [w] { N50Click(*w); });
    // A stop's calendar comes back as unsaved edits of the project's
    // calendar: "Сохранить" and every way out offer it, proposing the
    // calendar's own file, never the recovery file.
    registerRecoveryOpener(
        QStringLiteral("calendar"), QStringLiteral(u"Календарь"), false,
        [w](const QString& path) {
            if (!shownCalendarMayGo(*w) || !showCalendarFile(*w, path)) return false;
            CalendarState& s = calendarState();
            // Marking the calendar modified and forgetting its file makes a later save ask for a
            // path rather than write over the recovery file it was read from.
            s.CalendarModified = true;
            s.CalendarFileKnown = false;
            s.CalendarFileName.clear();
            return true;
        },
        [] { return proposedCalendarPath(); });
}

}  // namespace movra
