#include "online/setpoint_services.h"

#include "link/link_control.h"
#include "link/link_state.h"
#include "link/scale_readers.h"
#include "online/microprog_start.h"

namespace movra {

bool ustStartReadVariableParams(int periodMs) { return StartReadVariableParams(periodMs); }

void ustStopReadVariableParams() { StopReadVariableParams(); }

bool ustVariableParamsReaderRunning() { return variableParamsReaderRegistered(); }

bool ustCheckEthernet() { return CheckEthernet(); }

void ustCheckConcurrentPolling() { linkControl().CheckConcurrentPolling(); }

bool ustStartMicroProgAndRead(bool checkEthernet) {
    if (checkEthernet && !ustCheckEthernet()) return false;
    // The base reader puts the bases and the setpoints' image values straight
    // into the project model, where the setpoint tools and the value formatter read them.
    StartMicroProgAndRead(false);
    return true;
}

}  // namespace movra
