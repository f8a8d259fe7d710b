// Merging the saved event list into the rebuilt one (AddMassTend) at 1,000,
// 10,000 and 50,000 events of two parameters each, every event saved: the
// saved events are found through a hash of their keys, so the time grows
// with the number of events, not with its square.
//   build/bench_console_events
#include <benchmark/benchmark.h>

#include "console/console_events.h"
#include "core/console_tables.h"
#include "platform/main_sink.h"
#include "test_support.h"

namespace {

using namespace movra;

void fill(std::vector<TTrend_type>& list, int n) {
    list.assign(static_cast<std::size_t>(n), TTrend_type{});
    for (int i = 0; i < n; ++i) {
        TTrend_type& e = list[static_cast<std::size_t>(i)];
        e.ID = static_cast<std::uint16_t>(i);
        e.nGr = static_cast<std::uint16_t>(i / 16);
        e.InGr = static_cast<std::uint16_t>(i % 16);
        e.Typ = 13;
        e.TypIndEvent = 3;
        e.CountPrm = 2;
        e.MassAdrPrm = {{1, std::uint16_t(i % 100), 0, {}, {}, QStringLiteral("A")},
                        {2, std::uint16_t(i % 100), 0, {}, {}, QStringLiteral("B")}};
    }
}

void BM_AddMassTendRebuild(benchmark::State& state) {
    RecordingSink sink;
    setMainSink(&sink);
    const int n = static_cast<int>(state.range(0));
    auto& t = consoleTables();
    std::vector<TTrend_type> rebuilt;
    fill(rebuilt, n);
    std::vector<TTrend_type> saved = rebuilt;
    for (auto _ : state) {
        state.PauseTiming();
        t.MassTrend_type = rebuilt;
        t.DMassTrend_type = saved;
        state.ResumeTiming();
        AddMassTend(SavedTrendParams::Whole);
        benchmark::DoNotOptimize(t.MassTrend_type.data());
    }
    setMainSink(nullptr);
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddMassTendRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
