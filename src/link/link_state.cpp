#include "link/link_state.h"

namespace movra {

QString LinkState::statusText() const {
    std::lock_guard lock(textMutex_);
    return StatusText_;
}

void LinkState::setStatusText(const QString& text) {
    std::lock_guard lock(textMutex_);
    StatusText_ = text;
}

LinkState& linkState() {
    static LinkState s;
    return s;
}

void resetLinkState() {
    LinkState& s = linkState();
    s.TipProtocolConect = 0;
    s.LinkUp = 0;
    s.TcpLinkUp = 0;
    s.RtuTcpLinkUp = 0;
    s.DevAddr = 1;
    s.DevRevision = 0;
    s.DebugEnabled = false;
    s.CodAdrShbln = false;
    s.Pause_CommTCP = 30;
    s.Pause_CommTCPz = 30;
    for (auto& c : s.ExchCounters) c = 0;
    s.LastExchangeAlive = false;
    s.LastExchangeStampMs = 0;
    s.setStatusText(QString());
}

}  // namespace movra
