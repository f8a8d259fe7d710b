#include "online/setpoint_services.h"

#include "core/project_model.h"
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
    // The base reader keeps the bases and the rescaled image values in the
    // scale state, and rescales only after a complete answer: emptied here, a
    // filled list afterwards says this read took the bases.
    ScaleState& s = scaleState();
    s.ZavSet.clear();
    StartMicroProgAndRead(false);
    if (s.ZavSet.empty()) return true;
    // The setpoint tools and the value formatter read them from the project model.
    ProjectModel& m = model();
    for (std::size_t i = 0; i < std::size_t(kBaseCount) && i < m.BaseSpoValue.size(); ++i)
        m.BaseSpoValue[i] = s.BaseValues[i];
    for (std::size_t i = 0; i < m.TblParam.size() && i < s.ZavSet.size(); ++i)
        if (m.TblParam[i].Kind.contains(QStringLiteral("UST"))) m.TblParam[i].ValFile = s.ZavSet[i];
    return true;
}

}  // namespace movra
