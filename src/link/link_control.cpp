#include "link/link_control.h"

#include <chrono>
#include <exception>

#include "core/main_state.h"
#include "core/not_built.h"
#include "core/shell_services.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/tcp_link.h"
#include "link/link_panel_texts.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/paths.h"

namespace movra {
namespace {

int linkType() { return linkState().TipProtocolConect; }

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LinkControl& linkControl() {
    static LinkControl c;
    return c;
}

void resetLinkControl() {
    linkControl().hooks = LinkControlHooks{};
    linkControl().state = LinkControlState{};
}

void LinkControl::panel(int i, const QString& text) {
    if (hooks.setPanel) hooks.setPanel(i, text);
}

void LinkControl::post(int event) {
    if (hooks.postLinkEvent) hooks.postLinkEvent(event);
    else mainSink().post(WM_LinkState, 0, event);
}

bool LinkControl::tcpLinkUp() const {
    const LinkState& ls = linkState();
    const int type = ls.TipProtocolConect;
    return (type == 1 && ls.TcpLinkUp) || (type == 2 && ls.RtuTcpLinkUp);
}

bool LinkControl::tcpAvailable() const { return bool(shellServices().StartTcpLink); }

bool LinkControl::refuseUnbuilt() {
    if (mainState().ProjectBuilt) return false;
    dialogs().messageBox(notBuiltText(), mainCaption(), mb::IconWarning);
    return true;
}

void LinkControl::WMLinkState(std::intptr_t, std::intptr_t lParam) {
    LinkState& ls = linkState();
    ShellServices& sv = shellServices();
    switch (int(lParam)) {
    case LinkEventFound:
        state.LinkFound = 1;
        CancelAllRequests(0);
        ls.LastExchangeAlive = true;
        panel(2, link_panel::kDeviceOnline);
        showLinkPanels();
        if (hooks.processEvents) hooks.processEvents();
        // The block time of a lost link counts from here; nothing acts on it yet.
        state.foundStampMs = nowMs();
        if ((ls.TcpLinkUp || ls.RtuTcpLinkUp) && sv.StartSupervision) sv.StartSupervision();
        break;
    case LinkEventDown: {
        const bool tcpWasUp = ls.TcpLinkUp || ls.RtuTcpLinkUp;
        ls.LinkUp = 0;
        ++state.linkDownCount;
        if (state.LinkFound) {
            post(LinkEventLost);
            state.LinkFound = 0;
        }
        // The TCP link stops its threads and, when it is the configured one
        // and up, closes itself ("Сокет отключен ").
        if (ls.TcpLinkUp || ls.RtuTcpLinkUp) ls.LastExchangeAlive = false;
        if (sv.HandleTcpLinkDown) sv.HandleTcpLinkDown();
        // A TCP link lost rather than switched off by the user: the values the
        // drive windows show were read before the loss and say so.
        if (tcpWasUp && ls.LinkSwitchedOn) markSetpointValuesOld();
        panel(2, link_panel::kNoLink);
        panel(3, QString());
        if (hooks.processEvents) hooks.processEvents();
        // The link the program would connect again, as before the first
        // connection: never an empty port description.
        showLinkPanels();
        SetModemButtons(0);
        break;
    }
    case LinkEventLost:
        state.LinkLost = 1;
        ls.LastExchangeAlive = false;
        StopWorkerThreads();
        panel(2, link_panel::kLost);
        // The program clicks the disconnect button: the link stays switched on.
        if (hooks.disconnectEnabled && hooks.disconnectEnabled() && !refuseUnbuilt()) disconnectTcp();
        break;
    case LinkEventReconnecting:
        state.LinkLost = 1;
        panel(2, link_panel::kLostRestoring);
        if (!state.waitShown && hooks.showLinkWait) {
            state.waitShown = true;
            hooks.showLinkWait();  // modal: returns when the window closed
            state.waitShown = false;
        }
        break;
    case LinkEventReconnected:
        // Reached anew: what was read of the drive before may be another's.
        ++ls.LinkSession;
        // The drive answers again: the panels say so, as after the first connection.
        panel(2, link_panel::kDeviceOnline);
        showLinkPanels();
        state.LinkLost = 0;
        if (hooks.closeLinkWait) hooks.closeLinkWait();
        break;
    default: break;  // 27 and anything else change nothing
    }
}

void LinkControl::linkWaitClosed() {
    if (!state.LinkLost) return;
    state.LinkFound = 0;
    WMLinkState(0, LinkEventDown);  // stops the job thread with the link
    linkState().LinkUp = 0;
    state.LinkLost = 0;
}

void LinkControl::SpeedButton3Click() {
    // The serial link switches on and off; a TCP link connects or disconnects
    // as its two buttons do.
    if (linkType() == 0) {
        if (serialLinkRunning()) StopSerialLink();
        else StartSerialLink();
    } else if (tcpLinkUp()) {
        sbModem1Click();
    } else {
        sbModemClick();
    }
}

void LinkControl::sbModemClick() {
    if (refuseUnbuilt()) return;
    if (tcpLinkUp()) {
        if (tcpLinkRunning()) return;
        // Flags of a link nothing serves: it is reset, and connected anew.
        if (shellServices().HandleTcpLinkDown) shellServices().HandleTcpLinkDown();
    }
    StopSerialLink();
    // The link lays out the buttons and the socket panel itself.
    if (shellServices().StartTcpLink) shellServices().StartTcpLink();
}

void LinkControl::sbModem1Click() {
    if (refuseUnbuilt()) return;
    // The user's own switch-off: from here on the simulation may answer again
    // (never while the serial link runs under another link type).
    if (!serialLinkRunning()) linkState().LinkSwitchedOn = false;
    disconnectTcp();
    // A link that was already down leaves only the connect button now.
    SetModemButtons(0);
}

void LinkControl::disconnectTcp() {
    state.LinkFound = 0;
    StopWorkerThreads();
    linkState().LinkUp = 0;
    CheckConcurrentPolling();
}

void LinkControl::StopWorkerThreads() {
    if (!tcpLinkUp()) return;
    if (hooks.setBusyCursor) hooks.setBusyCursor(true);
    try {
        if (hooks.stopDriveOperations) {
            hooks.stopDriveOperations();
        } else {
            if (setpointReaderRegistered()) StopReadUstFromControll();
            StopWriteUstToControl();
        }
        WMLinkState(0, LinkEventDown);  // stops the job thread with the link
    } catch (...) {
        // Stopping goes on quietly: the link is taken down whatever failed.
    }
    if (hooks.setBusyCursor) hooks.setBusyCursor(false);
}

void LinkControl::CheckConcurrentPolling() {
    const int count = hooks.pollingCount ? hooks.pollingCount() : 0;
    if (count >= 2 && hooks.stopExchangeLogging) hooks.stopExchangeLogging();
    if (hooks.setExchangeGroupVisible) hooks.setExchangeGroupVisible(count < 2);
}

void LinkControl::linkTypeChosen(int type) {
    LinkState& ls = linkState();
    if (ls.TipProtocolConect == type) return;
    // The old link is closed under the old type (its own framing and stop).
    closeLinks(QStringLiteral(u"Связь закрыта: выбран другой тип связи"));
    ls.TipProtocolConect = type;
    // The socket panel belongs to the TCP links: the serial link leaves it blank.
    if (type == 0) panel(5, QString());
    // Choosing another link type switches off a link the program had taken
    // down: nothing of it is left running for the user to switch off.
    if (!serialLinkRunning() && !tcpLinkRunning()) ls.LinkSwitchedOn = false;
    showLinkPanels();
    SetModemButtons(tcpLinkUp() ? 1 : 0);
}

void LinkControl::closeLinks(const QString& why) {
    const LinkState& ls = linkState();
    const bool tcpOn = tcpLinkRunning() || ls.TcpLinkUp || ls.RtuTcpLinkUp;
    const bool serialOn = serialLinkRunning();
    if (!tcpOn && !serialOn) return;
    if (tcpOn) {
        if (tcpLinkUp()) StopWorkerThreads();  // the drive operations, then the link
        if (ShellServices& sv = shellServices(); sv.StopLinkThreads) sv.StopLinkThreads();
        state.LinkFound = 0;
        state.LinkLost = 0;
    }
    StopSerialLink();
    linkState().LinkUp = 0;
    linkState().LinkSwitchedOn = false;
    if (!why.isEmpty()) LogLinkNote(why);
}

QString linkPanelText(int index) {
    const LinkState& ls = linkState();
    const TcpLinkSettings& t = tcpLink().settings;
    switch (int(ls.TipProtocolConect)) {
    case 1:
        return index == 0 ? link_panel::kModbusTcp
                          : t.Adres + QLatin1Char(':') + QString::number(t.NomPort);
    case 2:
        return index == 0 ? link_panel::kModbusRtuTcp
                          : t.AdresZ + QLatin1Char(':') + QString::number(t.NomPortZ);
    default:
        return index == 0 ? serialLink().ComPortName : serialLink().BaudText;
    }
}

QStringList linkPanelTexts(int index) {
    using namespace link_panel;
    const QString longPort = QStringLiteral("/dev/ttyUSB10");
    switch (index) {
    case 0: return {kModbusTcp, kModbusRtuTcp, longPort};
    case 1: return {QStringLiteral("255.255.255.255:65535"), QStringLiteral("115200")};
    case 2:
        return {kDeviceOnline, kNoLink, kLost, kLostRestoring, kLinkOn, kLinkOff, kLinkOn + kNotAnswering,
                kLinkOn + kAnswerWithError, portUnavailable(longPort), unansweredInARow(99999), badAnswerInARow(99999), kSocketOff,
                deviceNotAnswering(99999)};
    case 5: return {kSocketNotCreated, kSocketConnected, kDeviceFound, kDeviceNotFound, kCreatingSocket, kSocketClosed};
    default: return {};
    }
}

void LinkControl::showLinkPanels() {
    panel(0, linkPanelText(0));
    panel(1, linkPanelText(1));
}

void LinkControl::EnableLinkControls() {
    const int type = linkType();
    if (hooks.enableLinkControls) hooks.enableLinkControls(type);
    // Another link type chosen: the link panel no longer speaks of the old
    // one ("Связь с приводом ВЫКЛ" is the serial link's word).
    const bool serial = type == 0;
    if (state.shownType >= 0 && (state.shownType == 0) != serial) {
        if (serial) panel(2, serialLinkRunning() ? link_panel::kLinkOn : link_panel::kLinkOff);
        else panel(2, tcpLinkUp() && state.LinkFound ? link_panel::kDeviceOnline : link_panel::kNoLink);
    }
    state.shownType = type;
}

void LinkControl::SetModemButtons(int s) {
    if (linkType() != 1 && linkType() != 2) return;
    // A TCP link that is down but still switched on offers both buttons.
    if (s == 0 && linkState().LinkSwitchedOn && !serialLinkRunning()) s = 2;
    if (hooks.setModemButtons) hooks.setModemButtons(s);
}

HookList hookList(const LinkControlHooks& s) {
    return {
        requiredHook("setPanel", s.setPanel),
        requiredHook("setModemButtons", s.setModemButtons),
        requiredHook("enableLinkControls", s.enableLinkControls),
        requiredHook("processEvents", s.processEvents),
        requiredHook("showLinkWait", s.showLinkWait),
        requiredHook("closeLinkWait", s.closeLinkWait),
        requiredHook("disconnectEnabled", s.disconnectEnabled),
        requiredHook("enableParamsMenu", s.enableParamsMenu),
        optionalHook("postLinkEvent", s.postLinkEvent),  // unset posts to the main sink
        optionalHook("stopDriveOperations", s.stopDriveOperations),  // unset stops the setpoint reader and writer
        requiredHook("pollingCount", s.pollingCount),
        requiredHook("stopExchangeLogging", s.stopExchangeLogging),
        requiredHook("setExchangeGroupVisible", s.setExchangeGroupVisible),
        requiredHook("setBusyCursor", s.setBusyCursor),
    };
}

}  // namespace movra
