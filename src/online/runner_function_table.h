#pragma once
// The function-table runner: runs the firmware's numbered function blocks
// (ListFuncNum, in execution order) on the plug-in's work memory when no drive
// is connected: one block, the whole table once, or N passes on a worker
// thread (TThreadCycleFun), optionally stopping before a chosen block.
//
// After every step or pass the runner tells the debugging windows: it calls
// the per-step observers (below) and then sends WM_RefreshDebug to the main
// window, which repaints the functions window and the watch grids (a run of
// the whole table repaints once a slice and at its end, not every block).
//
// The block result. The plug-in's CallFunc returns a signed 32-bit value; the
// firmware's blocks return the address of the block that follows them in the
// table. With native pointers that value cannot be an address, so a block
// returns the next block's offset from the start of the firmware image (the
// image header): the same number as that block's AdrMicroProg. 0 stands for
// the NULL result (no block lies at offset 0: the header does). The expected
// result before block i is therefore AdrMicroProg of ListFuncNum[i], in the
// 16-bit or the 32-bit image alike.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "compiler/plugin_loader.h"
#include "link/dump_thread_slot.h"
#include "link/serial_link.h"
#include "platform/hook_list.h"

namespace movra {

// ---------------------------------------------------------------------------
// Per-step observers (the graphs window samples here).
//
// An observer is called after a step or a pass: after "Выполнить одну
// функцию", before each block and at the end of "Выполнить таблицу до конца",
// after each pass of the N-pass thread and when it ends. It is called on the
// thread that ran the blocks (the runner thread during N passes, otherwise
// the main thread); no block runs until it returns, so the work memory it
// reads is stable. It must not call the plug-in nor wait for the main thread:
// take the sample, keep it, and paint at the next WM_RefreshDebug (sent after
// each call but those before the blocks of the table, where it comes once a
// slice of the run and at its end). Observers are called in the order they
// were added; adding and removing is thread-safe.
struct RunnerStepInfo {
    int cycleStep = 0;   // CycleStep after the step: the next block to run
    int cycleCount = 0;  // CycleCount: completed passes
    bool onRunnerThread = false;
};
using RunnerStepObserver = std::function<void(const RunnerStepInfo&)>;
// Returns an id for removeRunnerStepObserver (never 0).
int addRunnerStepObserver(RunnerStepObserver observer);
void removeRunnerStepObserver(int id);

// ---------------------------------------------------------------------------

// What the runner takes from outside; tests replace them.
struct FunctionRunnerSettings {
    // The work memory, the image and ListFuncNum. Empty: buildPluginProject().
    std::function<PluginProject()> project;
    // LastUstFileName: the setpoint file last opened or saved in the setpoint
    // file editor, handed to the plug-in's Init by the reset. Empty: none.
    std::function<QString()> lastUstFileName;
    // The pause after every full pass of the thread.
    int passPauseMs = 10;
};
// Every hook of FunctionRunnerSettings by name, for the start-up check.
HookList hookList(const FunctionRunnerSettings& s);
// Kept across projects on purpose: the program's wiring, installed at
// start-up; the runner thread itself is stopped by the project reset.
FunctionRunnerSettings& functionRunnerSettings();

// CycleStep and CycleCount (they survive the window and are reset by every
// compilation and by "Сбросить микропрограмму").
int CycleStep();
int CycleCount();
void setCycleState(int step, int count);

// The number of blocks in ListFuncNum; -1 when there is no list.
int functionTableLength();

// The prototype name and instance name of ListFuncNum[index] (empty outside).
PluginBlock functionTableBlock(int index);

// ListFuncNum as it stands (a copy), and whether `order` still equals it: a
// re-sort of the functions changes the order under a window that shows it.
std::vector<int> functionTableOrder();
bool functionTableIs(const std::vector<int>& order);

// The message shown when a block returns NULL.
QString nullResultText(const QString& originalName);

// "Сбросить микропрограмму": CycleStep and CycleCount to 0, the plug-in's
// Init again with LastUstFileName.
void ResetMicroProg();

// "Выполнить одну функцию": runs block CycleStep; true when it ran and
// returned a result (CycleStep then advanced, WM_RefreshDebug was sent).
bool RunOneFunction();

// "Выполнить таблицу до конца" on the calling (main) thread: from CycleStep to
// the table's end or to the block stopStep (-1: none). showCycleState is the
// window's repaint (may be empty). True when no error stopped the run. The
// observers are called before every block; WM_RefreshDebug is sent once, at
// the end (or before an error's message).
bool RunFunctionTable(int stopStep, const std::function<void()>& showCycleState = {});

// The same run taken in slices, so that a window's event loop runs between
// them ("Прервать", a stop signal, painting): a table of many thousand blocks
// would otherwise hold the main thread for as long as it runs.
struct FunctionTableRun {
    int stopStep = -1;
    std::int32_t previous = 0;  // the last block's result, checked against the next block
    bool stopRequested = false; // "Прервать": the next slice ends the run where it stands
    bool ended = false;         // the end of the table, the stop block, an error or a stop
    bool ok = true;             // no error ended it
};
// Runs blocks for about sliceMs (a negative value: until the run ends), then
// sends WM_RefreshDebug. True while the run has more to do; at its end
// showCycleState is called (as RunFunctionTable does) and false returned.
bool RunFunctionTableSlice(FunctionTableRun& run, int sliceMs, const std::function<void()>& showCycleState = {});

// The runner thread of "Выполить N циклов".
class TThreadCycleFun : public DriveThread {
public:
    TThreadCycleFun(int passes, int stopStep) : passes_(passes), stopStep_(stopStep) {}
    int passes() const { return passes_; }
    int stopStep() const { return stopStep_; }

protected:
    void Execute() override;

private:
    int passes_ = 0;
    int stopStep_ = -1;
};

struct FunctionRunnerState {
    // ThreadCycleFun: the running thread, or none (main thread only).
    DriveThreadSlot<TThreadCycleFun> thread;
};
FunctionRunnerState& functionRunner();

// Starts passes (rounded by the caller) with the stop index; false while a
// runner runs. onEnd runs on the main thread once the thread has ended.
bool StartThreadCycleFun(int passes, int stopStep, std::function<void()> onEnd = {});
bool functionRunnerRegistered();
// "Прервать": asks the thread to stop at the next block boundary.
void RequestStopThreadCycleFun();
// Asks the thread to stop, waits for it and runs its end handler.
void StopThreadCycleFun();
// Waits for the thread to end by itself and runs its end handler.
void WaitThreadCycleFun();
// Stops a running thread and forgets the observers and settings (tests).
void resetFunctionRunner();

}  // namespace movra
