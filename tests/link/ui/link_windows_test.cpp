// The drive link as a user reaches it: the main window reads the port, speed
// and link type from movra.ini at start-up, and Alt+C (on a Russian layout
// too) or the tool bar's button brings the serial link up against
// movra-drivesim on a pseudo-terminal. Also the exchange journal window, the
// link settings window and the link-wait window, offscreen.
#include <QApplication>
#include <QFontMetrics>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "core/commands.h"
#include "core/main_state.h"
#include "core/not_built.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/link_control.h"
#include "link/link_settings.h"
#include "link/tcp_link.h"
#include "link/ui/exchange_journal_window.h"
#include "link/ui/link_commands_ui.h"
#include "link/ui/link_settings_window.h"
#include "link/ui/drive_file_commands_ui.h"
#include "link/ui/drive_file_windows.h"
#include "link/ui/link_wait_window.h"
#include "link/request_pool.h"
#include "platform/paths.h"
#include "../drivesim_process.h"
#include "../serial_fixture.h"

namespace movra::test {
namespace {

class LinkWindowsTest : public SerialTest {
protected:
    void SetUp() override {
        SerialTest::SetUp();
#ifdef __SANITIZE_THREAD__
        // These windows start Qt's own pooled threads, which the thread checker
        // sees without their synchronisation (Qt is not instrumented); the link
        // threads they drive are checked by the headless link tests.
        GTEST_SKIP() << "link windows under ThreadSanitizer";
#endif
        resetMainState();
        resetShellServices();
        resetLinkControl();
        clearWindowRegistry();
        resetProjectFileState();
        SetDefaultLinkSettings();
        QFile::remove(exeIniPath());
    }
    void TearDown() override {
        resetSerialLink();
        resetTcpLink();
        if (window) {
            window->close();
            window.reset();
        }
        setMainSink(nullptr);
        sink.reset();
        drivesim.stop();
        resetLinkControl();
        resetShellServices();
        clearWindowRegistry();
        SetDefaultLinkSettings();
        QFile::remove(exeIniPath());
        SerialTest::TearDown();
    }
    MainWindow& start() {
        installLinkServices();
        window = std::make_unique<MainWindow>();
        connectLinkCommands(*window);
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        window->show();
        QApplication::processEvents();
        return *window;
    }
#ifdef MOVRA_DRIVESIM_PATH
    bool startSim() {
        tty = dir.filePath(QStringLiteral("drive-tty"));
        if (!drivesim.start(QByteArrayLiteral(MOVRA_DRIVESIM_PATH), QStringList{QStringLiteral("--pty"), tty}))
            return false;
        return waitUntil([&] { return QFileInfo::exists(tty); }, 10000);
    }
#endif
    // A key press as the keyboard gives it: the key, its X11 code and its text.
    void press(QWidget* target, int key, quint32 scanCode, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::AltModifier, scanCode, 0, 0, text);
        QApplication::sendEvent(target, &e);
    }

    QTemporaryDir dir;
    QString tty;
    ChildProcess drivesim;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
};

#ifdef MOVRA_DRIVESIM_PATH
TEST_F(LinkWindowsTest, AltCOnARussianLayoutAndTheButtonSwitchTheSerialLinkFromMovraIni) {
    ASSERT_TRUE(startSim());
    writeAll(exeIniPath(), "[COM-port]\r\nNum=" + QFile::encodeName(tty) + "\r\nSpeed=115200\r\n[Serv]\r\nTipProtocolConect=0\r\n");
    MainWindow& w = start();
    serialLink().timing.readConstantMs = 150;
    serialLink().timing.searchPauseMs = 50;
    EXPECT_EQ(w.statusPanel(0)->text(), tty);
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("115200"));
    ASSERT_TRUE(w.command(cmd::Link)->isEnabled());
    EXPECT_FALSE(w.tcpConnectButton()->isVisible());

    // Alt + the key that is "С" on the Russian layout.
    press(&w, 0x0421, 54, QStringLiteral(u"с"));
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral(u"Связь с приводом ВКЛ"));
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 1; }));
    ASSERT_TRUE(waitUntil([&] { return w.statusPanel(3)->text() == QStringLiteral(u"Movra DRIVESIM ver 1.00, адрес 1"); }));

    // The tool bar's button switches it off again.
    w.linkButton()->click();
    EXPECT_TRUE(waitUntil([&] { return w.statusPanel(2)->text() == QStringLiteral(u"Связь с приводом ВЫКЛ"); }));
    EXPECT_FALSE(serialLinkRunning());
    EXPECT_EQ(linkState().LinkUp, 0);

    // Alt+C on a Latin layout switches it on; C without Alt passes on.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QApplication::sendEvent(&w, &plain);
    EXPECT_FALSE(serialLinkRunning());
    press(&w, Qt::Key_C, 54, QStringLiteral("c"));
    EXPECT_TRUE(serialLinkRunning());
    ASSERT_TRUE(waitUntil([] { return linkState().LinkUp == 1; }));
}
#endif

