// The debugging windows offscreen on the built demo project: their commands
// in the main window, the functions window, Watch, WatchState and the dump
// window, driven as a user drives them.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <QDir>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "compiler/func_order.h"
#include "core/commands.h"
#include "core/recovery_file.h"
#include "pipeline/build_command.h"
#include "pipeline/ui/build_commands_ui.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "link/dump_reader.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "online/runner_function_table.h"
#include "online/ui/dump_window.h"
#include "online/ui/runner_debug_commands_ui.h"
#include "online/ui/runner_window.h"
#include "online/ui/watch_state_window.h"
#include "online/ui/watch_window.h"
#include "online/watch_model.h"
#include "../runner_demo_project.h"

namespace movra {
namespace {

class DebugWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetShellServices();
        clearWindowRegistry();
        resetFunctionRunner();
        resetDumpReader();
        resetWatchLists();
        main = std::make_unique<MainWindow>();
        connectBuildCommands(*main);
        connectOnlineDebugCommands(*main);
        gui = std::make_unique<GuiSink>(main.get());
        setMainSink(gui.get());
        main->show();
    }
    void TearDown() override {
        resetFunctionRunner();
        resetDumpReader();
        mainState().AppClosing = 1;
        resetBuildUiHooks();
        setMainSink(&ui.sink);
        gui.reset();
        main.reset();
        mainState().AppClosing = 0;
        resetWatchLists();
        resetRequestPool();
        resetLinkState();
        resetScaleState();
        resetShellServices();
        clearWindowRegistry();
    }
    bool build() {
        const bool ok = demo.build();
        vars = projectNetVars();
        return ok;
    }
    template <class W>
    W* open(const QString& handler, const char* name) {
        QAction* a = main->command(handler);
        EXPECT_TRUE(a && a->isEnabled()) << handler.toStdString();
        if (a) a->trigger();
        return qobject_cast<W*>(main->childWindow(QString::fromLatin1(name)));
    }

    test::ScopedUi ui;
    test::DemoProject demo;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<GuiSink> gui;
    std::vector<WatchVar> vars;
};

TEST_F(DebugWindowsTest, CommandsWaitForTheBuildAndOpenTheirWindows) {
    for (const QString& h : {cmd::Functions, cmd::Watch, cmd::WatchState})
        EXPECT_FALSE(main->command(h)->isEnabled()) << h.toStdString();
    ASSERT_TRUE(build());
    EXPECT_TRUE(linkState().DebugEnabled);
    auto* runner = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->windowTitle(), QStringLiteral(u"Функции"));
    ASSERT_NE(open<WatchWindow>(cmd::Watch, "Form10"), nullptr);
    ASSERT_NE(open<WatchStateWindow>(cmd::WatchState, "Form11"), nullptr);
    ASSERT_NE(open<DumpWindow>(cmd::DriveData, "Form16"), nullptr);
    EXPECT_EQ(main->ListWin().size(), 4);
    // A second command shows the same window.
    open<RunnerWindow>(cmd::Functions, "Form9");
    EXPECT_EQ(main->ListWin().size(), 4);
    EXPECT_TRUE(shellServices().FunctionRunnerRegistered);
}

