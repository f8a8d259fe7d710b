/*
 * Runs the plug-in's function table one block at a time, whole on the calling thread in time
 * slices, or for N passes on a worker thread, and keeps the step and pass counters in
 * functionRunnerCounters(). Each path takes the current PluginProject once, calls
 * CallOpisPrmFunction for block CycleStep and treats a result of 0 as the NULL error. At the
 * table's end it wraps to step 0 and counts one more pass. The registered observers are called
 * before each block of a table run, and through refreshDebug after steps and passes, before a
 * synchronous WM_RefreshDebug.
 */
#include "online/runner_function_table.h"
#include "core/project_session.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "gen/plugin_project.h"
#include "online/quick_graph_data.h"
#include "compiler/runner_counters.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

// The mutex guards both items and nextId; ids start at 1 and only grow, so an id that was removed
// is never handed out again.
struct ObserverList {
    std::mutex mutex;
    std::vector<std::pair<int, RunnerStepObserver>> items;
    int nextId = 1;
};
// A function-local static, so it is built on first use, and that first use may come from either
// thread.
ObserverList& observers() {
    static ObserverList o;
    return o;
}

// The hook is asked again on every call. A run takes the project once at its start and keeps that
// copy until the run ends.
PluginProject currentProject() {
    const FunctionRunnerSettings& s = functionRunnerSettings();
    return s.project ? s.project() : buildPluginProject();
}

// With no application object (tests), every thread counts as the main one.
bool onMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The observers, then WM_RefreshDebug (synchronous): from the runner thread
// through the one hand-off to the main thread, which every wait for the
// runner serves meanwhile.
void notifyObservers();
void refreshDebug() {
    notifyObservers();
    sendToMainWindow(WM_RefreshDebug, 0, 0);
}

// Copies the observers under the lock and calls the copies outside it. An observer may therefore
// add or remove observers without a deadlock, and one removed during this round still gets this
// call.
void notifyObservers() {
    RunnerStepInfo info;
    info.cycleStep = CycleStep();
    info.cycleCount = CycleCount();
    info.onRunnerThread = !onMainThread();
    std::vector<RunnerStepObserver> copy;
    {
        ObserverList& o = observers();
        std::lock_guard lock(o.mutex);
        for (const auto& item : o.items) copy.push_back(item.second);
    }
    for (const RunnerStepObserver& f : copy) {
        try {
            f(info);
        } catch (...) {
            // A failing observer must not stop the runner nor the others.
        }
    }
}

// Returns -1 when there is no list. The runners' loops then run no block.
int tableLength(const PluginProject& p) { return p.listFuncNum ? int(p.listFuncNum->size()) : -1; }

// Gives an empty PluginBlock for an index outside the list, or when the project has no block
// lookup.
PluginBlock blockOf(const PluginProject& p, int index) {
    if (!p.listFuncNum || index < 0 || index >= int(p.listFuncNum->size()) || !p.block) return {};
    return p.block((*p.listFuncNum)[std::size_t(index)]);
}

// From the runner thread too: the box is shown by the main thread.
void showNullResult(const PluginProject& p, int index, const std::atomic<bool>* giveUp = nullptr) {
    messageBoxFromAnyThread(nullResultText(blockOf(p, index).originalName), QStringLiteral(u"Ошибка"), mb::IconError,
                            giveUp);
}

// CycleStep one further; at the table's end back to 0 with one more pass.
void advance(int length) {
    // With a length of 5: step 3 becomes 4, and step 4 becomes 0 with the pass count raised by
    // one. A length of 0 or -1 wraps on every call.
    FunctionRunnerCounters& c = functionRunnerCounters();
    const int next = c.CycleFunStep + 1;
    if (next >= length) {
        c.CycleFunStep = 0;
        ++c.CycleFunCycle;
    } else {
        c.CycleFunStep = next;
    }
}

}  // namespace

int addRunnerStepObserver(RunnerStepObserver observer) {
    ObserverList& o = observers();
    std::lock_guard lock(o.mutex);
    const int id = o.nextId++;
    o.items.emplace_back(id, std::move(observer));
    return id;
}

