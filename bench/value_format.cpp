// Display-format conversion over 100,000 values of mixed formats, both ways:
// the cost of one grid cell (ns per value).
#include <benchmark/benchmark.h>

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

#include "core/project_model.h"
#include "core/value_format.h"
#include "platform/workstation.h"

namespace {

using namespace movra;

// Both the number of samples drawn and the divisor that turns iteration time into time per value.
constexpr int kValues = 100000;

// One raw value to format: an index into TblParam, whose flags pick the format, and the value's
// low and high 16-bit words.
struct Sample {
    int index;
    std::uint16_t lo;
    std::uint16_t hi;
};

struct Fixture {
    std::vector<Sample> samples;
    std::vector<QString> texts;

    // Runs once: pins the workstation, resets the model, adds one parameter per format code, then
    // draws the samples and formats each into the text that BM_StrToPrmValue reads back.
    Fixture() {
        setWorkstation(Workstation::pinned());
        ProjectModel& m = model();
        m.reset();
        m.BaseNames = {{QStringLiteral("Base1"), 2048}, {QStringLiteral("Base2"), 5000}};
        // Twenty format codes, some with decimals or a base set in the flags by flgWithDecimals
        // and flgWithBase.
        const std::uint32_t formats[] = {
            1,
            2,
            3,
            flgWithDecimals(3, 1),
            flgWithBase(flgWithDecimals(3, 2), 2),
            4,
            5,
            flgWithDecimals(6, 2),
            flgWithDecimals(7, 2),
            8,
            9,
            10,
            11,
            flgWithDecimals(12, 1),
            flgWithDecimals(13, 3),
            14,
            15,
            16,
            17,
            18,
        };
        for (std::uint32_t f : formats) {
            TParam p;
            p.FLGPRM = f;
            // Format 1 takes its text from a list, so its low word is reduced modulo 3 below to
            // stay within these three entries.
            if (flgFormat(f) == 1)
                p.Texts = {QStringLiteral("Выкл"), QStringLiteral("Вкл"), QStringLiteral("Авто")};
            m.TblParam.push_back(p);
            // One unit-power entry per parameter, its first field the flag's decimals, keeping the
            // two tables the same length.
            m.TblPrmUnitPow.push_back({flgDecimals(f), 0});
        }
        // A fixed seed makes every run draw the same samples.
        std::mt19937 rng(12345);
        std::uniform_int_distribution<int> pick(0, int(m.TblParam.size()) - 1);
        std::uniform_int_distribution<int> word(0, 0xFFFF);
        samples.reserve(kValues);
        texts.reserve(kValues);
        for (int i = 0; i < kValues; ++i) {
            Sample s{pick(rng), std::uint16_t(word(rng)), std::uint16_t(word(rng))};
            const int code = flgFormat(m.TblParam[size_t(s.index)].FLGPRM);
            if (code == 1) s.lo %= 3;
            // hi % 0x0800 lies in 0 to 0x7FF, so the high word stays within 0x3F00 to 0x46FF.
            if (code == 6) s.hi = std::uint16_t(0x3F00 + s.hi % 0x0800);  // ordinary magnitudes
            if (code == 15) s.hi &= 0x7FFF;  // the reader takes numbers below $80000000
            samples.push_back(s);
            QString t;
            PrmValueToStr(t, s.lo, s.hi, s.index, true);
            if (code == 15) t.remove(0, 1);  // and without the "$" the text is shown with
            texts.push_back(t);
        }
    }
};

// The function-local static builds the fixture on the first call from either benchmark, before its
// timed loop, and both share it.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PrmValueToStr(benchmark::State& state) {
    Fixture& f = fixture();
    QString text;
    // Every iteration formats all 100,000 samples into one reused string.
    for (auto _ : state) {
        for (const Sample& s : f.samples) {
            PrmValueToStr(text, s.lo, s.hi, s.index, true);
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    // kValues per iteration as an inverted rate gives time per value, e.g. 5 ms per iteration
    // reads as 50 ns.
    state.counters["time/value"] = benchmark::Counter(
        kValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrmValueToStr)->Unit(benchmark::kMillisecond);

void BM_StrToPrmValue(benchmark::State& state) {
    Fixture& f = fixture();
    std::uint32_t value = 0;
    int failed = 0;
    // Counted once outside the timed loop, so a failed read back shows in the counters rather than
    // in the timing.
    for (int i = 0; i < kValues; ++i)
        failed += !StrToPrmValue(f.texts[size_t(i)], value, std::uint16_t(f.samples[size_t(i)].index), true);
    state.counters["failed"] = failed;  // texts that did not read back (none expected)
    // Every iteration parses all texts; the result is kept from being optimised away.
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) {
            benchmark::DoNotOptimize(
                StrToPrmValue(f.texts[size_t(i)], value, std::uint16_t(f.samples[size_t(i)].index), true));
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    state.counters["time/value"] = benchmark::Counter(
        kValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StrToPrmValue)->Unit(benchmark::kMillisecond);

}  // namespace