#ifdef MOVRA_DRIVESIM_PATH
TEST_F(LinkWindowsTest, TcpConnectFromTheMainWindowAndTheWaitWindowWhileTheSimulatorRestarts) {
    Drivesim first;
    ASSERT_TRUE(first.start(QByteArrayLiteral(MOVRA_DRIVESIM_PATH), {QStringLiteral("--tcp"), QStringLiteral("0")}));
    const int port = first.tcpPort();
    writeAll(exeIniPath(), "[Serv]\r\nTipProtocolConect=1\r\n[ServTCP]\r\nNomPort=" + QByteArray::number(port) +
                               "\r\nAdres=127.000.000.001\r\n");
    MainWindow& w = start();
    useShortTcpTiming();
    tcpLink().timing.reconnectAttempts = 100;  // time for the simulator to come back
    tcpLink().timing.probeAgeTcpMs = 100;
    EXPECT_EQ(tcpLink().settings.NomPort, port);

    // Not built: refused.
    w.command(cmd::TcpConnect)->trigger();
    EXPECT_EQ(ui.dialogs.texts().last(), notBuiltText());
    EXPECT_EQ(linkState().TcpLinkUp, 0);

    mainState().ProjectBuilt = 1;
    w.command(cmd::TcpConnect)->trigger();
    EXPECT_EQ(linkState().TcpLinkUp, 1);
    ASSERT_TRUE(waitUntil([&] { return w.statusPanel(2)->text() == QStringLiteral(u"Устройство на связи"); }));
    EXPECT_TRUE(w.command(cmd::TcpDisconnect)->isEnabled());
    EXPECT_FALSE(w.command(cmd::TcpConnect)->isEnabled());
    // The journal window opened with the link, on "Пинг СУ".
    auto* j = qobject_cast<ExchangeJournalWindow*>(w.childWindow(QStringLiteral("FormSocket")));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->pages()->currentIndex(), int(DrivePing));

    // The simulator stops: the link reconnects behind the modal wait window,
    // which goes once the simulator serves the same port again.
    bool waitSeen = false;
    Drivesim second;
    QTimer restart;
    restart.setInterval(20);
    QObject::connect(&restart, &QTimer::timeout, [&] {
        if (waitSeen || !currentLinkWait()) return;
        waitSeen = true;
        EXPECT_EQ(currentLinkWait()->windowTitle(), QStringLiteral(u"Информация"));
        second.start(QByteArrayLiteral(MOVRA_DRIVESIM_PATH), {QStringLiteral("--tcp"), QString::number(port)});
    });
    restart.start();
    first.process().stop();
    ASSERT_TRUE(waitUntil([&] { return waitSeen && !currentLinkWait(); }));
    restart.stop();
    EXPECT_EQ(linkControl().state.LinkLost, 0);
    EXPECT_EQ(linkState().TcpLinkUp, 1);

    // The disconnect button takes the link down.
    w.command(cmd::TcpDisconnect)->trigger();
    EXPECT_EQ(linkState().TcpLinkUp, 0);
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral(u"Нет связи "));
    EXPECT_TRUE(w.command(cmd::TcpConnect)->isEnabled());
    second.process().stop();
}