TEST_F(DebugWindowsTest, FunctionsWindowRunsStepsAndPasses) {
    ASSERT_TRUE(build());
    auto* w = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(w, nullptr);
    const int length = functionTableLength();
    EXPECT_EQ(w->grid()->rowCount(), length);
    EXPECT_EQ(w->grid()->item(0, 1)->text(), functionTableBlock(0).compInst);
    EXPECT_EQ(w->stepLabel()->text(), QStringLiteral(u"Шаг:   0"));
    EXPECT_FALSE(w->button(4)->isEnabled());

    // Stop before block 3, run the table, then clear the stop with a second double-click.
    w->toggleStopRow(4);
    EXPECT_EQ(w->StopStep(), 3);
    w->button(2)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !w->tableRunning(); }));
    EXPECT_EQ(CycleStep(), 3);
    EXPECT_EQ(w->grid()->item(3, 0)->background().color(), QColor(0, 255, 0));
    w->toggleStopRow(4);
    EXPECT_EQ(w->StopStep(), -1);
    w->button(1)->click();  // one block
    EXPECT_EQ(w->stepLabel()->text(), QStringLiteral(u"Шаг:   4"));

    w->passes()->setValue(3);
    w->button(3)->click();
    EXPECT_FALSE(w->button(3)->isEnabled());
    EXPECT_TRUE(w->button(4)->isEnabled());
    WaitThreadCycleFun();
    EXPECT_TRUE(w->button(3)->isEnabled());
    EXPECT_FALSE(w->button(4)->isEnabled());
    EXPECT_EQ(CycleCount(), 3);  // three passes from block 4 on
    QApplication::processEvents();
    EXPECT_EQ(w->cycleLabel()->text(), QStringLiteral(u"Цикл: 3"));

    // Closing during a long run stops the runner first, then closes.
    functionRunnerSettings().passPauseMs = 1;
    w->passes()->setValue(1000000000);
    w->button(3)->click();
    QMdiSubWindow* frame = main->ListWin().items()[0];
    frame->close();
    EXPECT_EQ(main->ListWin().size(), 1);  // refused for now
    ASSERT_TRUE(test::waitUntil([&] { return main->ListWin().size() != 1; }));
    EXPECT_EQ(main->ListWin().size(), 0);
    EXPECT_FALSE(functionRunnerRegistered());
}

// "Таблица" runs between the window's events: while it runs only "Прервать"
// is enabled, and "Прервать", the window's close and a stop signal's close
// each end it where it stands; left alone it ends the pass.
TEST_F(DebugWindowsTest, FunctionsWindowTableRunStaysInterruptible) {
    ASSERT_TRUE(build());
    auto* w = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(w, nullptr);
    std::vector<int> sampled;
    const int observer = addRunnerStepObserver([&](const RunnerStepInfo& i) { sampled.push_back(i.cycleStep); });

    w->button(2)->click();
    EXPECT_TRUE(w->tableRunning());
    EXPECT_TRUE(w->button(4)->isEnabled());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(w->button(i)->isEnabled()) << i;
    w->button(4)->click();  // "Прервать" before the first slice: nothing ran
    EXPECT_FALSE(w->tableRunning());
    EXPECT_FALSE(w->button(4)->isEnabled());
    EXPECT_TRUE(w->button(2)->isEnabled());
    QTest::qWait(20);
    EXPECT_EQ(CycleStep(), 0);
    EXPECT_EQ(CycleCount(), 0);
    EXPECT_TRUE(sampled.empty());

    // Left alone it runs the pass and says so.
    w->button(2)->click();
    ASSERT_TRUE(test::waitUntil([&] { return !w->tableRunning(); }));
    EXPECT_FALSE(w->tableRunning());
    EXPECT_EQ(CycleCount(), 1);
    EXPECT_EQ(w->cycleLabel()->text(), QStringLiteral(u"Цикл: 1"));
    EXPECT_EQ(int(sampled.size()), functionTableLength() + 1);
    EXPECT_EQ(w->grid()->item(0, 0)->background().color(), QColor(0, 255, 0));
    EXPECT_NE(w->grid()->item(1, 0)->background().color(), QColor(0, 255, 0));

    // The close of the program (a stop signal closes the windows so) ends a run.
    w->button(2)->click();
    ASSERT_TRUE(w->tableRunning());
    mainState().AppClosing = 1;
    QMdiSubWindow* frame = main->ListWin().items()[0];
    EXPECT_TRUE(frame->close());
    mainState().AppClosing = 0;
    QTest::qWait(20);
    EXPECT_EQ(main->ListWin().size(), 0);
    EXPECT_EQ(CycleCount(), 1);
    removeRunnerStepObserver(observer);
}

