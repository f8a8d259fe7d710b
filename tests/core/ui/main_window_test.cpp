// The main window: its state after start-up, the window messages by their
// effects, Alt+C, the progress panel and the log pane.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QToolBar>

#include <atomic>
#include <thread>

#include "core/commands.h"
#include "main_window_fixture.h"
#include "core/ui/project_window.h"
#include "platform/ini_file.h"

namespace movra::test {
namespace {

// start() must leave the window as the only instance, with the default port and speed in status
// panels 0 and 1 and the project named "NewProject.pjk", since nothing has been loaded from the
// exe INI, which SetUp removed.
TEST_F(MainWindowTest, StartUpState) {
    MainWindow& w = start();
    EXPECT_EQ(MainWindow::instance(), &w);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral(u"Мовра для создания микропрограмм")));
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("COM1"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("115200"));
    EXPECT_EQ(projectFileState().ProjectPath, QStringLiteral("NewProject.pjk"));

    // The 27 windows after the main window, in creation order, hidden.
    const QStringList order = w.startupWindowOrder();
    // Exactly 27 start-up windows, from TForm2 to TFormWait, each created but hidden, and each
    // named by componentName of its class name; a window added to or dropped from the start-up
    // list changes this count.
    ASSERT_EQ(order.size(), 27);
    EXPECT_EQ(order.front(), QStringLiteral("TForm2"));
    EXPECT_EQ(order.back(), QStringLiteral("TFormWait"));
    for (const QString& cls : order) {
        QWidget* sw = w.startupWindow(cls);
        ASSERT_NE(sw, nullptr) << cls.toStdString();
        EXPECT_FALSE(sw->isVisible());
        EXPECT_EQ(sw->objectName(), componentName(cls));
    }

    // Menus: "Окно" is the ninth item with its seven fixed items.
    QStringList titles;
    // Menu bar actions are compared by text, so "Окно" must stay at index 8; the window menu holds
    // only its CountFixWinMenu fixed actions while no child is open, which is why windowEntries()
    // starts reading at that index.
    for (QAction* a : w.menuBar()->actions()) titles << a->text();
    ASSERT_GE(titles.size(), 10);
    EXPECT_EQ(titles[0], QStringLiteral(u"Файл"));
    EXPECT_EQ(titles[8], QStringLiteral(u"Окно"));
    EXPECT_EQ(w.windowMenu()->actions().size(), CountFixWinMenu);
    EXPECT_EQ(w.windowMenu()->actions()[0]->text(), QStringLiteral(u"Каскадом"));
    EXPECT_EQ(w.windowMenu()->actions()[5]->text(), QStringLiteral(u"Закрыть все"));
    EXPECT_FALSE(w.command(cmd::LangFile)->isVisible());   // "Создание языкового файла"
    EXPECT_FALSE(w.command(cmd::LinkParams)->isVisible());  // serial link: no "Параметры связи"
    EXPECT_FALSE(w.debugEnabled());
    // The trailing space is part of the expected caption; trimming it fails the exact compare.
    EXPECT_EQ(w.command(cmd::BuildAll)->text(), QStringLiteral(u"Собрать все "));
    EXPECT_TRUE(w.command(cmd::Exit)->isEnabled());

    // Two tool-bar rows.
    EXPECT_TRUE(w.toolBarBreak(w.toolBar(1)));
    // toolBarBreak before toolBar(1) puts it on a second row, so its top lies below the first
    // bar's top.
    EXPECT_GT(w.toolBar(1)->geometry().top(), w.toolBar(0)->geometry().top());

    EXPECT_FALSE(w.logPanel()->isVisible());
    EXPECT_FALSE(w.progressPanel()->isVisible());
    EXPECT_FALSE(w.exchangeMemo()->isVisible());
    EXPECT_EQ(w.exchangeMemo()->toPlainText(), QStringLiteral(u"Протокол"));

    // Defaults of the shared state right after start: no intensive mode, not closing, no build
    // running, and a 2500 period.
    const MainState& st = mainState();
    EXPECT_EQ(st.IntensivePeriod.load(), 2500);
    EXPECT_EQ(st.IntensiveMode.load(), 0);
    EXPECT_EQ(st.AppClosing.load(), 0);
    EXPECT_EQ(st.BuildBusy.load(), 0);
    EXPECT_EQ(st.WinsockReady, 1);
    EXPECT_EQ(st.LogDateFormat, QStringLiteral("yyyy.MM.dd"));  // pinned date separator
    // A new project loads no settings, so ProjectNastr equals a default-constructed one.
    EXPECT_EQ(model().ProjectNastr, TProjectNastr{});
}

