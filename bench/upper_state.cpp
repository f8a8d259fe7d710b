// Floating-point code under Qt on x86: the upper halves of the vector
// registers left in use, and what that costs.
//
// Qt 6.4's string hash (qHash of a QString, QByteArray or QLatin1String with
// the process's random seed: every QHash or QSet with such keys) runs a
// 256-bit AES routine on processors with VAES and AVX512VL and returns
// without clearing the upper halves of the YMM registers (VZEROUPPER). From
// then on, each switch between legacy SSE code (ours and most of Qt's, built
// for plain x86-64) and VEX-encoded code (the hash itself; the FMA/AVX2
// versions glibc's libm picks for exp, log, pow, sin, cos) costs about 55 ns
// on the development machine, so a loop of libm calls runs 13 to 35 times
// slower, and a string lookup followed by a little arithmetic six times
// slower. SSE code alone, conversions (strtod, QString::number,
// QLocale::toDouble), rounding and glibc's string functions pay nothing.
// QGuiApplication's constructor hashes strings, hence "slow after
// QGuiApplication"; a process without a GUI that hashes a string is the same.
// MXCSR is not changed by it (no flush-to-zero, no denormals-are-zero).
// Clearing the state once, at start or at the entry of a path, buys nothing
// where the path hashes strings: the next hash leaves it in use again. How
// much a switch costs depends on the processor; where it costs nothing, the
// dirty and clean figures below are the same.
//
//   BM_AppState       once: the firmware's sample loop before and after
//                     QGuiApplication, then after a VZEROUPPER; counters give
//                     the upper state in use (XINUSE bit 2) and MXCSR's
//                     control bits before and after
//   BM_SampleLoop     the same loop, entered clean or after one QHash insert
//   BM_SseVexSwitch   one SSE and one VEX addition in turn, clean or dirty
//   BM_NumberText     QString::number and QLocale::toDouble, clean or dirty
//   BM_QHashLookup    string lookups followed by SSE arithmetic, as Qt leaves
//                     the state, cleared after each lookup, cleared once
// MOVRA_TRACE_UPPER=1 with --benchmark_filter=AppState names the instruction
// that leaves the upper state in use while QGuiApplication is made (offscreen
// or minimal; under xcb, QT_HASH_SEED=0 shows the hash is the only cause
// there too: the state is then clean after QGuiApplication).
// bench/upper_state.sh times the real program's benchmarks with and without
// the string hash's vector code (QT_HASH_SEED=0, a debugging mode of Qt that
// turns hash randomisation off: for measuring, not for use).
//
// The platform is the environment's QT_QPA_PLATFORM (offscreen when unset;
// QT_QPA_PLATFORM=xcb with DISPLAY for a real server). On other
// architectures the benchmarks that need x86 are skipped.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QString>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench_teardown.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <dlfcn.h>
#include <immintrin.h>
#include <signal.h>
#include <ucontext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#define MOVRA_BENCH_X86 1
#endif

namespace {

#ifdef MOVRA_BENCH_X86
bool hasXinuse() {
    unsigned a, b, c, d;
    if (!__get_cpuid_count(0xd, 1, &a, &b, &c, &d)) return false;
    return (a & 4) != 0;  // XGETBV with ECX=1
}
bool hasAvx() { return __builtin_cpu_supports("avx"); }
// Bit 2 of XINUSE: the upper halves of YMM0-15 are not in their initial state.
int upperInUse() {
    if (!hasXinuse()) return -1;
    unsigned lo, hi;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo >> 2) & 1;
}
__attribute__((target("avx"))) void clearUpper() { _mm256_zeroupper(); }
// MXCSR's control bits only (the exception flags are sticky status).
unsigned mxcsrControl() { return _mm_getcsr() & ~0x3fu; }

// MOVRA_TRACE_UPPER=1: the making of the application is single-stepped with
// the trap flag; at each step the signal frame's XSAVE header tells whether
// the upper state is in use, and the instructions after which it turned in
// use (and back) are printed with their library and offset (objdump -d
// --start-address=OFFSET LIBRARY shows the code). Some seconds per million
// instructions.
struct UpperTurn {
    std::uintptr_t rip;
    bool inUse;
};
std::array<UpperTurn, 4096> upperTurns;
std::atomic<int> upperTurnCount{0};
thread_local std::uintptr_t lastRip = 0;
thread_local int lastInUse = -1;
std::atomic<bool> tracing{false};

void onTrap(int, siginfo_t*, void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    std::uint64_t header;
    std::memcpy(&header, reinterpret_cast<const unsigned char*>(uc->uc_mcontext.fpregs) + 512, sizeof header);
    const int inUse = int((header >> 2) & 1);
    if (lastInUse != -1 && inUse != lastInUse) {
        const int k = upperTurnCount.fetch_add(1, std::memory_order_relaxed);
        if (k < int(upperTurns.size())) upperTurns[std::size_t(k)] = {lastRip, inUse != 0};
    }
    lastInUse = inUse;
    lastRip = std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
    if (!tracing.load(std::memory_order_relaxed)) uc->uc_mcontext.gregs[REG_EFL] &= ~0x100;
}