// The peer of an RTU-over-TCP link stops while "Прочитать файл из привода"
// reads a file: the link-wait window comes over the file dialog, which stays
// shown; "Прервать" ends the read with its message and the dialog, no modal
// window is left waiting, a write then fails rather than going to the
// simulation, and "Подключить" tries to connect again.
TEST_F(LinkWindowsTest, LinkLostWhileReadingADriveFileLeavesNoWindowWaitingBehind) {
    Drivesim sim;
    ASSERT_TRUE(sim.start(QByteArrayLiteral(MOVRA_DRIVESIM_PATH),
                          {QStringLiteral("--rtu-tcp"), QStringLiteral("0"), QStringLiteral("--delay"), QStringLiteral("100")}));
    writeAll(exeIniPath(), "[Serv]\r\nTipProtocolConect=2\r\n[ServTCPz]\r\nNomPortZ=" +
                               QByteArray::number(sim.rtuPort()) + "\r\nAdresZ=127.000.000.001\r\n");
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    registerDriveFileWindows();
    MainWindow& w = start();
    useShortTcpTiming();
    tcpLink().timing.reconnectAttempts = 1000;  // still reconnecting when "Прервать" is pressed
    tcpLink().timing.probeAgeRtuMs = 60000;
    linkState().DebugEnabled = true;
    mainState().ProjectBuilt = 1;
    w.command(cmd::TcpConnect)->trigger();
    ASSERT_TRUE(waitUntil([&] { return w.statusPanel(2)->text() == QStringLiteral(u"Устройство на связи"); }));
    auto* dlg = qobject_cast<DriveFileReadWindow*>(w.startupWindow(QStringLiteral("TForm19")));
    ASSERT_NE(dlg, nullptr);

    bool readStarted = false, waitSeen = false, dialogShownUnderWait = false, timedOut = false;
    QTimer script;
    script.setInterval(20);
    QObject::connect(&script, &QTimer::timeout, [&] {
        if (!readStarted) {
            if (!dlg->isVisible()) return;
            dlg->fileNoEdit()->setText(QStringLiteral("7"));
            dlg->wordsEdit()->setText(QStringLiteral("400"));
            dlg->nameEdit()->setText(QStringLiteral("F7"));
            readStarted = dlg->startRead();
            if (readStarted) sim.process().stop();
            return;
        }
        if (waitSeen || !currentLinkWait()) return;
        waitSeen = true;
        dialogShownUnderWait = dlg->isVisible();
        currentLinkWait()->breakButton()->click();
    });
    // A dialog that never ends would hang the test: it is ended, and that fails it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        while (QWidget* m = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            else break;
    });
    guard.start(20000);
    script.start();
    dlg->exec();
    script.stop();
    guard.stop();
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(readStarted);
    EXPECT_TRUE(waitSeen);
    EXPECT_TRUE(dialogShownUnderWait);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(QStringLiteral(u"Файл F7.bin не прочитан!\n"))) << ui.dialogs.texts().last().toStdString();
    EXPECT_TRUE(linkState().LinkSwitchedOn);

    // The link stays switched on: a request ends unanswered, never on the simulation.
    int simulated = 0;
    setLocalExchangeEntry([&simulated](std::uint8_t*, std::uint8_t, std::uint8_t) {
        ++simulated;
        return 0;
    });
    const std::uint8_t pdu[] = {1, 0x06, 0x40, 0x01, 0x00, 0x78};
    movra::Event ev(false, false);
    const int slot = QueueRequest(&ev, 6, 8, pdu, true, false, 100, true);
    ASSERT_NE(slot, 0);
    EXPECT_TRUE(ev.isSet());
    EXPECT_EQ(ReadAnswer(slot).RxLen, 0u);
    ReleaseRequest(slot);
    EXPECT_EQ(simulated, 0);
    setLocalExchangeEntry(nullptr);

    // Both buttons work: "Подключить" tries again (the peer is gone: refused, and said so).
    EXPECT_TRUE(w.command(cmd::TcpConnect)->isEnabled());
    EXPECT_TRUE(w.command(cmd::TcpDisconnect)->isEnabled());
    const int said = ui.dialogs.texts().size();
    w.command(cmd::TcpConnect)->trigger();
    ASSERT_GT(ui.dialogs.texts().size(), said);
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(QStringLiteral(u"Ошибка соединения 10061")));
    // "Отключить" switches the link off.
    w.command(cmd::TcpDisconnect)->trigger();
    EXPECT_FALSE(linkState().LinkSwitchedOn);
    EXPECT_FALSE(w.command(cmd::TcpDisconnect)->isEnabled());
}
#endif

TEST_F(LinkWindowsTest, TcpLinkTypeShowsItsControlsAndSerialCommandsStayOff) {
    writeAll(exeIniPath(), "[Serv]\r\nTipProtocolConect=1\r\n");
    MainWindow& w = start();
    EXPECT_EQ(linkState().TipProtocolConect, 1);
    EXPECT_FALSE(w.command(cmd::Link)->isEnabled());
    EXPECT_TRUE(w.command(cmd::LinkParams)->isVisible());
    EXPECT_TRUE(w.tcpConnectButton()->isVisible());
    press(&w, Qt::Key_C, 54, QStringLiteral("c"));
    EXPECT_FALSE(serialLinkRunning());
    // "Параметры связи" opens the journal on "Пинг сервера" (no TCP link up), once.
    w.command(cmd::LinkParams)->trigger();
    w.command(cmd::LinkParams)->trigger();
    auto* j = qobject_cast<ExchangeJournalWindow*>(w.childWindow(QStringLiteral("FormSocket")));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(w.ListWin().size(), 1);
    EXPECT_EQ(j->windowTitle(), QStringLiteral(u"Журнал обмена по TCP"));
    EXPECT_EQ(j->pages()->currentIndex(), int(ServerPing));
}