// The project file holds "a.net", "b.dll" and an empty line in CRLF form; the exe INI's [Common]
// Path points start() at it.
TEST_F(MainWindowTest, StartUpLoadsTheProjectOfExeIniAndFallsBackToANewOne) {
    QTemporaryDir dir;
    const QString pjk = dir.filePath(QStringLiteral("drive.pjk"));
    writeAll(pjk, QByteArray("a.net\r\nb.dll\r\n\r\n"));
    // The INI is written as raw bytes, the way the program's own file would look on disk, not
    // through IniFile.
    writeAll(exeIniPath(), "[Common]\r\nPath=" + pjk.toLocal8Bit() + "\r\n");
    {
        MainWindow& w = start();
        EXPECT_EQ(projectFileState().ProjectPath, pjk);
        EXPECT_EQ(w.windowTitle(), QStringLiteral(u"Мовра для создания микропрограмм - ") + pjk);
        EXPECT_EQ(projectFileState().ProjectFileList.value(0), QStringLiteral("a.net"));
        // ProjectFileList and ProjectFiles are both filled from the same file, so the second line
        // appears as ProjectFiles[1].
        EXPECT_EQ(projectFileState().ProjectFiles[1], QStringLiteral("b.dll"));
        // Closing before reset runs the window's exit handling, as TearDown does, before the
        // second start.
        window->close();
        window.reset();
    }
    // The file state outlives the window; without this reset the first run's list would still be
    // there when the missing path is tried.
    resetProjectFileState();
    writeAll(exeIniPath(), "[Common]\r\nPath=" + dir.filePath(QStringLiteral("missing.pjk")).toLocal8Bit() + "\r\n");
    start();
    // A path to a missing file falls back to the new project with an empty member list.
    EXPECT_EQ(projectFileState().ProjectPath, QStringLiteral("NewProject.pjk"));
    EXPECT_TRUE(projectFileState().ProjectFileList.isEmpty());
}

// The fourth line names a language file, and drive.ini beside drive.pjk, sharing its base name,
// switches YesPoliLang on.
TEST_F(MainWindowTest, LanguageCommandFollowsTheProjectOpenedAtStart) {
    QTemporaryDir dir;
    const QString pjk = dir.filePath(QStringLiteral("drive.pjk"));
    writeAll(pjk, QByteArray("a.net\r\nb.dll\r\n\r\nLanguageENU.lng\r\n"));
    writeAll(dir.filePath(QStringLiteral("drive.ini")), QByteArray("[Nastr]\r\nYesPoliLang=1\r\n"));
    writeAll(exeIniPath(), "[Common]\r\nPath=" + pjk.toLocal8Bit() + "\r\n");
    {
        MainWindow& w = start();
        ASSERT_EQ(model().ProjectNastr.YesPoliLang, 1);
        // The command is visible straight after start, so its visibility follows the loaded
        // settings and not a later build.
        EXPECT_TRUE(w.command(cmd::LangFile)->isVisible());  // before any build
        window->close();
        window.reset();
    }
    // A project without languages does not offer it.
    resetProjectFileState();
    // ProjectNastr lives in the model, not the window; without clearing it the first run's
    // YesPoliLang=1 would keep the command visible.
    model().ProjectNastr = TProjectNastr{};
    writeAll(dir.filePath(QStringLiteral("drive.ini")), QByteArray("[Nastr]\r\nYesPoliLang=0\r\n"));
    EXPECT_FALSE(start().command(cmd::LangFile)->isVisible());
}

TEST_F(MainWindowTest, LinkTypeSetsTheTcpMenuAndHints) {
    // With this service returning 2, LinkParams shows, TcpConnect is parented to the main window,
    // and panel 0 takes its text from ComPortName instead of the default COM1.
    shellServices().TipProtocolConect = [] { return 2; };
    shellServices().ComPortName = [] { return QStringLiteral("COM7"); };
    MainWindow& w = start();
    EXPECT_TRUE(w.command(cmd::LinkParams)->isVisible());
    EXPECT_EQ(w.command(cmd::TcpConnect)->parent(), &w);
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("COM7"));
    bool found = false;
    // Any button on the second tool bar with this tooltip is enough to pass.
    for (QToolButton* b : w.toolBar(1)->findChildren<QToolButton*>())
        if (b->toolTip() == QStringLiteral(u"Установить соединение TCP Ethernet")) found = true;
    EXPECT_TRUE(found);
}