// The order changed under the open window with no word to it: a command
// runs nothing, it shows the new order first (the block it would have run is
// not the one the old grid highlighted); the next click runs.
TEST_F(DebugWindowsTest, FunctionsWindowFollowsAReSort) {
    ASSERT_TRUE(build());
    auto* w = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->grid()->item(6, 1)->text(), QStringLiteral("U7"));
    ASSERT_EQ(w->grid()->item(7, 1)->text(), QStringLiteral("U8"));
    w->toggleStopRow(8);
    std::vector<int>& order = funcOrder().ListFuncNum;
    std::swap(order[6], order[7]);
    setCycleState(5, 0);
    w->button(1)->click();  // shows the new order, runs nothing
    EXPECT_EQ(CycleStep(), 5);
    EXPECT_EQ(w->grid()->item(6, 1)->text(), QStringLiteral("U8"));
    w->button(1)->click();  // one block: U6, then the U8 row is next
    EXPECT_EQ(w->grid()->item(6, 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(w->grid()->item(6, 1)->text(), QStringLiteral("U8"));
    EXPECT_EQ(w->grid()->item(6, 2)->text(), QStringLiteral("Z1"));
    EXPECT_EQ(w->grid()->item(7, 1)->text(), QStringLiteral("U7"));
    EXPECT_EQ(w->stepLabel()->text(), QStringLiteral(u"Шаг:   6"));
    EXPECT_EQ(w->StopStep(), -1);  // the stop named a row of the old order
}

// "Пересортировать функции" with the window open (an MDI child, so no
// activation change tells it): the grid shows the new order at once, the
// highlighted row is the block "Шаг" runs, and the step runs that block.
TEST_F(DebugWindowsTest, FunctionsWindowShowsTheOrderOfAReSortAtOnce) {
    ASSERT_TRUE(build());
    auto* w = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(w->parentWidget()), nullptr);
    const auto highlighted = [w] {
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            if (w->grid()->item(r, 0)->background().color() == QColor(0, 255, 0)) return r;
        return -1;
    };
    w->button(0)->click();  // Сброс
    for (int i = 0; i < 6; ++i) w->button(1)->click();
    ASSERT_EQ(highlighted(), 6);
    ASSERT_EQ(w->grid()->item(6, 1)->text(), QStringLiteral("U7"));

    QVariantList order;
    for (int ci : funcOrder().ListFuncNum) order << ci;
    order.swapItemsAt(6, 7);
    QVariantMap answer;
    answer.insert(QStringLiteral("order"), order);
    answer.insert(QStringLiteral("waiting"), QVariantList{});
    ui.dialogs.clear();
    ui.dialogs.queue(answer);
    ui.dialogs.queue(QFileInfo(demo.path).absolutePath() + QStringLiteral("/resorted.eco"));
    N38Click();
    QApplication::processEvents();

    EXPECT_EQ(w->grid()->item(6, 1)->text(), QStringLiteral("U8"));
    EXPECT_EQ(w->grid()->item(7, 1)->text(), QStringLiteral("U7"));
    EXPECT_EQ(highlighted(), 6);
    EXPECT_EQ(functionTableBlock(CycleStep()).compInst, QStringLiteral("U8"));
    w->button(1)->click();  // Шаг: U8, then U7 is next and highlighted
    EXPECT_EQ(CycleStep(), 7);
    EXPECT_EQ(highlighted(), 7);
    EXPECT_EQ(w->grid()->item(7, 1)->text(), functionTableBlock(7).compInst);
    EXPECT_EQ(w->stepLabel()->text(), QStringLiteral(u"Шаг:   7"));
}

// A long run widens the pass counter; every command, "Прервать" above all,
// stays on screen in the window as the main window opened it.
TEST_F(DebugWindowsTest, FunctionsWindowKeepsEveryCommandInSightOfALongRun) {
    ASSERT_TRUE(build());
    auto* w = open<RunnerWindow>(cmd::Functions, "Form9");
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    setCycleState(0, 123456789);
    w->ShowCycleState();
    QApplication::processEvents();
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = w->button(i);
        EXPECT_TRUE(b->isVisible()) << b->text().toStdString();
        EXPECT_TRUE(w->rect().contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size()))) << b->text().toStdString();
    }
}

