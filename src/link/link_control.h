#pragma once
// Link control of the main window: the link button (serial link, also Alt+C),
// the connect and disconnect buttons of the TCP links, the handler of the
// link events the link threads post (WM_LinkState), the stop of every drive
// operation when a TCP link is lost, the Ethernet guard of the drive windows
// and the enabling of the link controls. Headless: what it shows and asks goes
// through hooks the main window fills (tests record them).
#include <QString>

#include <cstdint>
#include <functional>

#include "platform/hook_list.h"

namespace movra {

// The link events of WM_LinkState (lParam).
enum LinkEvent : int {
    LinkEventFound = 6,         // the TCP job thread identified the drive
    LinkEventDown = 7,          // the link went down
    LinkEventNotFound = 27,     // the drive did not answer the identification (no change)
    LinkEventLost = 201,        // posted by event 7 when the drive had been found
    LinkEventReconnecting = 202,
    LinkEventReconnected = 203,
};

struct LinkControlHooks {
    // A status-bar panel (0 port, 1 speed, 2 link state, 3 device, 5 socket and counters).
    std::function<void(int panel, const QString& text)> setPanel;
    // SetModemButtons: 0 disconnected (connect button first), 1 connected.
    std::function<void(int state)> setModemButtons;
    // Which link controls exist for the link type (EnableLinkControls).
    std::function<void(int type)> enableLinkControls;
    // Lets pending messages be processed.
    std::function<void()> processEvents;
    // The modal link-wait window (event 202); returns when it closed.
    std::function<void()> showLinkWait;
    // Closes the link-wait window (event 203).
    std::function<void()> closeLinkWait;
    // The disconnect button is enabled.
    std::function<bool()> disconnectEnabled;
    // The main menu's "Параметры" item enabled again.
    std::function<void()> enableParamsMenu;
    // Posts WM_LinkState with the event (default: the main sink).
    std::function<void(int event)> postLinkEvent;
    // The first part of StopWorkerThreads: the drive windows stop their operations
    // (the setpoint and watch windows press their stop buttons, the threads are
    // stopped and waited for). Default: the setpoint reader and writer.
    std::function<void()> stopDriveOperations;
    // CheckConcurrentPolling: how many of the setpoint window's readers and the
    // watch window's dump reader poll at once (0..2); switching the exchange
    // log and control off; showing the "Обмен" group.
    std::function<int()> pollingCount;
    std::function<void()> stopExchangeLogging;
    std::function<void(bool visible)> setExchangeGroupVisible;
    // The hourglass while the drive operations stop.
    std::function<void(bool busy)> setBusyCursor;
};
// Every hook of LinkControlHooks by name, for the start-up check.
HookList hookList(const LinkControlHooks& s);

struct LinkControlState {
    int LinkFound = 0;  // the drive answered the identification of a TCP link
    int LinkLost = 0;   // a reconnection is in progress or the drive was lost
    int linkDownCount = 0;
    std::int64_t foundStampMs = 0;  // when the drive was last found (block time)
    bool waitShown = false;         // the link-wait window is up
    int shownType = -1;             // the link type the link panel last showed (-1: none yet)
};

class LinkControl {
public:
    LinkControlHooks hooks;
    LinkControlState state;

    // WMLinkState: the event in lParam (wParam 10 or 0 from direct calls).
    void WMLinkState(std::intptr_t wParam, std::intptr_t lParam);
    // The link button "Связь с приводом ВКЛ/ВЫКЛ" and Alt+C: with the serial
    // link type it switches the serial link off when it runs, else on; with a
    // TCP link type it disconnects a link that is up, else connects.
    void SpeedButton3Click();
    // sbModemClick: connect the TCP link of the configured type.
    void sbModemClick();
    // sbModem1Click: disconnect it. The user's click also switches the link
    // off, so that requests may run on the simulation again.
    void sbModem1Click();
    void StopWorkerThreads();
    void CheckConcurrentPolling();
    void EnableLinkControls();
    void SetModemButtons(int state);
    // The link-wait window closed (by "Прервать" or its frame): with a
    // reconnection in progress the link goes down as a lost link does.
    void linkWaitClosed();
    // The link settings window chose a link type. A link that is on (of the
    // old type) is closed first: nothing is asked on it under the new type.
    void linkTypeChosen(int type);
    // Closes every link that is on, with the drive operations that use it;
    // `why` is said in the log pane when something was closed.
    void closeLinks(const QString& why);
    // Status-bar panels 0 and 1: the serial port and its speed, or the TCP
    // link type and its server, as the chosen link type is.
    void showLinkPanels();
    // The configured TCP link is up.
    bool tcpLinkUp() const;
    // The connect button can work: a TCP link service exists.
    bool tcpAvailable() const;

private:
    void panel(int i, const QString& text);
    void post(int event);
    bool refuseUnbuilt();
    // Stops the drive operations and takes the TCP link down, leaving it switched on.
    void disconnectTcp();
};

// What status-bar panel 0 (port or link type) and 1 (speed or server) say
// for the chosen link type.
QString linkPanelText(int index);

// Kept across projects on purpose: the connection and the main window's hooks.
LinkControl& linkControl();
// Back to the start-up state, hooks emptied (tests).
void resetLinkControl();

}  // namespace movra
