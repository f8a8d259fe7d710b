/*
 * Keeps one process-wide pair of function-runner counters, created on first use, and registers it
 * with the project session along with its reset and a check on its state.
 */
#include "compiler/runner_counters.h"
#include "core/project_session.h"

namespace movra {

FunctionRunnerCounters& functionRunnerCounters() {
    static FunctionRunnerCounters counters;
    return counters;
}

void resetFunctionRunnerCounters() {
    functionRunnerCounters().CycleFunStep = 0;
    functionRunnerCounters().CycleFunCycle = 0;
}

namespace {
// The check is true only when both counters read 0, which is what resetFunctionRunnerCounters
// leaves.
const ProjectStateRegistrar kRunnerCountersUnit{"compiler.runnerCounters", session_order::RunnerCounters,
                                                resetFunctionRunnerCounters, [] {
                                                    return functionRunnerCounters().CycleFunStep == 0 &&
                                                           functionRunnerCounters().CycleFunCycle == 0;
                                                }};
}  // namespace

}  // namespace movra