// Each window opens at its working size, bounded only by the main window's
// work area, not shrunk to the least its controls need.
TEST_F(DebugWindowsTest, WindowsOpenAtTheirWorkingSize) {
    ASSERT_TRUE(build());
    const struct {
        QString handler;
        const char* name;
        QSize size;
    } windows[] = {{cmd::Functions, "Form9", {420, 400}},
                   {cmd::Watch, "Form10", {520, 360}},
                   {cmd::WatchState, "Form11", {560, 300}},
                   {cmd::DriveData, "Form16", {760, 420}}};
    const QSize area = main->mdiArea()->viewport()->size() - QSize(40, 60);
    for (const auto& win : windows) {
        QWidget* w = open<QWidget>(win.handler, win.name);
        ASSERT_NE(w, nullptr) << win.name;
        EXPECT_GE(w->width(), std::min(win.size.width(), area.width())) << win.name;
        EXPECT_GE(w->height(), std::min(win.size.height(), area.height())) << win.name;
        // The size it asks for never squeezes its own controls: at least what
        // its layout needs (the dump window's row of buttons is wider than 760).
        ASSERT_NE(w->layout(), nullptr) << win.name;
        EXPECT_GE(w->sizeHint().width(), w->layout()->sizeHint().width()) << win.name;
        EXPECT_GE(w->sizeHint().height(), w->layout()->sizeHint().height()) << win.name;
    }
}

TEST_F(DebugWindowsTest, WatchWindowListEditsAndTheWtFile) {
    ASSERT_TRUE(build());
    test::writeAll(watchListPath(demo.path), "N_SPEED_REF\r\nNO_SUCH\r\nN_SUM\r\n");
    auto* w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    QTableWidget* g = w->grid();
    ASSERT_EQ(g->rowCount(), 3);  // two variables and the empty row
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("N_SPEED_REF"));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("S16"));
    EXPECT_TRUE(g->item(0, 2)->text().startsWith(QLatin1Char('$')));

    // Hexadecimal: a minus sign is refused by the editor, FFFF writes 0xFFFF.
    w->decBox()->setChecked(false);
    g->setCurrentCell(0, 3);
    ASSERT_TRUE(w->editor()->isVisible());
    w->editor()->clear();
    QTest::keyClicks(w->editor(), QStringLiteral("-FFFF"));
    EXPECT_EQ(w->editor()->text(), QStringLiteral("FFFF"));
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_FALSE(w->editor()->isVisible());
    EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("$FFFF"));
    w->decBox()->setChecked(true);
    EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("-1"));
    // A value the variable cannot hold is not written, and the window says so.
    g->setCurrentCell(1, 0);
    g->setCurrentCell(0, 3);
    ASSERT_TRUE(w->editor()->isVisible());
    w->editor()->setText(QStringLiteral("70000"));
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("-1"));
    EXPECT_EQ(w->statusPanel()->text(),
              QStringLiteral(u"Значение \"70000\" не записано: нужно число S16 от -32768 до 32767"));

    // "по СОМ": no editor.
    w->driveBox()->setChecked(true);
    g->setCurrentCell(1, 0);
    g->setCurrentCell(1, 3);
    EXPECT_FALSE(w->editor()->isVisible());
    w->localBox()->setChecked(true);

    // Adding through the chooser, removing with Delete.
    w->openChooser();
    ASSERT_TRUE(w->chooser()->isVisible());
    EXPECT_EQ(w->chooser()->findText(QStringLiteral("N_SUM")), -1);  // already watched
    ASSERT_GE(w->chooser()->findText(QStringLiteral("N_COUNT")), 0);
    w->chooser()->setEditText(QStringLiteral("N_COUNT"));
    QTest::keyClick(w->chooser()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("N_COUNT"));
    g->setCurrentCell(1, 0);
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("N_COUNT"));

    // A typed name that is a variable is that variable, even where the box
    // proposes a longer name that begins with it (N_PI_LIM comes before N_PI).
    w->openChooser();
    ASSERT_LT(w->chooser()->findText(QStringLiteral("N_PI_LIM")), w->chooser()->findText(QStringLiteral("N_PI")));
    QTest::keyClicks(w->chooser()->lineEdit(), QStringLiteral("N_PI"));
    QTest::keyClick(w->chooser()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("N_PI"));
    // Typing the start of a name and Enter takes the proposed name.
    w->openChooser();
    QTest::keyClicks(w->chooser()->lineEdit(), QStringLiteral("N_PI_"));
    QTest::keyClick(w->chooser()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->item(3, 0)->text(), QStringLiteral("N_PI_LIM"));
    for (int r : {3, 2}) {
        g->setCurrentCell(r, 0);
        QTest::keyClick(g, Qt::Key_Delete);
    }
    ASSERT_EQ(g->rowCount(), 3);

    main->ListWin().items()[0]->close();
    // The name no variable has stays in the file where it stood.
    EXPECT_EQ(test::readAll(watchListPath(demo.path)), QByteArray("N_SPEED_REF\r\nNO_SUCH\r\nN_COUNT\r\n"));

    // Removing every variable is the user's deletion, saved: the name no
    // variable has stays, and the next opening shows an empty list.
    w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    for (int r : {1, 0}) {
        w->grid()->setCurrentCell(r, 0);
        QTest::keyClick(w->grid(), Qt::Key_Delete);
    }
    ASSERT_EQ(w->grid()->rowCount(), 1);
    main->ListWin().items()[0]->close();
    EXPECT_EQ(test::readAll(watchListPath(demo.path)), QByteArray("NO_SUCH\r\n"));
    w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grid()->rowCount(), 1);
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("+"));
}