void removeRunnerStepObserver(int id) {
    ObserverList& o = observers();
    std::lock_guard lock(o.mutex);
    // An id that is not in the list removes nothing.
    std::erase_if(o.items, [id](const auto& item) { return item.first == id; });
}

FunctionRunnerSettings& functionRunnerSettings() {
    static FunctionRunnerSettings s;
    return s;
}

FunctionRunnerState& functionRunner() {
    static FunctionRunnerState s;
    return s;
}

int CycleStep() { return functionRunnerCounters().CycleFunStep; }
int CycleCount() { return functionRunnerCounters().CycleFunCycle; }
void setCycleState(int step, int count) {
    functionRunnerCounters().CycleFunStep = step;
    functionRunnerCounters().CycleFunCycle = count;
}

int functionTableLength() { return tableLength(currentProject()); }

PluginBlock functionTableBlock(int index) { return blockOf(currentProject(), index); }

std::vector<int> functionTableOrder() {
    const PluginProject p = currentProject();
    return p.listFuncNum ? *p.listFuncNum : std::vector<int>{};
}

bool functionTableIs(const std::vector<int>& order) {
    const PluginProject p = currentProject();
    // Without a list, only an empty order counts as equal.
    return p.listFuncNum ? *p.listFuncNum == order : order.empty();
}

QString nullResultText(const QString& originalName) {
    return QStringLiteral(u"Ошибка микропрограммы: код возврата функции ") + originalName + QStringLiteral(u" равен NULL!");
}

// Counters go first. Clearing recordRead makes the quick-graph caption say that the curves are the
// library's samples again. Init gets an empty name when no setpoint-file hook is set.
void ResetMicroProg() {
    setCycleState(0, 0);
    // The library starts again, with its own samples in the graph channels.
    quickGraphState().recordRead = false;
    const FunctionRunnerSettings& s = functionRunnerSettings();
    InitOpisPrmDll(s.lastUstFileName ? s.lastUstFileName() : QString(), currentProject());
}

// When the call fails or returns NULL, CycleStep stays where it was, so the next click runs the
// same block again.
bool RunOneFunction() {
    const PluginProject p = currentProject();
    const int step = CycleStep();
    std::int32_t result = 0;
    if (!CallOpisPrmFunction(step, result, p)) return false;
    if (result == 0) {
        showNullResult(p, step);
        return false;
    }
    advance(tableLength(p));
    refreshDebug();
    return true;
}

bool RunFunctionTableSlice(FunctionTableRun& run, int sliceMs, const std::function<void()>& showCycleState) {
    if (run.ended) return false;
    // Every exit goes through finish, which marks the run as ended and returns false, so a
    // caller's slice loop stops. Only normal ends repaint here; the error paths send their own
    // WM_RefreshDebug before the message box.
    const auto finish = [&](bool ok, bool repaint) {
        run.ended = true;
        run.ok = ok;
        if (repaint) refreshDebug();
        if (repaint && showCycleState) showCycleState();
        return false;
    };
    // A stop request is seen only at the start of a slice, so a slice already running finishes
    // first.
    if (run.stopRequested) return finish(true, true);
    const PluginProject p = currentProject();
    const int length = tableLength(p);
    FunctionRunnerCounters& c = functionRunnerCounters();
    const auto start = std::chrono::steady_clock::now();
    int steps = 0;
    while (c.CycleFunStep < length) {
        const int step = c.CycleFunStep;
        // Every block returns the address of the block that follows it.
        if (run.previous != 0 && std::uint32_t(run.previous) != blockOf(p, step).adrMicroProg) {
            sendToMainWindow(WM_RefreshDebug, 0, 0);
            if (showCycleState) showCycleState();
            dialogs().messageBox(QStringLiteral(u"Ошибка микропрограммы: не правильно определен код возврата функции!"),
                                 QStringLiteral(u"Ошибка"), mb::IconError);
            return finish(false, false);
        }
        // The observers sample before every block; the windows are painted
        // once a slice (and at the end), not for each of many thousand blocks.
        notifyObservers();
        std::int32_t result = 0;
        if (!CallOpisPrmFunction(step, result, p)) return finish(false, false);
        if (result == 0) {
            sendToMainWindow(WM_RefreshDebug, 0, 0);
            showNullResult(p, step);
            return finish(false, false);
        }
        run.previous = result;
        c.CycleFunStep = step + 1;
        // The check comes after the increment. With stopStep 3, blocks up to 2 run and CycleStep
        // is left at 3. A stopStep of -1 never matches.
        if (c.CycleFunStep == run.stopStep) return finish(true, true);
        // The clock is read only every 64 blocks. A negative sliceMs never ends a slice, and a
        // sliceMs of 0 ends one after 64 blocks.
        if (sliceMs >= 0 && (++steps % 64) == 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(sliceMs)) {
            sendToMainWindow(WM_RefreshDebug, 0, 0);
            return true;
        }
    }
    c.CycleFunStep = 0;
    ++c.CycleFunCycle;
    return finish(true, true);
}

