#include "compiler/runner_counters.h"

namespace movra {

FunctionRunnerCounters& functionRunnerCounters() {
    static FunctionRunnerCounters counters;
    return counters;
}

void resetFunctionRunnerCounters() {
    functionRunnerCounters().CycleFunStep = 0;
    functionRunnerCounters().CycleFunCycle = 0;
}

}  // namespace movra
