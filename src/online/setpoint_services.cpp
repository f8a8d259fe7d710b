#include "online/setpoint_services.h"

#include <QString>

#include "link/link_state.h"
#include "link/setpoint_reader.h"
#include "online/ust_image.h"
#include "platform/dialogs.h"

namespace movra {

SetpointServices& setpointServices() {
    static SetpointServices s;
    return s;
}

void resetSetpointServices() { setpointServices() = SetpointServices{}; }

bool ustStartReadVariableParams(int periodMs) {
    const auto& f = setpointServices().StartReadVariableParams;
    return f ? f(periodMs) : false;
}

void ustStopReadVariableParams() {
    if (const auto& f = setpointServices().StopReadVariableParams) f();
}

bool ustVariableParamsReaderRunning() {
    const auto& f = setpointServices().VariableParamsReaderRunning;
    return f ? f() : false;
}

bool ustCheckEthernet() {
    if (const auto& f = setpointServices().CheckEthernet) return f();
    const LinkState& ls = linkState();
    const int type = ls.TipProtocolConect;
    const bool down = (type == 1 && !ls.TcpLinkUp) || (type == 2 && !ls.RtuTcpLinkUp);
    if (!down) return true;
    dialogs().messageBox(QStringLiteral(u"Нет соединения по Ethernet!!"), QStringLiteral(u"Ошибка"), mb::IconError);
    return false;
}

bool ustStartMicroProgAndRead(bool checkEthernet) {
    if (const auto& f = setpointServices().StartMicroProgAndRead) return f(checkEthernet);
    if (checkEthernet && !ustCheckEthernet()) return false;
    if (!StartReadUstFromControll(0)) return false;
    WaitReadUstFromControll();
    // The image values follow the values read, as after the base table is read.
    std::vector<TParam>& tbl = model().TblParam;
    const std::vector<std::uint16_t> values = ustFileValues(tbl, model().BaseSpoValue, nullptr);
    if (values.size() == tbl.size())
        for (std::size_t i = 0; i < tbl.size(); ++i)
            if (isUstRecord(tbl[i])) tbl[i].ValFile = values[i];
    return true;
}

void ustCheckConcurrentPolling() {
    if (const auto& f = setpointServices().CheckConcurrentPolling) f();
}

}  // namespace movra
