/*
 * Holds the program's single link state, resets it to its start-up values, counts the polling
 * operations that are running through a scoped guard, and checks for an Ethernet link before drive
 * work.
 */
#include "link/link_state.h"

#include "platform/dialogs.h"

namespace movra {

LinkState& linkState() {
    static LinkState s;
    return s;
}

void resetLinkState() {
    LinkState& s = linkState();
    s.TipProtocolConect = 0;
    s.LinkUp = 0;
    s.LinkSwitchedOn = false;
    s.TcpLinkUp = 0;
    s.RtuTcpLinkUp = 0;
    s.DevAddr = 1;
    s.ConfiguredDevAddr = 1;
    s.DevRevision = 0;
    s.DebugEnabled = false;
    s.CodAdrShbln = false;
    s.Pause_CommTCP = 30;
    s.Pause_CommTCPz = 30;
    s.LastExchangeAlive = false;
    s.LastExchangeStampMs = 0;
    s.PollingOperations = 0;
    // The session number is raised, not cleared, so each reset starts a session number not used
    // before.
    ++s.LinkSession;
}

// The count rises when a guard is made and falls when it is destroyed.
PollingOperationGuard::PollingOperationGuard() { ++linkState().PollingOperations; }
PollingOperationGuard::~PollingOperationGuard() { --linkState().PollingOperations; }

bool CheckEthernet() {
    const LinkState& ls = linkState();
    // Link type 0 passes with no TCP link. Any other type needs a TCP link up, or the user gets a
    // warning and the check returns false.
    if (ls.TipProtocolConect == 0 || ls.TcpLinkUp || ls.RtuTcpLinkUp) return true;
    dialogs().messageBox(QStringLiteral(u"Нет соединения по Ethernet!!"), mainCaption(), mb::IconWarning);
    return false;
}

}  // namespace movra
