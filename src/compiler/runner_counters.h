#pragma once
// The step and cycle counters of the function-table runner. Its window shows
// them; every compilation starts them again from 0.
#include <atomic>
#include <cstdint>

namespace movra {

struct FunctionRunnerCounters {
    std::atomic<std::int32_t> CycleFunStep{0};
    std::atomic<std::int32_t> CycleFunCycle{0};
};

FunctionRunnerCounters& functionRunnerCounters();
void resetFunctionRunnerCounters();

}  // namespace movra