TEST_F(LinkWindowsTest, JournalPageShowsTheNewestFirstAndMarksCalculate) {
    QDateTime clock(QDate(2026, 12, 12), QTime(10, 0, 0));
    setJournalClock([&] { return clock; });
    {
        std::unique_lock lk(exchangeJournal().ExchJournalLock);
        for (int i = 0; i < 25; ++i) {
            JournalExchange(JournalDirection::Request, 0x03, 8);
            clock = clock.addMSecs(10 + i);
            JournalExchange(JournalDirection::Answer, 0x03, 7);
            JournalResult(true, 0, QString());
            clock = clock.addMSecs(100);
        }
    }
    ExchangeJournalWindow j;
    j.refreshAll();
    QTableWidget* g = j.grid(DriveExchange);
    QStringList ids;
    for (int r = 0; r < 20; ++r) ids << g->item(r, 11)->text();
    EXPECT_EQ(ids.mid(0, 6), (QStringList{"4", "3", "2", "1", "0", "19"}));
    EXPECT_EQ(ids.last(), QStringLiteral("5"));
    EXPECT_EQ(g->item(0, 8)->text(), QStringLiteral(u"Норма"));
    EXPECT_EQ(g->item(0, 9)->text(), QStringLiteral("00:00:00.034"));  // the 25th took 34 ms
    EXPECT_EQ(j.panel(DriveExchange, 0)->text(), QStringLiteral("MinT = 00:00:00.015"));
    EXPECT_EQ(j.panel(DriveExchange, 1)->text(), QStringLiteral("MaxT = 00:00:00.034"));
    EXPECT_EQ(j.panel(DriveExchange, 2)->text(), QStringLiteral("SimpleT = 00:00:00.024"));
    EXPECT_EQ(j.panel(DriveExchange, 4)->text(), QStringLiteral(u"Секундомер:"));

    // Marks on the two newest rows: the calculator adds both response times.
    j.rowClicked(DriveExchange, 1);
    j.rowClicked(DriveExchange, 0);
    EXPECT_EQ(j.panel(DriveExchange, 3)->text(), QStringLiteral(u"Калькулятор: 00:00:00.067"));
    EXPECT_TRUE(g->item(0, 9)->text().endsWith(QStringLiteral("  *")));
    j.rowClicked(DriveExchange, 0);  // both set: cleared
    EXPECT_TRUE(j.panel(DriveExchange, 3)->text().isEmpty());

    // The stopwatch: running, stopped, idle.
    j.stopwatchClicked(DriveExchange);
    EXPECT_TRUE(j.panel(DriveExchange, 4)->text().startsWith(QStringLiteral(u"Секундомер (пуск в10:")));
    clock = clock.addSecs(2);
    j.stopwatchClicked(DriveExchange);
    EXPECT_TRUE(j.panel(DriveExchange, 4)->text().endsWith(QStringLiteral(")  : 00:00:02.000")));
    j.stopwatchClicked(DriveExchange);
    EXPECT_EQ(j.panel(DriveExchange, 4)->text(), QStringLiteral(u"Секундомер:"));
    // Pages without a writer stay empty.
    EXPECT_TRUE(j.grid(ServerPing)->item(0, 0)->text().isEmpty());
    setJournalClock(nullptr);
}