TEST_F(MainWindowTest, StatusAndExchangeMessages) {
    MainWindow& w = start();
    // The status message carries no text: the window reads it from mainState, so the text must be
    // set before the post.
    mainState().setStatusText(QStringLiteral(u"Чтение уставок"));
    mainSink().post(WM_StatusText, 0, 0);
    mainState().ExchCounters[0] = 10;
    // Counters 10, 9, 1 are the first triple and give "Запросов=10 Ответов =9;Ошибок=1"; index 3
    // holds 5 for the second triple.
    mainState().ExchCounters[1] = 9;
    mainState().ExchCounters[2] = 1;
    mainState().ExchCounters[3] = 5;
    mainSink().post(WM_ExchangeStat, 0, 0);
    // Posted messages take effect only once the event loop runs.
    QApplication::processEvents();
    EXPECT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Чтение уставок"));
    EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral(u"Запросов=10 Ответов =9;Ошибок=1"));

    // A TCP link counts in the second triple.
    shellServices().TipProtocolConect = [] { return 1; };
    // handleMessage is synchronous; with the service returning 1 the text comes from indexes 3 to
    // 5, here 5, 0, 0, since only index 3 was set.
    w.handleMessage(WM_ExchangeStat, 0, 0);
    EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral(u"Запросов=5 Ответов =0;Ошибок=0"));
}

TEST_F(MainWindowTest, ExchangeModeMessage) {
    MainWindow& w = start();
    // wParam 0 gives exactly one error box captioned with mainCaption().
    w.handleMessage(WM_ExchangeMode, 0, 0);
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Ошибка функции pFuncModbus!"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::IconMask, mb::IconError);

    w.exchangeMemo()->setPlainText(QStringLiteral(u"Протокол\nвторая"));
    w.handleMessage(WM_ExchangeMode, 1, 0);
    QStringList lines = w.exchangeMemo()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(u";\"  режим эмуляции"))) << lines[0].toStdString();
    // The rewritten first line holds exactly two semicolons.
    EXPECT_EQ(lines[0].count(QLatin1Char(';')), 2);
    EXPECT_EQ(lines[1], QStringLiteral(u"вторая"));
    w.handleMessage(WM_ExchangeMode, 1, 1);
    EXPECT_TRUE(w.exchangeMemo()->toPlainText().split(QLatin1Char('\n'))[0].endsWith(QStringLiteral(u"\"  Обмен с устройством")));
}

TEST_F(MainWindowTest, ProgressStepMessages) {
    MainWindow& w = start();
    // wParam 2 steps TForm25's bar and wParam 1 steps TForm19's; lParam is the number of steps
    // making up the scale.
    QProgressBar* write = dynamic_cast<ShellWindow*>(w.startupWindow(QStringLiteral("TForm25")))->stepBar();
    QProgressBar* read = dynamic_cast<ShellWindow*>(w.startupWindow(QStringLiteral("TForm19")))->stepBar();
    ASSERT_TRUE(write && read);
    write->setRange(0, 100);
    write->setValue(100);
    // Range 100 split in 4 gives steps of 25; 90 plus 25 would pass 100, so the value stops at
    // 100.
    w.handleMessage(WM_ProgressStep, 2, 4);  // full: restarts at 0, then one step of 25
    EXPECT_EQ(write->value(), 25);
    w.handleMessage(WM_ProgressStep, 2, 4);
    EXPECT_EQ(write->value(), 50);
    write->setValue(90);
    w.handleMessage(WM_ProgressStep, 2, 4);  // would pass the maximum: stops at it
    EXPECT_EQ(write->value(), 100);
    w.handleMessage(WM_ProgressStep, 2, 0);  // no count: ignored, no division by zero
    EXPECT_EQ(write->value(), 100);

    read->setRange(0, 100);
    read->setValue(0);
    // 100 split in 3 gives 33 with integer division; for this bar a count of 0 fills it at once,
    // unlike the other bar, which ignores it.
    w.handleMessage(WM_ProgressStep, 1, 3);
    EXPECT_EQ(read->value(), 33);
    w.handleMessage(WM_ProgressStep, 1, 0);  // the whole scale at once
    EXPECT_EQ(read->value(), 100);
}

