// Merging the saved event list into the rebuilt one (AddMassTend) at 1,000,
// 10,000 and 50,000 events of two (and four) parameters each, every event
// saved: the saved events are found through a hash of their keys, so the
// time grows with the number of events, not with its square; per_entry is
// the time per event.
//   build/bench_console_events
#include <benchmark/benchmark.h>

#include "console/console_events.h"
#include "core/console_tables.h"
#include "platform/main_sink.h"
#include "test_support.h"

namespace {

using namespace movra;

void fill(std::vector<TTrend_type>& list, int n, int params) {
    list.assign(static_cast<std::size_t>(n), TTrend_type{});
    for (int i = 0; i < n; ++i) {
        TTrend_type& e = list[static_cast<std::size_t>(i)];
        e.ID = static_cast<std::uint16_t>(i);
        e.nGr = static_cast<std::uint16_t>(i / 16);
        e.InGr = static_cast<std::uint16_t>(i % 16);
        e.Typ = 13;
        e.TypIndEvent = 3;
        e.CountPrm = static_cast<std::uint16_t>(params);
        for (int j = 0; j < params; ++j)
            e.MassAdrPrm.push_back({std::uint16_t(j + 1), std::uint16_t(i % 100), 0, {}, {}, QString(QChar(u'A' + j))});
    }
}

void addMassTend(benchmark::State& state, int params) {
    RecordingSink sink;
    setMainSink(&sink);
    const int n = static_cast<int>(state.range(0));
    auto& t = consoleTables();
    std::vector<TTrend_type> rebuilt;
    fill(rebuilt, n, params);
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
    state.counters["per_entry"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddMassTendRebuild(benchmark::State& state) { addMassTend(state, 2); }
void BM_AddMassTendRebuild4(benchmark::State& state) { addMassTend(state, 4); }
BENCHMARK(BM_AddMassTendRebuild)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_AddMassTendRebuild4)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