// Opening and closing Watch in a project without a .wt makes none; a list
// that cannot be written at close is named with its file and the reason,
// and "Отмена" keeps the window and the list.
TEST_F(DebugWindowsTest, WatchListIsWrittenOnlyOnAChangeAndAFailedWriteKeepsTheWindow) {
    ASSERT_TRUE(build());
    const QString wt = watchListPath(demo.path);
    QFile::remove(wt);
    auto* w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    main->ListWin().items()[0]->close();
    QApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(wt));

    w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    w->openChooser();
    w->chooser()->setEditText(QStringLiteral("N_COUNT"));
    QTest::keyClick(w->chooser()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(w->grid()->rowCount(), 2);
    ASSERT_TRUE(QDir().mkpath(wt));  // a folder in the file's place: the write fails
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    main->ListWin().items()[0]->close();
    QApplication::processEvents();
    ASSERT_EQ(main->ListWin().size(), 1);
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts()[0].contains(QDir::toNativeSeparators(wt))) << ui.dialogs.texts()[0].toStdString();
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("N_COUNT"));
    ASSERT_TRUE(QDir(wt).removeRecursively());
    main->ListWin().items()[0]->close();
    QApplication::processEvents();
    EXPECT_EQ(test::readAll(wt), QByteArray("N_COUNT\r\n"));
}