TEST_F(MainWindowTest, RefreshMessagesReachTheOpenWindows) {
    // Each registered class opens as a RecordingChild, which logs "name:msg:wParam"; TForm11
    // throws from shellMessage.
    for (const char* cls : {"TForm8", "TForm9", "TForm10", "TForm16", "TFormSocket", "TFormCreateFileUst", "TForm6"})
        registerChild(QString::fromLatin1(cls));
    registerChild(QStringLiteral("TForm11"), /*throws=*/true);
    MainWindow& w = start();
    for (const char* cls : {"TForm8", "TForm9", "TForm10", "TForm11", "TForm16", "TFormSocket", "TFormCreateFileUst", "TForm6"})
        ASSERT_NE(w.openChild(QString::fromLatin1(cls)), nullptr);
    // Drops the ":created" entries written by afterCreate while opening.
    childLog.clear();

    // The refresh reaches four windows in the order Form9, Form10, Form11, Form8; Form11 throws,
    // yet Form8 still gets its message.
    mainSink().post(WM_RefreshDebug, 0, 0);
    QApplication::processEvents();
    // Functions, watch, watch state, graphs; the failing one does not stop the rest.
    EXPECT_EQ(childLog, (QStringList{QStringLiteral("Form9:1025:0"), QStringLiteral("Form10:1025:0"),
                                     QStringLiteral("Form11:1025:0"), QStringLiteral("Form8:1025:0")}));
    childLog.clear();
    // Only targets 32, 33 and 34 reach an open window here; 1 and 5 log nothing, and target 1
    // reaches Form17 only when it is open, as the next test shows.
    for (int target : {1, 32, 33, 34, 5}) w.handleMessage(WM_RefreshDebugGrid, target, 0);
    EXPECT_EQ(childLog, (QStringList{QStringLiteral("Form10:1028:32"), QStringLiteral("Form16:1028:33"),
                                     QStringLiteral("FormSocket:1028:34")}));
    childLog.clear();
    // Each message reaches one window, in the order sent.
    w.handleMessage(WM_UstWritten, 0, 0);
    w.handleMessage(WM_RefreshParamGrid, 0, 0);
    EXPECT_EQ(childLog, (QStringList{QStringLiteral("FormCreateFileUst:1032:0"), QStringLiteral("Form6:1027:0")}));
}

TEST_F(MainWindowTest, SentMessageFromAWorkerWaitsForTheMainThread) {
    registerChild(QStringLiteral("TForm17"));
    MainWindow& w = start();
    w.openChild(QStringLiteral("TForm17"));
    childLog.clear();
    // The flag is atomic because the worker sets it while the main thread polls it.
    std::atomic<bool> returned{false};
    QStringList seenByWorker;
    std::thread worker([&] {
        // send waits until the main thread has handled the message, so the log copied right after
        // it returns already holds the entry.
        mainSink().send(WM_RefreshDebugGrid, 1, 0);
        seenByWorker = childLog;  // the main thread handled it before send returned
        returned = true;
    });
    while (!returned) QApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(seenByWorker, QStringList{QStringLiteral("Form17:1028:1")});
}

TEST_F(MainWindowTest, ProjectFileMessageSetsTheMemberFilter) {
    MainWindow& w = start();
    // wParam 0 with lParam 2 sets the member filter to the ECO one.
    w.handleMessage(WM_ProjectFile, 0, 2);
    EXPECT_EQ(projectFileState().MemberFilter, QStringLiteral(u"Файл ECO (*.eco)|*.eco"));
    // Without a project window nothing is added.
    EXPECT_TRUE(projectFileState().ProjectFileList.isEmpty());
}

TEST_F(MainWindowTest, ProjectWindowAndMemberRemoval) {
    QTemporaryDir dir;
    MainWindow& w = start();
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    projectFileState().ProjectFileList = QStringList{QStringLiteral("a.net"), QStringLiteral("a.dll")};
    // The command opens Form4 and adds one window-menu entry, numbered "1 " before the project
    // path.
    w.command(cmd::ViewProject)->trigger();
    ASSERT_NE(w.childWindow(QStringLiteral("Form4")), nullptr);
    EXPECT_EQ(windowEntries(), QStringList{QStringLiteral("1 ") + projectFileState().ProjectPath});
    // Showing it again replaces the open one.
    w.ShowProjectWindow(projectFileState().ProjectPath);
    EXPECT_EQ(w.ListWin().size(), 1);

    auto* pw = static_cast<ProjectWindow*>(w.childWindow(QStringLiteral("Form4")));
    // Row 1 is "a.dll"; the posted message removes the selected member, so index 1 is past the end
    // and value() returns an empty string.
    pw->selectRow(1);
    mainSink().post(WM_ProjectFile, 1, 0);  // the Delete key of the project window
    QApplication::processEvents();
    EXPECT_EQ(projectFileState().ProjectFileList.value(1), QString());
    // Removing a member marks the project changed, which adds " (*)" to the title.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" (*)")));
}