// A sliceMs of -1 makes the first slice run the whole table, so the loop body runs once.
bool RunFunctionTable(int stopStep, const std::function<void()>& showCycleState) {
    FunctionTableRun run;
    run.stopStep = stopStep;
    while (RunFunctionTableSlice(run, -1, showCycleState)) {
    }
    return run.ok;
}

// Each pass goes on from the current CycleStep, so the first pass may start mid-table. When it is
// terminated mid-pass, CycleStep is left at the next block and no pass is counted.
void TThreadCycleFun::Execute() {
    const PluginProject p = currentProject();
    const int length = tableLength(p);
    if (length < 0) return;
    if (passes_ <= 0) {
        refreshDebug();
        return;
    }
    FunctionRunnerCounters& c = functionRunnerCounters();
    for (int pass = 0; pass < passes_; ++pass) {
        while (c.CycleFunStep < length) {
            if (Terminated()) break;
            const int step = c.CycleFunStep;
            std::int32_t result = 0;
            if (!CallOpisPrmFunction(step, result, p)) {
                refreshDebug();
                return;
            }
            if (result == 0) {
                refreshDebug();
                // The termination flag lets the wait for the message box give up when the thread
                // is asked to stop.
                showNullResult(p, step, &terminateFlag());
                return;
            }
            c.CycleFunStep = step + 1;
            if (c.CycleFunStep == stopStep_) {
                refreshDebug();
                return;
            }
        }
        if (Terminated()) {
            refreshDebug();
            return;
        }
        c.CycleFunStep = 0;
        ++c.CycleFunCycle;
        // The pause comes before the refresh, and only after a complete pass.
        Pause(functionRunnerSettings().passPauseMs);
        refreshDebug();
    }
    refreshDebug();
}

// The lambda ignores the thread object it is given and calls onEnd only when it is set.
bool StartThreadCycleFun(int passes, int stopStep, std::function<void()> onEnd) {
    return functionRunner().thread.start(std::make_unique<TThreadCycleFun>(passes, stopStep),
                                         [onEnd = std::move(onEnd)](TThreadCycleFun&) {
                                             if (onEnd) onEnd();
                                         });
}

bool functionRunnerRegistered() { return functionRunner().thread.registered(); }
void RequestStopThreadCycleFun() { functionRunner().thread.requestStop(); }
void StopThreadCycleFun() { functionRunner().thread.stop(); }
void WaitThreadCycleFun() { functionRunner().thread.wait(); }

// The thread is stopped and waited for before the observers are cleared, so no runner-thread call
// into an observer can still be running during the clear.
void resetFunctionRunner() {
    StopThreadCycleFun();
    {
        ObserverList& o = observers();
        std::lock_guard lock(o.mutex);
        o.items.clear();
    }
    functionRunnerSettings() = FunctionRunnerSettings{};
}

namespace {
// Only the thread: the settings are the program's wiring, installed at start-up.
const ProjectStateRegistrar kFunctionRunnerUnit{"online.functionRunner", session_order::FunctionRunner,
                                                StopThreadCycleFun, [] { return !functionRunnerRegistered(); }};
}  // namespace

// Only the two hooks are listed; passPauseMs is a plain value and has no hook.
HookList hookList(const FunctionRunnerSettings& s) {
    return {
        optionalHook("project", s.project),  // tests replace it; unset means buildPluginProject()
        optionalHook("lastUstFileName", s.lastUstFileName),  // unset means no setpoint file
    };
}

}  // namespace movra
