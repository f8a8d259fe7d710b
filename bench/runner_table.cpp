// "Функции" → "Таблица" on a large project: one run of the whole function
// table from the functions window, as the user starts it, with the window
// repainted at every WM_RefreshDebug the run sends (the main window does the
// same). The project is made by bench/make_big_project.py with
// MOVRA_BENCH_COMPONENTS cells (default 5,000; above 20,000 with 32-bit
// addresses; the big project of 91,000 has 72,800 blocks) and built
// in-process with the simulated firmware. The time is
// the wall time from the click until the run has ended and the window is idle
// again (a run in slices keeps "Прервать" enabled until then).
//
//   bench/ab.sh REV -- bench_runner_table     # before and after, side by side
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

#include "bench_app.h"
#include "compiler/plugin_loader.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_session.h"
#include "online/runner_function_table.h"
#include "online/ui/runner_window.h"
#include "pipeline/build_command.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace {

using namespace movra;

// The main window's part: WM_RefreshDebug repaints the functions window.
class RepaintSink : public NullSink {
public:
    std::intptr_t send(int msg, std::intptr_t, std::intptr_t) override {
        if (msg == WM_RefreshDebug && window) window->ShowCycleState();
        return 0;
    }
    RunnerWindow* window = nullptr;
};

struct BigProject {
    BigProject() {
        bench::benchApp();
        setMainSink(&sink);
        const int comps = qEnvironmentVariableIsSet("MOVRA_BENCH_COMPONENTS")
                              ? qEnvironmentVariableIntValue("MOVRA_BENCH_COMPONENTS")
                              : 5000;
        const QString lib = QStringLiteral(MOVRA_BINARY_DIR "/plugin/movra_simfw.so");
        QProcess make;
        make.start(QStringLiteral("python3"), {QStringLiteral(MOVRA_SOURCE_DIR "/bench/make_big_project.py"),
                                               QString::number(comps),
                                               // 16-bit addresses hold the work memory of some 20,000 cells
                                               comps > 20000 ? QStringLiteral("1") : QStringLiteral("0"),
                                               dir.path(), lib});
        ok = make.waitForFinished(-1) && make.exitCode() == 0;
        buildSettings().initPauseMs = 0;
        ok = ok && OpenProjectFile(dir.filePath(QStringLiteral("big.pjk")));
        if (ok) N29Click();
        ok = ok && ProjectBuilt() && pluginState().DllInitOK == 1;
        blocks = functionTableLength();
        if (ok) {
            window = std::make_unique<RunnerWindow>();
            sink.window = window.get();
        }
    }
    ~BigProject() {
        sink.window = nullptr;
        window.reset();
        ResetProjectModel();
        resetProjectSession();
        setMainSink(nullptr);
    }
    QTemporaryDir dir;
    RepaintSink sink;
    std::unique_ptr<RunnerWindow> window;
    bool ok = false;
    int blocks = 0;
};

BigProject& project() { return bench::untilEnd<BigProject>(); }

void BM_FunctionTableFromTheWindow(benchmark::State& state) {
    BigProject& p = project();
    if (!p.ok) {
        state.SkipWithError("the big project did not build");
        return;
    }
    RunnerWindow& w = *p.window;
    for (auto _ : state) {
        setCycleState(0, 0);
        QElapsedTimer t;
        t.start();
        w.button(2)->click();
        // A run in slices: until "Прервать" is off again.
        while (w.button(4)->isEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        state.SetIterationTime(double(t.nsecsElapsed()) * 1e-9);
    }
    state.counters["blocks"] = p.blocks;
    state.counters["passes"] = CycleCount();
}
BENCHMARK(BM_FunctionTableFromTheWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
