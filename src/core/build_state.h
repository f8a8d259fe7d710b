#pragma once
// The state a build leaves for the rest of the program: the work memory of
// the firmware, the ECO list, the setpoint file handed to the plug-in, and the
// window hooks the build runs. The build itself lives in the pipeline; every
// layer below it reads this state.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/commands.h"
#include "platform/hook_list.h"

namespace movra {

// The window parts of the build. Unset hooks do nothing (closeAllChildren
// then agrees), so the build runs headless.
struct BuildUiHooks {
    std::function<void()> stopReaderThreads;     // StopReaderThreads
    std::function<void()> saveOpenWindows;       // SaveOpenWindows
    std::function<bool()> closeAllChildren;      // CloseAllChildren: false when a window refuses
    std::function<void()> restoreOpenWindows;    // RestoreOpenWindows
    std::function<void()> hideLogPanel;          // the log pane is hidden when it holds no line
    std::function<void()> newWatchStateList;     // WatchStateList created anew and empty
    std::function<void()> releaseWatchLists;     // WatchVarList and WatchStateList freed
    std::function<void(const QString& command, bool enabled)> enableCommand;
    std::function<void(const QString& command, bool visible)> showCommand;
    // The status bar's word on the last build cleared: the build it spoke of
    // is gone (a reset, the ECO member changed).
    std::function<void()> forgetBuildVerdict;
};
// Every hook of BuildUiHooks by name, for the start-up check.
HookList hookList(const BuildUiHooks& s);
// Kept across projects on purpose: hooks installed at start-up.
BuildUiHooks& buildUiHooks();
void resetBuildUiHooks();

// Settings of the build.
struct BuildSettings {
    // The pause before the plug-in is initialised, in milliseconds: waited in
    // a local event loop on the application's thread, else slept on
    // movra::clock(). 0 in the tests and the headless tool.
    int initPauseMs = 6000;
};
// Kept across projects on purpose: settings of the run.
BuildSettings& buildSettings();

// The state of the build, owned for the whole run. BuildBusy and
// ProjectBuilt are the main window's (mainState()), which it reads too.
struct BuildState {
    // Set by the function-order check and the parameter stage.
    std::uint8_t FuncOrderChanged = 0;
    std::uint8_t FuncNumGaps = 0;
    QString FuncNumGapsText;
    std::uint8_t PrmNumGaps = 0;
    QString PrmNumGapsText;
    // The console image generators warned about empty language positions.
    std::uint8_t LangGapWarned = 0;
    // The setpoint file handed to the plug-in's Init ("" for none).
    QString UstFileName;
    // Counts the parameter tables the builds made; the one the last
    // successful build made. Apart, the table in memory comes from a build
    // that failed after making it.
    std::uint64_t ParamTablesMade = 0;
    std::uint64_t ParamTableOfLastBuild = 0;
    // The last "Собрать все" of this session did not build the project.
    bool LastBuildFailed = false;
    // The lines of the project's ECO file; loaded tells a loaded file from none.
    QStringList EcoList;
    bool EcoListLoaded = false;
    // Non-empty language lines of the project file (0 in a single-language project).
    int CountLangFile = 0;
    // The firmware's work memory, its copy for the watch and dump windows, and
    // the dump buffer. The non-bit variables start bitAreaSize bytes in.
    std::vector<std::uint64_t> workMemBlock;      // 8-byte aligned storage
    std::vector<std::uint64_t> workMemCopyBlock;
    std::size_t workMemSize = 0;
    std::size_t bitAreaSize = 0;
    std::vector<std::uint8_t> DumpBuffer;

    std::uint8_t* WorkMem() { return workMemBlock.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(workMemBlock.data()); }
    std::uint8_t* WorkMemWords() { return WorkMem() ? WorkMem() + bitAreaSize : nullptr; }
    std::uint8_t* WorkMemCopy() {
        return workMemCopyBlock.empty() ? nullptr : reinterpret_cast<std::uint8_t*>(workMemCopyBlock.data());
    }
    std::uint8_t* WorkMemCopyWords() { return WorkMemCopy() ? WorkMemCopy() + bitAreaSize : nullptr; }
};
BuildState& buildState();
// Back to the start-up state (tests). Does not unload a library.
void resetBuildState();
// Frees the work memory, its copy and the dump buffer.
void releaseWorkMemory();

inline constexpr std::size_t DumpBufferSize = 16400;

// Whether a command that touches the project model must be refused now.
bool BuildBusy();
bool ProjectBuilt();

// The parameter table in memory is out of date: the last "Собрать все" of
// this session failed, so the table (the last successful build's, or one
// whose files were never written) need not match the netlist the next build
// reads. Nothing is written to an ECO file from it, and it is not edited,
// until a build succeeds.
bool ParamTableStale();
// Why an ECO file is not written from such a table, and the way on.
QString staleTableEcoRefusal();

}  // namespace movra