TEST_F(MainWindowTest, UnitsConstantsNeedAProject) {
    MainWindow& w = start();
    // With no project open, the command shows one message box and nothing else.
    w.command(cmd::UnitConstants)->trigger();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Откройте проект!"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, mainCaption());
}

TEST_F(MainWindowTest, LinkStateMessageGoesToTheLink) {
    std::vector<std::pair<std::intptr_t, std::intptr_t>> seen;
    // The window passes both parameters on to the service; only lParam is checked.
    shellServices().LinkStateMessage = [&](std::intptr_t wp, std::intptr_t lp) { seen.emplace_back(wp, lp); };
    start();
    mainSink().post(WM_LinkState, 0, 202);
    QApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 202);
}

TEST_F(MainWindowTest, AltCTogglesTheLinkAndPlainCPassesOn) {
    int toggles = 0;
    MainWindow& w = start();
    w.setCommand(cmd::Link, [&] { ++toggles; });
    QLineEdit* edit = new QLineEdit(w.startupWindow(QStringLiteral("TForm2")));
    // Alt+C on a line edit inside a start-up window runs the link command; plain C reaches the
    // edit as typed text.
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(toggles, 1);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("c"));
}

TEST_F(MainWindowTest, ShowProgressOnlyWhileThePanelIsVisible) {
    MainWindow& w = start();
    // While the panel is hidden, progress reports change nothing.
    mainSink().showProgress(QStringLiteral("a"), 5, 10);
    EXPECT_TRUE(w.progressLabel()->text().isEmpty());
    mainSink().setProgressVisible(true);
    EXPECT_TRUE(w.progressPanel()->isVisible());
    // The panel is inset 2 pixels on each side of the central widget.
    EXPECT_EQ(w.progressPanel()->x(), w.centralWidget()->x() + 2);
    EXPECT_EQ(w.progressPanel()->width(), w.centralWidget()->width() - 4);
    mainSink().showProgress(QStringLiteral(u"Компиляция"), 5, 10);
    EXPECT_EQ(w.progressBar()->value(), 5);
    EXPECT_EQ(w.progressBar()->maximum(), 10);
    // A position above the maximum keeps the previous one; the text changes.
    mainSink().showProgress(QStringLiteral(u"Дальше"), 12, 10);
    EXPECT_EQ(w.progressBar()->value(), 5);
    EXPECT_EQ(w.progressLabel()->text(), QStringLiteral(u"Дальше"));

    // From a worker thread the newest report arrives on the main thread.
    std::thread t([] {
        // 1001 reports from another thread; after one pass of the event loop the bar shows the
        // last one, 1000.
        for (int i = 0; i <= 1000; ++i) mainSink().showProgress(QStringLiteral("w"), i, 1000);
    });
    t.join();
    QApplication::processEvents();
    EXPECT_EQ(w.progressBar()->value(), 1000);
}

TEST_F(MainWindowTest, LogPaneShowsColouredLines) {
    MainWindow& w = start();
    mainSink().showLogPanel();
    EXPECT_TRUE(w.logPanel()->isVisible());
    mainSink().setLogLines({QStringLiteral(u"Ошибка 1"), QStringLiteral(u"Ошибка 2")}, 0xFF000000);
    std::thread t([] { mainSink().addLogLine(QStringLiteral(u"предупреждение"), 0xFFFF0000); });
    t.join();
    QApplication::processEvents();
    // The worker's line is counted in the sink and appears as the third block once events have
    // run.
    EXPECT_EQ(mainSink().logLines().size(), 3);
    QTextDocument* doc = w.logEdit()->document();
    ASSERT_EQ(doc->blockCount(), 3);
    EXPECT_EQ(doc->findBlockByNumber(2).text(), QStringLiteral(u"предупреждение"));
    const QTextCharFormat f = doc->findBlockByNumber(2).begin().fragment().charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    // Its close button hides it.
    w.logPanel()->findChild<QToolButton*>(QStringLiteral("CloseLogPanel"))->click();
    EXPECT_FALSE(w.logPanel()->isVisible());
}

