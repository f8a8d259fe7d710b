// Compiling a large netlist: 20,000 components of prototypes the simulated
// firmware knows (single and overloaded functions, constants that absorb each
// other, current-value parameters), in both address widths, against reading
// the same netlist.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "compiler/net_compiler.h"
#include "compiler/netlist_reader.h"
#include "compiler/plugin_loader.h"
#include "core/project_model.h"
#include "netlist_writer.h"
#include "platform/main_sink.h"

namespace {

using namespace movra;

constexpr int Cells = 2000;  // ten components each

QString n(const char* prefix, int k) { return QLatin1String(prefix) + QString::number(k); }

// One cell k: a 16-bit word W<k> converted, multiplied, compared and delayed
// into W<k+1>; a bit chain through the cells; a constant preset (50 distinct
// values, so most constant nets are absorbed); a current value on a float net.
test::NetlistWriter makeNetlist() {
    test::NetlistWriter w;
    w.header();
    for (int k = 1; k <= Cells; ++k) {
        const QString u = QStringLiteral("U") + QString::number(k) + QLatin1Char('_');
        w.component(u + QLatin1Char('1'), QStringLiteral("I2F")).pin(1, n("W", k)).pin(2, n("F", k));
        w.component(u + QLatin1Char('2'), QStringLiteral("MUL")).pin(1, n("F", k)).pin(2, n("F", k)).pin(3, n("FF", k));
        w.component(u + QLatin1Char('3'), QStringLiteral("F2I")).pin(1, n("FF", k)).pin(2, n("WW", k));
        w.component(u + QLatin1Char('4'), QStringLiteral("ADD")).pin(1, n("W", k)).pin(2, n("WW", k)).pin(3, n("WS", k));
        w.component(u + QLatin1Char('5'), QStringLiteral("CMP_GT")).pin(1, n("WS", k)).pin(2, n("W", k)).pin(3, n("B", k));
        w.component(u + QLatin1Char('6'), QStringLiteral("AND2")).pin(1, n("B", k)).pin(2, n("BT", k - 1)).pin(3, n("BA", k));
        w.component(u + QLatin1Char('7'), QStringLiteral("TON"))
            .attr(QStringLiteral("NUM"), QString::number(k))
            .pin(1, n("BA", k)).pin(2, n("CW", k)).pin(3, n("BT", k)).pin(4, n("WT", k));
        w.component(u + QLatin1Char('8'), QStringLiteral("Z1")).pin(1, n("WT", k)).pin(2, n("W", k + 1));
        w.component(n("CONST", k), QStringLiteral("CONST")).value(QString::number(k % 50)).pin(1, n("CW", k));
        w.component(n("TEK", k), QStringLiteral("TEK")).pin(1, n("FF", k));
    }
    return w;
}

struct Fixture {
    QTemporaryDir dir;
    QString netPath;
    QString projectPath;
    NullSink sink;
    NetlistTables tables16;
    NetlistTables tables32;
    bool ok = false;

    Fixture() {
        setMainSink(&sink);
        netPath = dir.filePath(QStringLiteral("bench.net"));
        projectPath = dir.filePath(QStringLiteral("Bench.pjk"));
        test::NetlistWriter w = makeNetlist();
        w.netsFromPins();
        w.save(netPath);
        model().ProjectNastr.CodAdrShbln = 0;
        ok = ReadNetList(netPath);
        tables16 = netlist();
        model().ProjectNastr.CodAdrShbln = 1;
        ok = ok && ReadNetList(netPath);
        tables32 = netlist();
        model().ProjectNastr.CodAdrShbln = 0;
        ok = ok && LoadDllIFace(QStringLiteral(MOVRA_BINARY_DIR "/plugin/movra_simfw.so"));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadNetList(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(ReadNetList(f.netPath));
    state.counters["components"] = static_cast<double>(netlist().TblOpisComponentAll.size());
    state.counters["nets"] = static_cast<double>(netlist().TblNetVar16.size());
}
BENCHMARK(BM_ReadNetList)->Unit(benchmark::kMillisecond);

void compileBench(benchmark::State& state, bool adr32) {
    Fixture& f = fixture();
    if (!f.ok) {
        state.SkipWithError("netlist or plug-in not loaded");
        return;
    }
    const TRIFaceGUI* iface = loadedIFace();
    std::size_t nets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        netlist() = adr32 ? f.tables32 : f.tables16;
        state.ResumeTiming();
        if (!compileNets(adr32, iface, f.projectPath, 0)) {
            state.SkipWithError("compilation failed");
            return;
        }
        nets = adr32 ? netlist().TblNetVar32.size() : netlist().TblNetVar16.size();
    }
    state.counters["components"] = static_cast<double>(netlist().TblOpisComponentAll.size());
    state.counters["nets_kept"] = static_cast<double>(nets);
}

void BM_PrepareStructAdr16(benchmark::State& state) { compileBench(state, false); }
void BM_PrepareStructAdr32(benchmark::State& state) { compileBench(state, true); }
BENCHMARK(BM_PrepareStructAdr16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareStructAdr32)->Unit(benchmark::kMillisecond);

}  // namespace