// At the size the window opens in, the dates, times and heads are not cut.
TEST_F(LinkWindowsTest, JournalColumnsShowWholeDatesAndHeads) {
    QDateTime clock(QDate(2026, 12, 12), QTime(10, 0, 0));
    setJournalClock([&] { return clock; });
    {
        std::unique_lock lk(exchangeJournal().ExchJournalLock);
        JournalExchange(JournalDirection::Request, 0x03, 8);
        clock = clock.addMSecs(30);
        JournalExchange(JournalDirection::Answer, 0x03, 7);
        JournalResult(true, 0, QString());
    }
    ExchangeJournalWindow j;
    j.show();
    j.refreshAll();
    QApplication::processEvents();
    QTableWidget* g = j.grid(DriveExchange);
    const QFontMetrics fm(g->font());
    for (int c : {1, 2, 5, 6, 8, 9}) {
        const QString text = g->item(0, c)->text();
        ASSERT_FALSE(text.isEmpty()) << c;
        EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(text)) << text.toStdString();
        EXPECT_GT(g->columnWidth(c), fm.horizontalAdvance(g->horizontalHeaderItem(c)->text()))
            << g->horizontalHeaderItem(c)->text().toStdString();
    }
    // ... and all of them fit without scrolling.
    QTableWidget* shown = j.grid(j.pages()->currentIndex());
    int sum = 0;
    for (int c = 0; c < shown->columnCount(); ++c) sum += shown->isColumnHidden(c) ? 0 : shown->columnWidth(c);
    EXPECT_LE(sum, shown->viewport()->width());
    setJournalClock(nullptr);
}

TEST_F(LinkWindowsTest, SettingsWindowAppliesAndWritesTheLinkSections) {
    MainWindow& w = start();
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral(u"Настройки связи"));  // every letter Cyrillic
    serialLink().BaudText = QStringLiteral("12345");
    s->show();
    // A speed the list does not hold shows 230400; the current port is offered though no system lists it.
    EXPECT_EQ(s->speedBox()->currentText(), QStringLiteral("230400"));
    EXPECT_EQ(s->portBox()->currentText(), QStringLiteral("COM1"));
    s->portBox()->setEditText(QStringLiteral("/tmp/my-tty"));
    s->speedBox()->setCurrentText(QStringLiteral("250000"));
    s->adr2BSpin()->setValue(3);
    s->protocolGroup()->button(1)->click();
    EXPECT_FALSE(s->panel(1)->isHidden());
    EXPECT_TRUE(s->panel(2)->isHidden());
    // The link takes the type on "Применить".
    EXPECT_EQ(linkState().TipProtocolConect, 0);
    s->addressEdit(1)->setText(QStringLiteral("127.000.000.001"));
    s->portEdit(1)->setText(QStringLiteral("1502"));
    s->checkAddress();
    EXPECT_EQ(s->addressCheckLabel()->text(), QStringLiteral(u"Сервер 127.0.0.1 существует"));
    ASSERT_TRUE(s->apply());
    EXPECT_EQ(w.tcpConnectButton()->toolTip(), QStringLiteral(u"Установить соединение TCP Ethernet"));
    // The status bar shows the chosen link: Modbus TCP and its server, not the serial port.
    EXPECT_EQ(w.statusPanel(0)->text(), QStringLiteral("Modbus TCP"));
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("127.0.0.1:1502"));
    EXPECT_EQ(linkState().DevAddr, 3);
    EXPECT_EQ(tcpLink().settings.Adres, QStringLiteral("127.0.0.1"));
    const QByteArray ini = readAll(exeIniPath());
    EXPECT_TRUE(ini.contains("[COM-port]\r\nNum=/tmp/my-tty\r\nSpeed=250000\r\nAddr=3\r\n"));
    EXPECT_TRUE(ini.contains("[Serv]\r\nTipProtocolConect=1\r\n"));
    EXPECT_TRUE(ini.contains("NomPort=1502\r\nAdres=127.0.0.1\r\n"));
    // The probe address 0 is the broadcast: the drive keeps its address.
    s->adr2BSpin()->setValue(0);
    ASSERT_TRUE(s->apply());
    EXPECT_EQ(linkState().DevAddr, 3);
    EXPECT_TRUE(readAll(exeIniPath()).contains("Addr=3\r\n"));
    s->close();

    // A file that cannot be written is said.
    QFile::remove(exeIniPath());
    QDir().mkpath(exeIniPath());
    EXPECT_FALSE(s->apply());
    QDir(exeIniPath()).removeRecursively();
    EXPECT_TRUE(ui.dialogs.texts().last().startsWith(QStringLiteral(u"Настройки не сохранены!")));
    // The link runs on them meanwhile, and the user is told so.
    EXPECT_TRUE(ui.dialogs.texts().last().endsWith(
        QStringLiteral(u"Связь работает с ними до закрытия программы; после перезапуска будут настройки из файла.")));
}