// A stop that cannot write the watch list (the project disk full, here a
// folder in the file's place) asks nothing and keeps the list in a recovery
// file of its own kind, recording the list it would replace. An emptied list
// is an edit like an added name: its recovery holds no name.
TEST_F(DebugWindowsTest, AStopThatCannotWriteTheWatchListKeepsItInARecoveryFile) {
    ASSERT_TRUE(build());
    const QString wt = watchListPath(demo.path);
    struct Case {
        const char* edit;
        bool add;  // N_COUNT added; else N_SUM deleted
        QByteArray kept;
    };
    for (const Case& c : {Case{"N_COUNT added", true, "N_SUM\r\nN_COUNT\r\n"}, Case{"N_SUM deleted", false, ""}}) {
        SCOPED_TRACE(c.edit);
        resetWatchLists();
        test::writeAll(wt, "N_SUM\r\n");
        auto* w = open<WatchWindow>(cmd::Watch, "Form10");
        ASSERT_NE(w, nullptr);
        if (c.add) {
            w->openChooser();
            w->chooser()->setEditText(QStringLiteral("N_COUNT"));
            QTest::keyClick(w->chooser()->lineEdit(), Qt::Key_Return);
            ASSERT_EQ(w->grid()->rowCount(), 3);
        } else {
            w->grid()->setCurrentCell(0, 0);
            QTest::keyClick(w->grid(), Qt::Key_Delete);
            ASSERT_EQ(w->grid()->rowCount(), 1);
        }
        ASSERT_TRUE(QFile::remove(wt));
        ASSERT_TRUE(QDir().mkpath(wt));
        ui.dialogs.clear();
        setStopRequestedBySignal(true);
        main->ListWin().items()[0]->close();
        QApplication::processEvents();
        setStopRequestedBySignal(false);
        EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'|').toStdString();
        const std::vector<RecoveryFile> kept = recoveryFilesOf(demo.path);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].tag, QStringLiteral("watch"));
        EXPECT_EQ(test::readAll(kept[0].path), c.kept);
        EXPECT_EQ(kept[0].savedPath, wt);
        QFile::remove(kept[0].path);
        QFile::remove(recoveryOwnerPath(kept[0].path));
        ASSERT_TRUE(QDir(wt).removeRecursively());
    }
}

// The Watch window a build restores shows the list of the project's .wt file,
// as the window opened anew does.
TEST_F(DebugWindowsTest, WatchWindowRestoredByABuildShowsItsList) {
    ASSERT_TRUE(build());
    test::writeAll(watchListPath(demo.path), "N_SPEED_REF\r\nN_SUM\r\n");
    ASSERT_NE(open<WatchWindow>(cmd::Watch, "Form10"), nullptr);
    N29Click();  // "Собрать все" again: the open windows close and come back
    ASSERT_TRUE(ProjectBuilt());
    QApplication::processEvents();
    auto* w = qobject_cast<WatchWindow*>(main->childWindow(QStringLiteral("Form10")));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->grid()->rowCount(), 3);
    EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("N_SPEED_REF"));
    EXPECT_EQ(w->grid()->item(1, 0)->text(), QStringLiteral("N_SUM"));
}

TEST_F(DebugWindowsTest, WatchWindowReadsTheDriveCopy) {
    ASSERT_TRUE(build());
    dumpReader().cyclePauseMs = 0;
    watchLists().ListWatch().push_back(findNetVar(vars, QStringLiteral("N_SPEED_REF")));
    auto* w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(watchWriteValue(vars[std::size_t(watchLists().ListWatch()[0])], workMemVars(), false, QStringLiteral("321")));
    w->driveBox()->setChecked(true);
    // Nothing read from the drive yet: no value, and the cell says why.
    EXPECT_EQ(w->grid()->item(0, 3)->text(), QString());
    EXPECT_EQ(w->grid()->item(0, 3)->toolTip(), QStringLiteral(u"Не прочитано из привода"));
    w->button(0)->click();
    EXPECT_FALSE(w->button(0)->isEnabled());
    ASSERT_TRUE(test::waitUntil([] { return dumpReaderKind() == 0; }));
    QApplication::processEvents();
    EXPECT_TRUE(w->button(0)->isEnabled());
    w->repaintValues();
    EXPECT_EQ(w->grid()->item(0, 3)->text(), QStringLiteral("321"));
    EXPECT_EQ(w->grid()->item(0, 3)->foreground().color(), QColor(Qt::black));
    EXPECT_FALSE(w->readNotice()->isVisibleTo(w));

    // A read the drive refused keeps the last good values: greyed, and told why.
    DumpReport& report = dumpReader().watchReport;
    ++report.reads;
    report.fresh = false;
    report.text = QStringLiteral(u"Отказ привода: исключение 2");
    w->shellMessage(WM_RefreshDebugGrid, kDumpKindWatch, kDumpNotRefreshed);
    EXPECT_TRUE(w->driveValuesOld());
    EXPECT_EQ(w->grid()->item(0, 3)->text(), QStringLiteral("321"));
    EXPECT_NE(w->grid()->item(0, 3)->foreground().color(), QColor(Qt::black));
    EXPECT_TRUE(w->readNotice()->isVisibleTo(w));
    EXPECT_TRUE(w->readNotice()->text().startsWith(QStringLiteral(u"Значения не обновлены: Отказ привода: исключение 2")))
        << w->readNotice()->text().toStdString();
    EXPECT_EQ(w->grid()->item(0, 3)->toolTip(), w->readNotice()->text());
    // Local values are the program's own: nothing to mark.
    w->localBox()->setChecked(true);
    EXPECT_FALSE(w->readNotice()->isVisibleTo(w));
    EXPECT_EQ(w->grid()->item(0, 3)->foreground().color(), QColor(Qt::black));
    w->driveBox()->setChecked(true);

    // Closing during a periodic read stops the reader first, then closes.
    w->periodEdit()->setValue(100);
    w->button(1)->click();
    EXPECT_EQ(dumpReaderKind(), kDumpKindWatch);
    EXPECT_TRUE(w->button(2)->isEnabled());
    main->ListWin().items()[0]->close();
    EXPECT_EQ(main->ListWin().size(), 1);  // refused for now
    ASSERT_TRUE(test::waitUntil([&] { return main->ListWin().size() != 1; }));
    EXPECT_EQ(main->ListWin().size(), 0);
    EXPECT_EQ(dumpReaderKind(), 0);
}

