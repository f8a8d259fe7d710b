// Where child windows open: maximised like the active one, in front of the
// others, wide enough for their columns, and the link settings window at the
// same place and size every time.
#include <QDialog>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/project_file.h"
#include "core/ui/window_placement.h"
#include "link/ui/link_commands_ui.h"
#include "../../core/ui/main_window_fixture.h"
#include "online/calendar_model.h"
#include "online/ui/calendar_commands_ui.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

// Opens plain recording children named FormX; that object name picks the [FormXPlacement] section
// the stored-placement test writes.
class ChildPlacementTest : public MainWindowTest {
protected:
    QMdiSubWindow* openPlain(const QString& caption, QSize size = {300, 200}) {
        auto* w = new RecordingChild(QStringLiteral("FormX"), &childLog);
        w->setWindowTitle(caption);
        w->resize(size);
        return window->addChild(w);
    }
    // StackingOrder lists sub-windows from back to front, so the last one is the window in front.
    QMdiSubWindow* topmost() const { return window->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(); }
};

TEST_F(ChildPlacementTest, NewChildOpensMaximisedAndFullSizeWhenTheActiveOneIs) {
    start();
    QMdiSubWindow* a = openPlain(QStringLiteral("A"));
    a->showMaximized();
    QApplication::processEvents();
    QMdiSubWindow* b = openPlain(QStringLiteral("B"));
    QApplication::processEvents();
    EXPECT_TRUE(b->isMaximized());
    // A maximised child fills the area's viewport, so its frame size equals the viewport size.
    EXPECT_EQ(b->size(), window->mdiArea()->viewport()->size());
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), b);
    EXPECT_EQ(topmost(), b);
    // Without a maximised window a new one opens at its own size.
    b->showNormal();
    // With both windows normal again, nothing is maximised for C to copy; its requested size
    // applies to the inner widget, not the frame.
    a->showNormal();
    QMdiSubWindow* c = openPlain(QStringLiteral("C"), {320, 180});
    QApplication::processEvents();
    EXPECT_FALSE(c->isMaximized());
    EXPECT_EQ(c->widget()->size(), QSize(320, 180));
}

// A placement stored on a larger screen (1600 x 1000) is fitted into the
// visible area, title bar and × included; Ctrl+F4 closes the focused child.
TEST_F(ChildPlacementTest, AStoredPlacementFitsTheAreaAndCtrlF4Closes) {
    QTemporaryDir dir;
    // Setting the project path makes p.ini beside it the file that restoreWindowPlacement reads.
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    ASSERT_TRUE(writeTextLines(projectFileState().ProjectPath, {QStringLiteral("p.net")}));
    ASSERT_TRUE(writeTextLines(dir.filePath(QStringLiteral("p.ini")),
                               {QStringLiteral("[FormXPlacement]"), QStringLiteral("Left=200"), QStringLiteral("Top=150"),
                                QStringLiteral("Width=1600"), QStringLiteral("Height=1000")}));
    start();
    QMdiSubWindow* a = openPlain(QStringLiteral("A"));
    restoreWindowPlacement(a->widget());
    QApplication::processEvents();
    const QRect area = window->mdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(a->geometry())) << a->geometry().width() << "x" << a->geometry().height();
    // boundedTo keeps the smaller of each dimension, so equality means the stored 1600 x 1000 was
    // shrunk to fit, not kept.
    EXPECT_EQ(a->geometry().size(), a->geometry().size().boundedTo(area.size()));

    // QPointer turns null if Ctrl+F4 deletes the frame; a frame that is only hidden also passes.
    QPointer<QMdiSubWindow> frame(a);
    a->widget()->setFocus();
    QTest::keyClick(a->widget(), Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(frame.isNull() || !frame->isVisible());
    // The path is cleared so later tests do not find this project set.
    projectFileState().ProjectPath.clear();
}

TEST_F(ChildPlacementTest, CreatedCalendarComesToTheFront) {
    resetCalendarState();
    registerCalendarWindows();  // the year prompt is one of the start-up windows
    MainWindow& w = start();
    connectCalendarCommands(w);
    openPlain(QStringLiteral("A"));
    openPlain(QStringLiteral("B"));
    auto* ask = qobject_cast<QDialog*>(w.startupWindow(QStringLiteral("TFormEnterYear")));
    ASSERT_NE(ask, nullptr);
    // Triggering the command runs the year prompt modally, so the accept is queued to fire inside
    // that prompt's event loop.
    QTimer::singleShot(0, ask, &QDialog::accept);
    w.command(QStringLiteral("N48Click"))->trigger();
    QApplication::processEvents();
    QWidget* cal = w.childWindow(QStringLiteral("Movra_FormCalendar"));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), cal);
    // The calendar must be active and in front although A and B were opened before it.
    EXPECT_EQ(topmost()->widget(), cal);
    resetCalendarState();
}

TEST_F(ChildPlacementTest, HolidayWindowShowsItsDateColumnWhole) {
    MainWindow& w = start();
    connectCalendarCommands(w);
    w.command(QStringLiteral("N50Click"))->trigger();
    QApplication::processEvents();
    auto* grid = w.childWindow(QStringLiteral("FormStateHoliday"))->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    // Column 1's right edge must lie within the viewport, so the date column is not cut off.
    EXPECT_LE(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
}

TEST_F(ChildPlacementTest, LinkSettingsWindowKeepsItsPlaceAndSize) {
    installLinkServices();
    MainWindow& w = start();
    connectLinkCommands(w);
    auto* settings = qobject_cast<QDialog*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(settings, nullptr);
    QRect first;
    for (int i = 0; i < 3; ++i) {
        // The lambda runs inside the dialog's modal loop while trigger is still in progress, so
        // capturing i by reference sees this round's value; the first round records the geometry
        // and later rounds compare with it.
        QTimer::singleShot(0, [&] {
            if (i == 0) first = settings->geometry();
            else EXPECT_EQ(settings->geometry(), first) << i;
            settings->reject();
        });
        w.command(QStringLiteral("N43Click"))->trigger();
    }
    // A valid first rectangle shows the queued lambda ran at least once.
    EXPECT_TRUE(first.isValid());
}

}  // namespace
}  // namespace movra::test
