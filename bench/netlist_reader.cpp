// Reading a large netlist: 20,000 numbered function blocks and 60,000 nets (about 9 MB),
// against a plain line-by-line read of the same file, and the memory the
// reader needs per component beyond the file itself.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include "compiler/component_model.h"
#include "compiler/netlist_reader.h"
#include "core/project_model.h"
#include "bench_timing.h"
#include "netlist_writer.h"
#include "platform/main_sink.h"

namespace {

using namespace movra;
using bench::cpuSeconds;
using bench::plainRead;
using bench::procStatusKb;

constexpr int Components = 20000;
constexpr int Nets = 60000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    NullSink sink;
    Fixture() {
        path = dir.filePath(QStringLiteral("synthetic.net"));
        test::NetlistWriter::Synthetic spec;
        spec.components = Components;
        spec.nets = Nets;
        test::NetlistWriter::synthetic(spec).save(path);
        size = QFileInfo(path).size();
        setMainSink(&sink);
        malloc_trim(0);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PlainLineRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(plainRead(f.path));
    state.SetBytesProcessed(state.iterations() * f.size);
}

void BM_ReadNetList(benchmark::State& state) {
    Fixture& f = fixture();

    // Memory, measured once on a clean heap: the growth of the peak resident
    // size during a first read (the file is streamed, never held whole) and
    // the heap the tables keep afterwards; and the time of that first read,
    // which pays for faulting in fresh memory.
    resetNetlist();
    malloc_trim(0);
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";  // resets the peak resident size
    }
    const long baseKb = procStatusKb("VmRSS:");
    const std::size_t baseHeap = mallinfo2().uordblks;
    const double c0 = cpuSeconds();
    if (!ReadNetList(f.path)) state.SkipWithError("the netlist was not read");
    const double coldRead = cpuSeconds() - c0;
    const long peakKb = procStatusKb("VmHWM:");
    const double keptHeap = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(baseHeap);
    const double peak = (peakKb - baseKb) * 1024.0;

    // The plain read of the same file, best of twenty, for the ratio; both in
    // processor time, best run.
    double plainBest = 1e30;
    for (int i = 0; i < 20; ++i) {
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(plainRead(f.path));
        plainBest = std::min(plainBest, cpuSeconds() - t0);
    }

    double readBest = 1e30;
    for (auto _ : state) {
        // Each build reads into emptied tables.
        state.PauseTiming();
        resetNetlist();
        state.ResumeTiming();
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(ReadNetList(f.path));
        readBest = std::min(readBest, cpuSeconds() - t0);
    }
    state.SetBytesProcessed(state.iterations() * f.size);
    state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
    state.counters["components"] = static_cast<double>(netlist().TblOpisComponentAll.size());
    state.counters["nets"] = static_cast<double>(netlist().TblNetVar16.size());
    state.counters["plain_ms"] = plainBest * 1e3;
    state.counters["read_ms"] = readBest * 1e3;
    state.counters["x_plain"] = readBest / plainBest;
    state.counters["cold_read_ms"] = coldRead * 1e3;
    state.counters["cold_x_plain"] = coldRead / plainBest;
    state.counters["peak_B_per_comp"] = peak / Components;
    state.counters["kept_B_per_comp"] = keptHeap / Components;
    resetNetlist();
}

BENCHMARK(BM_PlainLineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNetList)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