// "локальная" reads the plug-in's work memory: once, or at the period until
// stopped; no link is asked for (a TCP link that is down would say "Нет
// соединения по Ethernet!!", a serial one read a drive whose values are not shown).
TEST_F(DebugWindowsTest, WatchWindowReadsTheWorkMemoryInLocalMode) {
    ASSERT_TRUE(build());
    int linkChecks = 0;
    scaleState().CheckEthernet = [&] { return ++linkChecks, false; };
    const int k = findNetVar(vars, QStringLiteral("N_SPEED_REF"));
    watchLists().ListWatch().push_back(k);
    auto* w = open<WatchWindow>(cmd::Watch, "Form10");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->local());
    const WatchVar& v = vars[std::size_t(k)];
    ASSERT_TRUE(watchWriteValue(v, workMemVars(), false, QStringLiteral("321")));
    w->button(0)->click();
    EXPECT_EQ(w->grid()->item(0, 3)->text(), QStringLiteral("321"));
    EXPECT_TRUE(w->button(0)->isEnabled());

    w->periodEdit()->setValue(100);
    w->button(1)->click();
    EXPECT_TRUE(w->readingLocally());
    EXPECT_FALSE(w->button(0)->isEnabled());
    EXPECT_FALSE(w->button(1)->isEnabled());
    EXPECT_TRUE(w->button(2)->isEnabled());
    ASSERT_TRUE(watchWriteValue(v, workMemVars(), false, QStringLiteral("555")));
    EXPECT_TRUE(test::waitUntil([&] { return w->grid()->item(0, 3)->text() == QStringLiteral("555"); }));
    EXPECT_EQ(w->grid()->item(0, 3)->text(), QStringLiteral("555"));
    w->button(2)->click();
    EXPECT_FALSE(w->readingLocally());
    EXPECT_TRUE(w->button(1)->isEnabled());
    EXPECT_FALSE(w->button(2)->isEnabled());

    // Switching to "по СОМ" ends a local read.
    w->button(1)->click();
    w->driveBox()->setChecked(true);
    EXPECT_FALSE(w->readingLocally());
    EXPECT_TRUE(w->button(1)->isEnabled());
    EXPECT_EQ(linkChecks, 0);
    EXPECT_EQ(dumpReaderKind(), 0);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty()) << ui.dialogs.texts().join(u'\n').toStdString();
}

