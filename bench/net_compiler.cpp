// Reading and compiling large netlists side by side: a plain line-by-line read
// of the file, the netlist reader, and the net compiler (with the function
// order check), at 2,000, 20,000 and 100,000 components. The components are
// prototypes the simulated firmware knows (single and overloaded functions,
// constants that absorb each other, current-value parameters), and every
// function block carries its call number, as in a real netlist.
//
// Each size reports, in milliseconds of this thread's processor time (best
// run): plain_ms, read_ms, compile_ms (16-bit layout) and compile32_ms, and the
// ratios read/plain and compile/read.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
#include "core/project_model.h"
#include "bench_timing.h"
#include "netlist_writer.h"
#include "platform/main_sink.h"

namespace {

using namespace movra;
using bench::cpuSeconds;
using bench::plainRead;

QString n(const char* prefix, int k) { return QLatin1String(prefix) + QString::number(k); }

// One cell k of ten components: a 16-bit word W<k> converted, multiplied,
// compared and delayed into W<k+1>; a bit chain through the cells; a constant
// preset (50 distinct values, so most constant nets are absorbed); a current
// value on a float net. The eight function blocks are numbered in call order.
test::NetlistWriter makeNetlist(int cells) {
    test::NetlistWriter w;
    w.header();
    int num = 0;
    auto block = [&](const QString& inst, const char* proto) -> test::NetlistWriter::Component& {
        return w.component(inst, QLatin1String(proto)).attr(QStringLiteral("NUM"), QString::number(num++));
    };
    for (int k = 1; k <= cells; ++k) {
        const QString u = QStringLiteral("U") + QString::number(k) + QLatin1Char('_');
        block(u + QLatin1Char('1'), "I2F").pin(1, n("W", k)).pin(2, n("F", k));
        block(u + QLatin1Char('2'), "MUL").pin(1, n("F", k)).pin(2, n("F", k)).pin(3, n("FF", k));
        block(u + QLatin1Char('3'), "F2I").pin(1, n("FF", k)).pin(2, n("WW", k));
        block(u + QLatin1Char('4'), "ADD").pin(1, n("W", k)).pin(2, n("WW", k)).pin(3, n("WS", k));
        block(u + QLatin1Char('5'), "CMP_GT").pin(1, n("WS", k)).pin(2, n("W", k)).pin(3, n("B", k));
        block(u + QLatin1Char('6'), "AND2").pin(1, n("B", k)).pin(2, n("BT", k - 1)).pin(3, n("BA", k));
        block(u + QLatin1Char('7'), "TON").pin(1, n("BA", k)).pin(2, n("CW", k)).pin(3, n("BT", k)).pin(4, n("WT", k));
        block(u + QLatin1Char('8'), "Z1").pin(1, n("WT", k)).pin(2, n("W", k + 1));
        w.component(n("CONST", k), QStringLiteral("CONST")).value(QString::number(k % 50)).pin(1, n("CW", k));
        w.component(n("TEK", k), QStringLiteral("TEK")).pin(1, n("FF", k));
    }
    w.netsFromPins();
    return w;
}

struct Sized {
    QString path;
    qint64 bytes = 0;
    NetlistTables tables16;
    NetlistTables tables32;
    bool ok = false;
};

struct Fixture {
    QTemporaryDir dir;
    QString projectPath;
    NullSink sink;
    bool pluginOk = false;
    std::map<int, std::unique_ptr<Sized>> sizes;

    Fixture() {
        setMainSink(&sink);
        projectPath = dir.filePath(QStringLiteral("Bench.pjk"));
        pluginOk = LoadDllIFace(QStringLiteral(MOVRA_BINARY_DIR "/plugin/movra_simfw.so"));
    }
    Sized& size(int components) {
        auto& s = sizes[components];
        if (s) return *s;
        s = std::make_unique<Sized>();
        s->path = dir.filePath(QStringLiteral("bench%1.net").arg(components));
        makeNetlist(components / 10).save(s->path);
        s->bytes = QFileInfo(s->path).size();
        model().ProjectNastr.CodAdrShbln = 0;
        s->ok = ReadNetList(s->path);
        s->tables16 = netlist();
        model().ProjectNastr.CodAdrShbln = 1;
        s->ok = s->ok && ReadNetList(s->path);
        s->tables32 = netlist();
        model().ProjectNastr.CodAdrShbln = 0;
        return *s;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Best processor time of `runs` calls of fn, with prepare() untimed before each.
template <typename Prepare, typename Fn>
double best(int runs, Prepare prepare, Fn fn) {
    double b = 1e30;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double t0 = cpuSeconds();
        fn();
        b = std::min(b, cpuSeconds() - t0);
    }
    return b;
}

void BM_PlainReadCompile(benchmark::State& state) {
    Fixture& f = fixture();
    const int components = static_cast<int>(state.range(0));
    Sized& s = f.size(components);
    if (!f.pluginOk || !s.ok) {
        state.SkipWithError("netlist or plug-in not loaded");
        return;
    }
    const int runs = components >= 100000 ? 3 : components >= 20000 ? 5 : 15;
    const TRIFaceGUI* iface = loadedIFace();
    bool compiled = true;
    double plain = 0, read = 0, compile16 = 0, compile32 = 0;
    for (auto _ : state) {
        plain = best(runs, [] {}, [&] { benchmark::DoNotOptimize(plainRead(s.path)); });
        read = best(
            runs, [] { resetNetlist(); }, [&] { benchmark::DoNotOptimize(ReadNetList(s.path)); });
        const auto compileBest = [&](bool adr32) {
            return best(
                runs,
                [&] {
                    netlist() = adr32 ? s.tables32 : s.tables16;
                    resetFuncOrder();
                },
                [&] { compiled &= compileNets(adr32, iface, f.projectPath, 0); });
        };
        compile16 = compileBest(false);
        compile32 = compileBest(true);
    }
    if (!compiled) state.SkipWithError("compilation failed");
    state.counters["file_MB"] = static_cast<double>(s.bytes) / 1e6;
    state.counters["plain_ms"] = plain * 1e3;
    state.counters["read_ms"] = read * 1e3;
    state.counters["compile_ms"] = compile16 * 1e3;
    state.counters["compile32_ms"] = compile32 * 1e3;
    state.counters["read_x_plain"] = read / plain;
    state.counters["compile_x_read"] = compile16 / read;
    resetNetlist();
}
BENCHMARK(BM_PlainReadCompile)->Arg(2000)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
