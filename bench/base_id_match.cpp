// The comparison of the synchronisation window: the first working entry that
// agrees with each netlist entry, for 20,000 netlist entries against 20,000
// Base ID entries, with all seven criteria and with the name alone. The keyed
// form builds its index once per comparison; the scan is FindBaseIDMatch per
// entry, timed over the first 500 netlist entries only (a full scan takes
// minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "params/base_id.h"

namespace {

using namespace movra;

constexpr int kEntries = 20000;

TBaseIDParam makeEntry(int i) {
    TBaseIDParam e;
    e.ID = 100000 + i;
    e.Name = QStringLiteral(u"Параметр номер %1").arg(i) + (i % 3 == 0 ? QStringLiteral("   ") : QString());
    e.Flags = std::uint32_t(3 + i % 7);
    e.Min = std::uint16_t(i % 10);
    e.Max = std::uint16_t(1000 + i % 50);
    e.Mask = std::uint32_t(i % 4);
    e.Version = std::uint16_t(i % 2);
    e.VariantMask = 2;
    return e;
}

// The working list holds the same parameters in another order; one in four
// differs in one field, so about a quarter of the netlist finds no partner.
void fillLists() {
    BaseIDState& s = baseID();
    s.BaseIDNet.clear();
    s.BaseIDWork.clear();
    for (int i = 0; i < kEntries; ++i) s.BaseIDNet.push_back(makeEntry(i));
    s.BaseIDWork = s.BaseIDNet;
    std::mt19937 rng(42);
    std::shuffle(s.BaseIDWork.begin(), s.BaseIDWork.end(), rng);
    for (std::size_t i = 0; i < s.BaseIDWork.size(); i += 4) s.BaseIDWork[i].Version ^= 1;
    for (std::size_t i = 1; i < s.BaseIDWork.size(); i += 8) s.BaseIDWork[i].Name += QStringLiteral("x");
}

const BaseIDCriteria kAll{true, true, true, true, true, true, true};
const BaseIDCriteria kName{false, true, false, false, false, false, false};

void keyed(benchmark::State& state, const BaseIDCriteria& k) {
    fillLists();
    for (auto _ : state) {
        std::vector<int> m = FindBaseIDMatches(true, k);
        benchmark::DoNotOptimize(m.data());
    }
    state.counters["netEntries"] = kEntries;
}

void scan(benchmark::State& state, const BaseIDCriteria& k) {
    fillLists();
    constexpr int kScanned = 500;
    for (auto _ : state) {
        int sum = 0;
        for (int n = 0; n < kScanned; ++n)
            sum += FindBaseIDMatch(true, k.id, k.name, k.min, k.max, k.flags, k.mask, k.version, n);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["netEntries"] = kScanned;
}

void BM_KeyedAllCriteria(benchmark::State& s) { keyed(s, kAll); }
void BM_KeyedNameOnly(benchmark::State& s) { keyed(s, kName); }
void BM_Scan500AllCriteria(benchmark::State& s) { scan(s, kAll); }
void BM_Scan500NameOnly(benchmark::State& s) { scan(s, kName); }

BENCHMARK(BM_KeyedAllCriteria)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedNameOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan500AllCriteria)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scan500NameOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