TEST_F(MainWindowTest, LongLogFillsInBatchesInTheOrderSaid) {
    // A failed build's long list goes in over several turns of the event
    // loop; a line said meanwhile comes after it, and a new list replaces
    // what was still waiting.
    MainWindow& w = start();
    QStringList many;
    for (int i = 0; i < 5000; ++i) many << QStringLiteral("line %1").arg(i);
    // 5000 lines are still being filled after setLogLines returns, so logFilling() is true at
    // once.
    mainSink().setLogLines(many, 0xFF000000);
    EXPECT_TRUE(w.logFilling());
    // A line added during filling goes after the whole list, making 5001 blocks, with the red one
    // last.
    mainSink().addLogLine(QStringLiteral(u"Проект не собран"), 0xFFFF0000);
    while (w.logFilling()) QApplication::processEvents();
    QTextDocument* doc = w.logEdit()->document();
    ASSERT_EQ(doc->blockCount(), 5001);
    EXPECT_EQ(doc->findBlockByNumber(4999).text(), QStringLiteral("line 4999"));
    EXPECT_EQ(doc->lastBlock().text(), QStringLiteral(u"Проект не собран"));
    EXPECT_EQ(doc->lastBlock().begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    mainSink().setLogLines(many, 0xFF000000);
    // The second list replaces the first while it is still pending, so only "only" remains.
    mainSink().setLogLines({QStringLiteral("only")}, 0xFF000000);
    while (w.logFilling()) QApplication::processEvents();
    // One more pass, so that a late append of the dropped list would have shown up.
    QApplication::processEvents();
    EXPECT_EQ(w.logEdit()->toPlainText(), QStringLiteral("only"));
}

TEST_F(MainWindowTest, ExchangeGroup) {
    QStringList logged;
    shellServices().LogExchange = [&](const QString& kind, const QString& text) { logged << kind + QLatin1Char('|') + text; };
    MainWindow& w = start();
    for (auto& c : mainState().ExchCounters) c = 3;
    // The reset button zeroes all counters, logs an empty kind with "Сброс счетчиков", clears the
    // memo and refreshes panel 5.
    w.findChild<QToolButton*>(QStringLiteral("ResetCounters"))->click();
    QApplication::processEvents();
    for (auto& c : mainState().ExchCounters) EXPECT_EQ(c.load(), 0u);
    EXPECT_EQ(logged, QStringList{QStringLiteral(u"|Сброс счетчиков")});
    EXPECT_TRUE(w.exchangeMemo()->toPlainText().isEmpty());
    EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral(u"Запросов=0 Ответов =0;Ошибок=0"));

    QCheckBox* log = w.exchangeBox(QStringLiteral(u"Лог"));
    QCheckBox* control = w.exchangeBox(QStringLiteral(u"Контроль"));
    // Boxes are found by caption; the caption "Нет  *.mem" contains two spaces.
    ASSERT_TRUE(log && control && w.exchangeBox(QStringLiteral("Err")) && w.exchangeBox(QStringLiteral(u"Нет  *.mem")));
    // Ticking "Лог" turns logging on and creates a file whose name starts with "Prot_ErrRs".
    log->click();
    EXPECT_EQ(mainState().ExchangeLogOn.load(), 1);
    EXPECT_TRUE(QFileInfo::exists(mainState().ExchLogFile));
    EXPECT_TRUE(QFileInfo(mainState().ExchLogFile).fileName().startsWith(QStringLiteral("Prot_ErrRs")));
    // A second tick on an existing file asks whether to go on.
    log->click();
    // Ticking again while that file exists asks whether to go on.
    log->click();
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(QStringLiteral(u"Протоколирование в ")));
    control->click();  // ticked
    // Unticking "Контроль" also unticks "Лог" and clears both flags.
    control->click();  // unticked: "Лог" goes too
    EXPECT_FALSE(log->isChecked());
    EXPECT_EQ(mainState().ExchangeLogOn.load(), 0);
    EXPECT_EQ(mainState().ExchangeControl.load(), 0);
    // The fixture does not remove this file, so the test removes the one it made.
    QFile::remove(mainState().ExchLogFile);
}

}  // namespace
}  // namespace movra::test
