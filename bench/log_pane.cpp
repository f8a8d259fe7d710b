// The main window while a failed build hands it its messages: a netlist of N
// components without a prototype gives N lines "Для CompIns: C<i>/CONST не
// определен прототип!", which the compiler gives the log pane in one call
// from the build's thread, as it does at the end of a failed build. Measured:
// the longest the event loop goes without answering (the largest gap between
// ticks of a 5 ms timer, from the lines' arrival until they all stand in the
// pane), the time until they do, and the resident memory it took. The window
// must answer within a second throughout.
//
// Offscreen unless the environment names a platform; on a display:
//   QT_QPA_PLATFORM=xcb DISPLAY=:94 build/bench_log_pane
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench_app.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "platform/main_sink.h"

namespace {

using namespace movra;

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long kb = 0;
        if (key == "VmRSS:" && status >> kb) return kb;
    }
    return 0;
}

struct Shell {
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
    Shell() {
        bench::benchApp();
        window = std::make_unique<MainWindow>();
        sink = std::make_unique<GuiSink>(window.get());
        setMainSink(sink.get());
        window->resize(1200, 800);
        window->show();
        window->ShowLogPanel();
        QApplication::processEvents();
    }
    ~Shell() {
        setMainSink(nullptr);
        sink.reset();
        window.reset();
    }
};

Shell& shell() { return bench::untilEnd<Shell>(); }

void BM_FailedBuildLog(benchmark::State& state) {
    Shell& s = shell();
    const int n = int(state.range(0));
    QStringList lines;
    lines.reserve(n + 1);
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral(u"Для CompIns: C%1/CONST не определен прототип!").arg(i);
    lines << QStringLiteral(u"Проект не собран");
    double worstGapMs = 0, fillMs = 0;
    long grownKb = 0;
    for (auto _ : state) {
        mainSink().setLogLines({}, LogBlack);
        QApplication::processEvents();
        const long before = residentKb();
        QElapsedTimer clock, sinceTick;
        double gap = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        bool handed = false;
        clock.start();
        sinceTick.start();
        tick.start();
        // The build's thread hands the lines over, as the compiler does.
        std::thread build([&] {
            mainSink().setLogLines(lines, LogBlack);
            handed = true;
        });
        build.join();
        // Until the pane holds every line and the event loop has run once more.
        while (s.window->logFilling() || s.window->logEdit()->document()->blockCount() < n + 1)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        fillMs = double(clock.nsecsElapsed()) / 1e6;
        gap = std::max(gap, double(sinceTick.nsecsElapsed()) / 1e6);
        tick.stop();
        worstGapMs = std::max(worstGapMs, gap);
        grownKb = std::max(grownKb, residentKb() - before);
        benchmark::DoNotOptimize(handed);
    }
    state.counters["worst_gap_ms"] = worstGapMs;
    state.counters["fill_ms"] = fillMs;
    state.counters["grown_MB"] = double(grownKb) / 1024.0;
}
BENCHMARK(BM_FailedBuildLog)->Arg(20000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