TEST_F(DebugWindowsTest, WatchStateWordColumnsAndEdits) {
    ASSERT_TRUE(build());
    auto* w = open<WatchStateWindow>(cmd::WatchState, "Form11");
    ASSERT_NE(w, nullptr);
    QTableWidget* g = w->grid();
    EXPECT_EQ(g->rowCount(), 1);
    w->openChooser();
    ASSERT_TRUE(w->chooser()->isVisible());
    EXPECT_EQ(w->chooser()->findText(QStringLiteral("U1")), -1);  // the adder has no state
    w->acceptChooser(QStringLiteral("U4"));  // TON: 4 bytes
    w->openChooser();
    w->acceptChooser(QStringLiteral("U7"));  // PI: 8 bytes
    ASSERT_EQ(g->rowCount(), 3);
    ASSERT_EQ(g->columnCount(), 6);
    EXPECT_EQ(g->item(0, 0)->text(), QStringLiteral("U4 /4/"));
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), QStringLiteral("  0"));
    EXPECT_EQ(g->item(0, 4)->background().color(), QColor(255, 255, 128));
    EXPECT_NE(g->item(1, 4)->background().color(), QColor(255, 255, 128));

    g->setCurrentCell(0, 2);
    ASSERT_TRUE(w->editor()->isVisible());
    w->editor()->setText(QStringLiteral("1234"));
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("1234"));
    g->setCurrentCell(0, 3);
    g->setCurrentCell(0, 2);
    ASSERT_TRUE(w->editor()->isVisible());
    w->editor()->setText(QStringLiteral("70000"));
    ASSERT_EQ(w->editor()->text(), QStringLiteral("70000"));
    QTest::keyClick(w->editor(), Qt::Key_Return);
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("1234"));
    EXPECT_EQ(w->statusPanel()->text(),
              QStringLiteral(u"Значение \"70000\" не записано: нужно число S16 от -32768 до 32767"));
    g->setCurrentCell(0, 4);  // beyond the TON's state: no editor
    EXPECT_FALSE(w->editor()->isVisible());

    g->setCurrentCell(0, 0);
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(g->rowCount(), 2);
    EXPECT_EQ(watchLists().ListWatchState.size(), 1u);

    // The states are the simulation's: with a drive on the link the caption says so.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("WatchState"));
    linkState().LinkUp = 1;
    w->repaintValues();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(u"WatchState — память симуляции, не привода"));
    linkState().LinkUp = 0;
    w->repaintValues();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("WatchState"));
}

TEST_F(DebugWindowsTest, DumpWindowShowsRawAndScaledWords) {
    ASSERT_TRUE(build());
    auto* w = open<DumpWindow>(cmd::DriveData, "Form16");
    ASSERT_NE(w, nullptr);
    std::vector<std::uint8_t>& b = buildState().DumpBuffer;
    ASSERT_GE(b.size(), 16400u);
    writeDumpHeader(b.data(), b.size(), DumpHeader{4, 2, 0});
    const std::uint16_t words[] = {1, 2, 0xFFFF, 2048, 5, 6, 7, 8};
    for (int i = 0; i < 8; ++i) b[std::size_t(10 + 2 * i)] = std::uint8_t(words[i]), b[std::size_t(11 + 2 * i)] = std::uint8_t(words[i] >> 8);
    w->shellMessage(WM_RefreshDebugGrid, 33, 0);
    QAbstractItemModel* m = w->grid()->model();
    ASSERT_EQ(m->columnCount(), 9);
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("+0 (Base)"));
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), QStringLiteral("$FFFF"));
    w->decBox()->setChecked(true);
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), QStringLiteral("-1"));
    w->scaleEdit()->setValue(2048);
    EXPECT_EQ(m->data(m->index(0, 8)).toString(), QStringLiteral("1024,000"));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("5"));
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), QStringLiteral("$0004"));

    // An entry count past the buffer never shows more rows than it holds.
    writeDumpHeader(b.data(), b.size(), DumpHeader{1, 65000, 0});
    w->ShowDumpGrid();
    EXPECT_EQ(m->rowCount(), (16400 - 10) / 2);
    EXPECT_EQ(m->columnCount(), 3);
    writeDumpHeader(b.data(), b.size(), DumpHeader{7, 5, 0});
    w->ShowDumpGrid();
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QString());
}

}  // namespace
}  // namespace movra
