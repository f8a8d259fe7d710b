// Look-ups by group and number, and by ID, over a parameter system of 20,000
// records laid out as a build leaves it (sorted by group, then number).
#include <benchmark/benchmark.h>

#include <random>

#include "core/param_lookup.h"

namespace {

using namespace movra;

constexpr int kParams = 20000;

// Rebuilds the shared model in key order: record i gets group i / 100 (0..199), number i % 100 and
// ID 100000 + i, so i = 12345 gives group 123, number 45, ID 112345. Every tenth record carries a
// two-entry text list.
void fillTable() {
    ProjectModel& m = model();
    m.reset();
    // One reservation for all 20,000 records keeps push_back from reallocating.
    m.TblParam.reserve(kParams);
    for (int i = 0; i < kParams; ++i) {
        TParam p;
        p.Name = QStringLiteral(u"Prm_%1").arg(i);
        p.Kind = QStringLiteral(u"UST_INT16");
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        p.ID = 100000 + i;
        p.IDGR = std::uint8_t(i / 100);
        p.IDPRM = std::uint8_t(i % 100);
        p.FLGPRM = 3;
        if (i % 10 == 0) p.Texts = {QStringLiteral(u"Выкл"), QStringLiteral(u"Вкл")};
        m.TblParam.push_back(std::move(p));
    }
}

// The fixed seed gives the same keys on every run. An existing key is record k's own pair; a
// missing one keeps the group and takes number 100 + k % 28, so k = 12345 gives (123, 45) or (123,
// 125).
std::vector<std::pair<int, int>> keys(int count, bool existing) {
    std::mt19937 rng(42);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i) {
        const int k = int(rng() % kParams);
        // Missing keys: numbers 100..127 are never used.
        out.emplace_back(k / 100, existing ? k % 100 : 100 + k % 28);
    }
    return out;
}

void BM_IndexPrmGrNum_Found(benchmark::State& state) {
    fillTable();
    const auto ks = keys(1024, true);
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask 1023 cycles through the 1,024 keys prepared before the loop, so no key is made
        // inside the timed part.
        const auto& [g, n] = ks[i++ & 1023];
        benchmark::DoNotOptimize(IndexPrmGrNum(g, n));
    }
    // Empties the shared model so that no later benchmark sees this table.
    model().reset();
}
BENCHMARK(BM_IndexPrmGrNum_Found);

void BM_IndexPrmGrNum_Missing(benchmark::State& state) {
    fillTable();
    const auto ks = keys(1024, false);
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [g, n] = ks[i++ & 1023];
        benchmark::DoNotOptimize(IndexPrmGrNum(g, n));
    }
    model().reset();
}
BENCHMARK(BM_IndexPrmGrNum_Missing);

void BM_GetNamePrmGrNum_Found(benchmark::State& state) {
    fillTable();
    const auto ks = keys(1024, true);
    std::size_t i = 0;
    // Declared once outside the loop and refilled by each call.
    QString name;
    for (auto _ : state) {
        const auto& [g, n] = ks[i++ & 1023];
        GetNamePrmGrNum(g, n, name);
        benchmark::DoNotOptimize(name);
    }
    model().reset();
}
BENCHMARK(BM_GetNamePrmGrNum_Found);

void BM_GetGrPrmID_Found(benchmark::State& state) {
    fillTable();
    std::mt19937 rng(7);
    std::vector<std::int32_t> ids;
    // IDs fall in 100000..119999, each one matching exactly one record.
    for (int i = 0; i < 1024; ++i) ids.push_back(100000 + int(rng() % kParams));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GetGrPrmID(ids[i++ & 1023]));
    model().reset();
}
BENCHMARK(BM_GetGrPrmID_Found);

// Every parameter looked up once by group and number, as a window or a writer
// walking the whole parameter system does.
void BM_WholeTableByGrNum(benchmark::State& state) {
    fillTable();
    for (auto _ : state) {
        long sum = 0;
        // The indices are summed and the sum is passed to DoNotOptimize, so the look-ups are kept.
        for (const TParam& p : model().TblParam) sum += IndexPrmGrNum(p.IDGR, p.IDPRM);
        benchmark::DoNotOptimize(sum);
    }
    model().reset();
}
BENCHMARK(BM_WholeTableByGrNum)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_SnapshotWholeTable(benchmark::State& state) {
    fillTable();
    for (auto _ : state) {
        // The snapshot is built inside the timed loop, so each pass pays for indexing all 20,000
        // records as well as the 20,000 look-ups, for comparison with BM_WholeTableByGrNum.
        const ParamIndexSnapshot index(model().TblParam);
        long sum = 0;
        for (const TParam& p : model().TblParam) sum += index.indexGrNum(p.IDGR, p.IDPRM);
        benchmark::DoNotOptimize(sum);
    }
    model().reset();
}
BENCHMARK(BM_SnapshotWholeTable)->Unit(benchmark::kMillisecond);

}  // namespace