template <class F>
void traceUpperTurns(F f) {
    struct sigaction sa {};
    sa.sa_sigaction = onTrap;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGTRAP, &sa, nullptr);
    tracing = true;
    asm volatile("pushfq; orq $0x100,(%%rsp); popfq" ::: "memory", "cc");
    f();
    tracing = false;
    asm volatile("pushfq; andq $~0x100,(%%rsp); popfq" ::: "memory", "cc");
    const int n = std::min<int>(upperTurnCount, int(upperTurns.size()));
    std::fprintf(stderr, "upper state turned %d times while the application was made\n", n);
    for (int i = 0; i < n; ++i) {
        Dl_info di{};
        dladdr(reinterpret_cast<void*>(upperTurns[std::size_t(i)].rip), &di);
        std::fprintf(stderr, "  %s after %s+%#lx (%s)\n", upperTurns[std::size_t(i)].inUse ? "in use" : "cleared",
                     di.dli_fname ? di.dli_fname : "?",
                     (unsigned long)(upperTurns[std::size_t(i)].rip - std::uintptr_t(di.dli_fbase)),
                     di.dli_sname ? di.dli_sname : "static function");
    }
}
#endif

// What Qt does: one hash of a string with the process's seed.
void dirtyByQHash() {
    static QHash<QString, int> h;
    h.insert(QStringLiteral("parameter_name"), 1);
    benchmark::DoNotOptimize(h);
}

// The simulated firmware's damped sine, 400,000 samples.
double sampleLoop(std::vector<double>& out) {
    out.resize(400000);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) * 0.001;
        out[i] = 400.0 * std::exp(-t / 40.0) * std::sin(2.0 * M_PI * t / 5.0);
    }
    return out[1234];
}

double timedLoopMs() {
    std::vector<double> v;
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sampleLoop(v));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_AppState(benchmark::State& state) {
#ifdef MOVRA_BENCH_X86
    if (!hasAvx()) return state.SkipWithError("no AVX: nothing to compare");
    for (auto _ : state) {
        clearUpper();
        state.counters["upper_in_use_before"] = upperInUse();
        state.counters["mxcsr_before"] = mxcsrControl();
        state.counters["plain_ms"] = timedLoopMs();
        static int argc = 1;
        static char name[] = "bench_upper_state";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        const auto make = [] { movra::bench::untilEnd<QGuiApplication>(argc, argv); };
        if (qEnvironmentVariable("MOVRA_TRACE_UPPER") == QLatin1String("1")) {
            // glibc blocks every signal while it starts a thread, and a step
            // trap then ends the process: only platforms that start none.
            const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
            if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
                return state.SkipWithError("MOVRA_TRACE_UPPER: offscreen or minimal only");
            traceUpperTurns(make);
        } else {
            make();
        }
        state.counters["upper_in_use_after"] = upperInUse();
        state.counters["mxcsr_after"] = mxcsrControl();
        state.counters["after_app_ms"] = timedLoopMs();
        clearUpper();
        state.counters["after_vzeroupper_ms"] = timedLoopMs();
    }
#else
    state.SkipWithError("x86 only");
#endif
}
BENCHMARK(BM_AppState)->Iterations(1)->Unit(benchmark::kMillisecond);

// Arg 0: entered clean; 1: entered after one QHash insert.
template <class Body>
void cleanOrDirty(benchmark::State& state, Body body) {
#ifdef MOVRA_BENCH_X86
    if (!hasAvx()) return state.SkipWithError("no AVX: nothing to compare");
    const bool dirty = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearUpper();
        if (dirty) dirtyByQHash();
        state.ResumeTiming();
        body();
    }
    state.SetLabel(dirty ? "after QHash insert" : "clean");
#else
    (void)body;
    state.SkipWithError("x86 only");
#endif
}

void BM_SampleLoop(benchmark::State& state) {
    std::vector<double> v;
    cleanOrDirty(state, [&] { benchmark::DoNotOptimize(sampleLoop(v)); });
}
BENCHMARK(BM_SampleLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SseVexSwitch(benchmark::State& state) {
#ifdef MOVRA_BENCH_X86
    cleanOrDirty(state, [] {
        for (int i = 0; i < 100000; ++i)
            asm volatile("addsd %%xmm1,%%xmm2\n\tvaddsd %%xmm1,%%xmm3,%%xmm3" ::: "xmm2", "xmm3");
    });
#else
    cleanOrDirty(state, [] {});
#endif
}
BENCHMARK(BM_SseVexSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_NumberText(benchmark::State& state) {
    const QLocale c = QLocale::c();
    cleanOrDirty(state, [&] {
        double sum = 0;
        for (int i = 0; i < 20000; ++i) sum += c.toDouble(QString::number(i * 0.001, 'f', 3));
        benchmark::DoNotOptimize(sum);
    });
}
BENCHMARK(BM_NumberText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Lookups of 20,000 names in a QHash<QString, int>, as the compiler's symbol
// tables make them, each followed by a little SSE arithmetic (a scaled
// value). Arg 0: as Qt leaves the upper state; 1: cleared after each lookup
// (what the hash would cost if Qt cleared it itself); 2: cleared once before
// the loop (what clearing at the entry of a path buys: nothing, the first
// lookup leaves it in use again).
void BM_QHashLookup(benchmark::State& state) {
#ifdef MOVRA_BENCH_X86
    if (!hasAvx()) return state.SkipWithError("no AVX: nothing to compare");
    QHash<QString, int> h;
    QStringList names;
    for (int i = 0; i < 20000; ++i) names << QStringLiteral("NET_%1_SIGNAL").arg(i);
    for (int i = 0; i < names.size(); ++i) h.insert(names[i], i);
    const bool clear = state.range(0) == 1;
    for (auto _ : state) {
        if (state.range(0) == 2) clearUpper();
        double sum = 0;
        for (const QString& n : names) {
            const int v = h.value(n);
            if (clear) clearUpper();
            sum += double(v) * 0.001;
        }
        benchmark::DoNotOptimize(sum);
    }
    const char* labels[] = {"as Qt leaves it", "cleared after each lookup", "cleared once before"};
    state.SetLabel(labels[state.range(0)]);
#else
    state.SkipWithError("x86 only");
#endif
}
BENCHMARK(BM_QHashLookup)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