// A link type clicked acts only on "Применить": the running link and the
// file keep the old type meanwhile, and "Закрыть" asks; "Нет" leaves the old
// type chosen, in the window too.
TEST_F(LinkWindowsTest, ALinkTypeClickedTakesEffectOnApplyOnly) {
    writeAll(exeIniPath(), "[Serv]\r\nTipProtocolConect=0\r\n");
    MainWindow& w = start();
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(linkState().TipProtocolConect, 0);
    const auto closedLog = [] {
        bool closed = false;
        for (const QString& l : mainSink().logLines()) closed |= l.contains(QStringLiteral(u"выбран другой тип связи"));
        return closed;
    };
    s->show();
    s->protocolGroup()->button(2)->click();
    EXPECT_FALSE(s->panel(2)->isHidden());
    EXPECT_EQ(linkState().TipProtocolConect, 0);
    EXPECT_TRUE(s->pendingEdits());
    EXPECT_FALSE(closedLog());
    ui.dialogs.clear();
    ui.dialogs.queue(id::No);
    s->close();
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_EQ(ui.dialogs.texts()[0], QStringLiteral(u"Настройки связи изменены и не применены. Применить их?"));
    EXPECT_EQ(linkState().TipProtocolConect, 0);
    EXPECT_TRUE(readAll(exeIniPath()).contains("TipProtocolConect=0\r\n"));
    s->show();
    EXPECT_TRUE(s->protocolGroup()->button(0)->isChecked());
    s->protocolGroup()->button(2)->click();
    ASSERT_TRUE(s->apply());
    EXPECT_EQ(linkState().TipProtocolConect, 2);
    EXPECT_TRUE(readAll(exeIniPath()).contains("TipProtocolConect=2\r\n"));
    EXPECT_FALSE(s->pendingEdits());
    s->close();
}

// A port field that holds no port number (a letter O for a zero, a blank,
// past 65535) stops "Применить" with its text named: nothing is applied,
// neither the port nor any other field.
TEST_F(LinkWindowsTest, SettingsRefuseAPortThatIsNoNumber) {
    MainWindow& w = start();
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    s->show();
    const int port = tcpLink().settings.NomPort;
    const int portZ = tcpLink().settings.NomPortZ;
    for (const char* bad : {"7OOOO", "", "70000", "7 0", "-1", "7.5"}) {
        for (int type : {1, 2}) {
            QLineEdit* e = s->portEdit(type);
            const QString shown = e->text();
            e->clear();
            QTest::keyClicks(e, QString::fromUtf8(bad));
            EXPECT_EQ(e->text(), QString::fromUtf8(bad)) << "typed as it stands";
            s->adr2BSpin()->setValue(7);
            ui.dialogs.clear();
            EXPECT_FALSE(s->apply()) << bad;
            EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Номер порта \"%1\" не является числом от 0 до "
                                                                     u"65535. Настройки не применены.")
                                                          .arg(QString::fromUtf8(bad))});
            EXPECT_EQ(tcpLink().settings.NomPort, port);
            EXPECT_EQ(tcpLink().settings.NomPortZ, portZ);
            EXPECT_NE(tcpLink().settings.Adr2B, 7);
            e->setText(shown);
        }
    }
    s->portEdit(1)->setText(QStringLiteral("70"));
    EXPECT_TRUE(s->apply());
    EXPECT_EQ(tcpLink().settings.NomPort, 70);
}

// Values typed and not applied are asked about on "Закрыть", × and Esc:
// "Отмена" keeps them, "Нет" shows the link's own values again (the next
// opening does not offer the dropped ones as if in use), "Да" applies them.
TEST_F(LinkWindowsTest, SettingsNotAppliedAreAskedAboutAtClose) {
    MainWindow& w = start();
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    const int port = tcpLink().settings.NomPort;
    const QString question = QStringLiteral(u"Настройки связи изменены и не применены. Применить их?");
    s->show();
    s->timeoutEdit(1)->setText(QStringLiteral("7"));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Cancel);
    s->close();
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
    s->portEdit(1)->setText(QString::number(port + 1));
    ui.dialogs.queue(id::No);
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(tcpLink().settings.NomPort, port);
    EXPECT_NE(linkState().Pause_CommTCP, 7);
    s->show();
    EXPECT_EQ(s->portEdit(1)->text(), QString::number(port));
    EXPECT_FALSE(s->pendingEdits());
    s->portEdit(1)->setText(QString::number(port + 2));
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    s->close();
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(tcpLink().settings.NomPort, port + 2);
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});
}

