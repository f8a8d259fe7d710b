#include "core/commands.h"
#include "link/ui/link_commands_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

#include "core/main_state.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/link_control.h"
#include "link/link_panel_texts.h"
#include "link/link_settings.h"
#include "link/link_state.h"
#include "link/scale_readers.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/tcp_link.h"
#include "link/ui/exchange_journal_window.h"
#include "link/ui/link_settings_window.h"
#include "link/ui/link_wait_window.h"
#include "platform/dialogs.h"

namespace movra {

void installLinkServices() {
    installSerialLinkServices();
    installTcpLinkServices();  // the stop of every link thread at exit
    ShellServices& sv = shellServices();
    // The status bar shows the chosen link: the serial port and speed, or the TCP server.
    sv.ComPortName = [] { return linkPanelText(0); };
    sv.BaudText = [] { return linkPanelText(1); };
    sv.SetDefaultLinkSettings = [] { SetDefaultLinkSettings(); };
    sv.ReadLinkIni = [] {
        // Said once at start: the settings that keep their values instead.
        if (!ReadLinkIni())
            dialogs().messageBox(QStringLiteral(u"Настройки связи, которые не загружены (действуют прежние значения; "
                                                u"\"Применить\" не запишет их поверх файла):\n") +
                                     linkIniDamage().summary(),
                                 QStringLiteral(u"Предупреждение"), mb::Ok | mb::IconWarning);
    };
    sv.TipProtocolConect = [] { return int(linkState().TipProtocolConect); };
    sv.SpeedButton3Click = [] { linkControl().SpeedButton3Click(); };
    sv.EnableLinkControls = [] { linkControl().EnableLinkControls(); };
    sv.LinkStateMessage = [](std::intptr_t w, std::intptr_t l) { linkControl().WMLinkState(w, l); };
    sv.StartTcpLink = [] { return StartTcpLink(); };
    sv.HandleTcpLinkDown = [] { HandleTcpLinkDown(); };
    sv.StartSupervision = [] { StartSupervision(); };
    // The scale readers ask the main window's link checks like the other drive operations.
    scaleState().CheckEthernet = [] { return CheckEthernet(); };
    scaleState().CheckConcurrentPolling = [] { linkControl().CheckConcurrentPolling(); };
    setpointReader().CheckConcurrentPolling = [] { linkControl().CheckConcurrentPolling(); };
    sv.ScaleReaderRegistered = [] { return variableParamsReaderRegistered(); };
    registerStartupWindow(QStringLiteral("TForm15"), [](QWidget* parent) { return new LinkSettingsWindow(parent); });
    registerStartupWindow(QStringLiteral("TFormWait"), [](QWidget* parent) { return new LinkWaitWindow(false, parent); });
    registerChildWindow(QStringLiteral("TFormSocket"), [](QWidget*) { return new ExchangeJournalWindow; });
}

void connectLinkCommands(MainWindow& w) {
    LinkControl& lc = linkControl();
    QPointer<MainWindow> main(&w);
    const auto setPanel = [main](int i, const QString& text) {
        if (main && main->statusPanel(i)) main->statusPanel(i)->setText(text);
    };
    lc.hooks.setPanel = setPanel;
    // The port, speed and socket panels keep the width of their widest text,
    // so they do not jump as the link changes state. Panel 2 follows its
    // text: its widest, the reconnection notice, would otherwise take the
    // device panel's room for good.
    for (int i : {0, 1, 5}) w.reserveStatusPanel(i, linkPanelTexts(i));
    serialLink().StatusPanel = setPanel;
    // The protocol pane gets the exchange-log lines from the link thread,
    // through the one path by which link threads reach the main thread.
    serialLink().ExchangeMemo = [main](const QStringList& lines) {
        postToMainThread([main, lines] {
            if (!main || !main->exchangeMemo()->isVisible()) return;
            QPlainTextEdit* memo = main->exchangeMemo();
            // Above 200 lines the oldest entry below the three head lines goes.
            while (memo->blockCount() > 200) {
                QTextCursor c(memo->document()->findBlockByNumber(3));
                c.select(QTextCursor::BlockUnderCursor);
                c.removeSelectedText();
                c.deleteChar();
            }
            for (const QString& l : lines) memo->appendPlainText(l);
        });
    };
    lc.hooks.setModemButtons = [main](int s) {
        if (main) main->setModemButtons(s);
    };
    lc.hooks.enableLinkControls = [main](int type) {
        if (main) main->showLinkControls(type);
    };
    lc.hooks.processEvents = [] { QCoreApplication::processEvents(); };
    lc.hooks.showLinkWait = [main] { showLinkWait(main); };
    lc.hooks.closeLinkWait = [] { closeLinkWait(); };
    lc.hooks.disconnectEnabled = [main] { return main && main->tcpDisconnectButton()->defaultAction()->isEnabled(); };
    lc.hooks.enableParamsMenu = [main] {
        if (!main) return;
        for (QAction* a : main->menuBar()->actions())
            if (a->text() == QStringLiteral(u"Параметры")) a->setEnabled(true);
    };
    lc.hooks.setExchangeGroupVisible = [main](bool visible) {
        if (main) main->setExchangeGroupVisible(visible);
    };
    // Two windows polling the drive at once: the setpoint window while its
    // setpoint or scale reader runs, the watch window while its dump reader runs.
    lc.hooks.pollingCount = [main] {
        if (!main) return 0;
        const ShellServices& sv = shellServices();
        const bool setpointPolling = (sv.SetpointReaderRegistered && sv.SetpointReaderRegistered()) ||
                                     variableParamsReaderRegistered();
        const bool watchPolling = sv.DumpReaderKind && !sv.DumpReaderKind().isNull();
        return int(setpointPolling && main->childWindow(QStringLiteral("Form17"))) +
               int(watchPolling && main->childWindow(QStringLiteral("Form10")));
    };
    lc.hooks.stopExchangeLogging = [main] {
        if (main) main->stopExchangeLogging();
    };
    lc.hooks.setBusyCursor = [](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };

    // What the TCP link shows in the main window.
    TcpLinkState& tl = tcpLink();
    tl.LayoutConnectButton = [](bool connected) { linkControl().SetModemButtons(connected ? 1 : 0); };
    tl.BusyCursor = lc.hooks.setBusyCursor;
    tl.ProcessMessages = lc.hooks.processEvents;
    tl.EnableParametersMenu = lc.hooks.enableParamsMenu;
    tl.CloseLinkSettingsWindow = [main] {
        if (QWidget* s = main ? main->startupWindow(QStringLiteral("TForm15")) : nullptr; s && s->isVisible()) s->close();
    };
    tl.OpenJournalWindow = [main] {
        if (main) main->command(cmd::LinkParams)->trigger();
    };

    w.setCommand(cmd::Link, [] { linkControl().SpeedButton3Click(); });
    if (lc.tcpAvailable()) {
        w.setCommand(cmd::TcpConnect, [] { linkControl().sbModemClick(); });
        w.setCommand(cmd::TcpDisconnect, [] { linkControl().sbModem1Click(); });
    }
    w.setCommand(cmd::LinkSettings, [main] {
        if (!main) return;
        if (auto* settings = qobject_cast<QDialog*>(main->startupWindow(QStringLiteral("TForm15")))) settings->exec();
        linkControl().EnableLinkControls();
        linkControl().SetModemButtons(0);
    });
    w.setCommand(cmd::LinkParams, [main] {
        if (!main) return;
        if (QMdiSubWindow* f = main->openChild(QStringLiteral("TFormSocket")))
            if (auto* j = qobject_cast<ExchangeJournalWindow*>(f->widget())) j->selectStartPage();
    });
    lc.EnableLinkControls();
    lc.SetModemButtons(0);
}

}  // namespace movra