// Damaged link settings are said once at start, and "Применить" of an
// unrelated change leaves their text in the file.
TEST_F(LinkWindowsTest, DamagedSettingsAreSaidAtStartAndApplyDoesNotWriteOverThem) {
    const QByteArray original = "[COM-port]\r\nAddr=257\r\nStopBit=abc\r\n[Serv]\r\nTipProtocolConect=1.5\r\n"
                                "[ServTCP]\r\nBlocTimeCommTCP=abc\r\nNomPort=x\r\n[ServTCPz]\r\nGuardTimeZ=99999\r\n";
    writeAll(exeIniPath(), original);
    MainWindow& w = start();
    QStringList said;
    for (const QString& t : ui.dialogs.texts())
        if (t.startsWith(QStringLiteral(u"Настройки связи, которые не загружены"))) said << t;
    ASSERT_EQ(said.size(), 1) << ui.dialogs.texts().join(u'|').toStdString();
    for (const char* value : {"Addr = \"257\"", "StopBit = \"abc\"", "TipProtocolConect = \"1.5\"",
                              "BlocTimeCommTCP = \"abc\"", "GuardTimeZ = \"99999\""})
        EXPECT_TRUE(said.front().contains(QString::fromUtf8(value))) << value;
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    s->show();
    // The window offers no substitute as the file's value: the stop bits show
    // "?" under a line naming what was not read.
    EXPECT_EQ(s->stopBitBox()->currentText(), QStringLiteral("?"));
    EXPECT_FALSE(s->damageLabel()->isHidden());
    EXPECT_TRUE(s->damageLabel()->text().contains(QStringLiteral("StopBit = \"abc\"")));
    s->speedBox()->setCurrentText(QStringLiteral("57600"));
    // The port not read (shown "?") blocks no other setting's "Применить".
    ASSERT_TRUE(s->apply()) << ui.dialogs.texts().join(u'|').toStdString();
    const QByteArray ini = readAll(exeIniPath());
    EXPECT_TRUE(ini.contains("Speed=57600\r\n"));
    // Only the setting changed is written: no key the file lacks at its default.
    QList<QByteArray> added = ini.split('\n');
    for (const QByteArray& l : original.split('\n')) added.removeOne(l);
    EXPECT_EQ(added, QList<QByteArray>{"Speed=57600\r"}) << ini.toStdString();
    for (const char* kept : {"StopBit=abc\r\n", "TipProtocolConect=1.5\r\n", "BlocTimeCommTCP=abc\r\n",
                             "GuardTimeZ=99999\r\n", "NomPort=x\r\n"})
        EXPECT_TRUE(ini.contains(kept)) << kept << "\n" << ini.toStdString();
    // A value chosen for it is an ordinary edit: written, and no longer marked.
    s->stopBitBox()->setCurrentText(QStringLiteral("sb2"));
    ASSERT_TRUE(s->apply());
    EXPECT_TRUE(readAll(exeIniPath()).contains("StopBit=2\r\n"));
    s->close();
    s->show();
    EXPECT_EQ(s->stopBitBox()->currentText(), QStringLiteral("sb2"));
    EXPECT_EQ(s->stopBitBox()->findText(QStringLiteral("?")), -1);
    s->close();
}

// A setting whose key the file gives twice with other values is not read
// ("?"); a value chosen for it is written on every line of the key, so the
// file reads back that one value and nothing is named damaged again.
TEST_F(LinkWindowsTest, AValueChosenForAKeyGivenTwiceIsWrittenOnEveryLine) {
    struct Case {
        const char* name;
        QByteArray file;
        std::function<void(LinkSettingsWindow*)> choose;
        QByteArray expected;
        std::function<bool()> taken;
    };
    const Case cases[] = {
        {"TCP pause", "[ServTCP]\r\nPause_CommTCP=100\r\n;mine\r\nPause_CommTCP=200\r\n",
         [](LinkSettingsWindow* s) { s->timeoutEdit(1)->setText(QStringLiteral("5")); },
         "[ServTCP]\r\nPause_CommTCP=5\r\n;mine\r\nPause_CommTCP=5\r\n",
         [] { return linkState().Pause_CommTCP == 5; }},
        // The value of the first line chosen: the second line takes it too.
        {"TCP pause, the first line's value", "[ServTCP]\r\nPause_CommTCP=5\r\n;mine\r\nPause_CommTCP=7\r\n",
         [](LinkSettingsWindow* s) { s->timeoutEdit(1)->setText(QStringLiteral("5")); },
         "[ServTCP]\r\nPause_CommTCP=5\r\n;mine\r\nPause_CommTCP=5\r\n",
         [] { return linkState().Pause_CommTCP == 5; }},
        {"stop bits", "[COM-port]\r\nStopBit=0\r\nStopBit=1\r\n",
         [](LinkSettingsWindow* s) { s->stopBitBox()->setCurrentText(QStringLiteral("sb2")); },
         "[COM-port]\r\nStopBit=2\r\nStopBit=2\r\n", [] { return serialLink().StopBits == 2; }},
    };
    MainWindow& w = start();
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(exeIniPath(), c.file);
        ui.dialogs.clear();
        EXPECT_FALSE(ReadLinkIni(exeIniPath()));  // the key given twice is named
        EXPECT_FALSE(linkIniUnreadKeys().isEmpty());
        s->show();
        EXPECT_FALSE(s->damageLabel()->isHidden());
        c.choose(s);
        ASSERT_TRUE(s->apply()) << ui.dialogs.texts().join(u'|').toStdString();
        s->close();
        EXPECT_EQ(readAll(exeIniPath()), c.expected) << readAll(exeIniPath()).toStdString();
        // Read again as the next start reads it: taken, nothing damaged.
        EXPECT_TRUE(ReadLinkIni(exeIniPath()));
        EXPECT_TRUE(linkIniUnreadKeys().isEmpty()) << linkIniUnreadKeys().join(u',').toStdString();
        EXPECT_TRUE(c.taken());
    }
}

// A speed that is no number: said at start, "?" in the window, kept in the
// file by "Применить" of the stop bits alone, and no link runs on a guessed
// speed; a speed chosen is written.
TEST_F(LinkWindowsTest, ASpeedThatIsNoNumberIsSaidKeptAndNeverGuessed) {
    writeAll(exeIniPath(), "[COM-port]\r\nSpeed=x\r\nStopBit=0\r\n");
    MainWindow& w = start();
    QStringList said;
    for (const QString& t : ui.dialogs.texts())
        if (t.startsWith(QStringLiteral(u"Настройки связи, которые не загружены"))) said << t;
    ASSERT_EQ(said.size(), 1) << ui.dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(said.front().contains(QStringLiteral("Speed = \"x\""))) << said.front().toStdString();
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("x"));  // no port opens on it
    auto* s = qobject_cast<LinkSettingsWindow*>(w.startupWindow(QStringLiteral("TForm15")));
    ASSERT_NE(s, nullptr);
    s->show();
    EXPECT_EQ(s->speedBox()->currentText(), QStringLiteral("?"));
    s->stopBitBox()->setCurrentText(QStringLiteral("sb2"));
    ASSERT_TRUE(s->apply());
    QByteArray ini = readAll(exeIniPath());
    EXPECT_TRUE(ini.contains("Speed=x\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("StopBit=2\r\n")) << ini.toStdString();
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("x"));
    s->speedBox()->setCurrentText(QStringLiteral("57600"));
    ASSERT_TRUE(s->apply());
    ini = readAll(exeIniPath());
    EXPECT_TRUE(ini.contains("Speed=57600\r\n")) << ini.toStdString();
    EXPECT_EQ(serialLink().BaudText, QStringLiteral("57600"));
    s->close();
}

TEST_F(LinkWindowsTest, LinkWaitWindowShowsDuringReconnectionAndBreakTakesTheLinkDown) {
    MainWindow& w = start();
    linkState().TipProtocolConect = 1;
    linkState().TcpLinkUp = 1;
    bool stopped = false;
    shellServices().HandleTcpLinkDown = [&] {
        stopped = true;
        linkState().TcpLinkUp = 0;
    };
    // 203 arrives while the modal window runs: it closes without breaking off.
    QTimer::singleShot(50, [&] {
        LinkWaitWindow* wait = currentLinkWait();
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->windowTitle(), QStringLiteral(u"Информация"));
        EXPECT_TRUE(wait->breakButton()->isVisible());
        mainSink().post(WM_LinkState, 0, LinkEventReconnected);
    });
    linkControl().WMLinkState(0, LinkEventReconnecting);
    EXPECT_EQ(currentLinkWait(), nullptr);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(linkControl().state.LinkLost, 0);
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral(u"Устройство на связи"));

    // "Прервать" takes the link down.
    QTimer::singleShot(50, [&] { currentLinkWait()->breakButton()->click(); });
    linkControl().WMLinkState(0, LinkEventReconnecting);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(w.statusPanel(2)->text(), QStringLiteral(u"Нет связи "));
    EXPECT_EQ(linkControl().state.LinkLost, 0);
}

}  // namespace
}  // namespace movra::test
