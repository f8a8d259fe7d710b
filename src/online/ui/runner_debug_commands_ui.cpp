#include "core/commands.h"
#include "online/ui/runner_debug_commands_ui.h"

#include <QAction>
#include <QMdiSubWindow>

#include "core/build_state.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/dump_reader.h"
#include "link/link_state.h"
#include "link/scale_readers.h"
#include "online/microprog_start.h"
#include "online/runner_function_table.h"
#include "online/ui/dump_window.h"
#include "online/ui/runner_window.h"
#include "online/ui/scale_progress_window.h"
#include "online/ui/watch_state_window.h"
#include "online/ui/watch_window.h"
#include "online/watch_model.h"

namespace movra {

void connectOnlineDebugCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TForm9"), [](QWidget* parent) { return new RunnerWindow(parent); });
    registerChildWindow(QStringLiteral("TForm10"), [](QWidget* parent) { return new WatchWindow(parent); });
    // A stop that could not write the watch list keeps it in a recovery file
    // recording the list it would replace (the window reads only <project>.wt:
    // a recovery is copied over it by hand).
    registerRecoveryOpener(QStringLiteral("watch"), QStringLiteral("Watch"), false, {},
                           [] { return watchListPath(projectFileState().ProjectPath); });
    registerChildWindow(QStringLiteral("TForm11"), [](QWidget* parent) { return new WatchStateWindow(parent); });
    registerChildWindow(QStringLiteral("TForm16"), [](QWidget* parent) { return new DumpWindow(parent); });
    w->setCommand(cmd::Functions, [w] { w->openChild(QStringLiteral("TForm9")); });
    w->setCommand(cmd::Watch, [w] { w->openChild(QStringLiteral("TForm10")); });
    w->setCommand(cmd::WatchState, [w] { w->openChild(QStringLiteral("TForm11")); });
    // "Данные привода" is shown: without it the dump window could not be reached.
    w->setCommand(cmd::DriveData, [w] { w->openChild(QStringLiteral("TForm16")); });
    if (QAction* a = w->command(cmd::DriveData)) a->setVisible(true);

    // The progress window of the start-and-read sequence lives with the main window.
    auto* progress = new ScaleProgressWindow(w);
    setReadProgressView(progress);
    QObject::connect(progress, &QObject::destroyed, [] { setReadProgressView(nullptr); });

    ShellServices& sv = shellServices();
    sv.FunctionRunnerRegistered = [] { return functionRunnerRegistered(); };
    sv.StopFunctionRunner = [] { StopThreadCycleFun(); };
    sv.DumpReaderKind = [] {
        const std::uint8_t k = dumpReaderKind();
        return k == 0 ? QChar() : QChar(k);
    };
    // The orderly stop and the build stop the runner and this subsystem's
    // readers besides what was installed before.
    sv.StopReaderThreads = [previous = sv.StopReaderThreads] {
        StopThreadCycleFun();
        StopReadDump();
        StopReadVariableParams();
        StopReadBase();
        if (previous) previous();
    };

    // The build creates the watch-state list anew and the reset releases both
    // lists; while the debugging menu is enabled the drive requests run on the
    // plug-in when no link is up.
    BuildUiHooks& h = buildUiHooks();
    h.newWatchStateList = [] {
        watchLists().ListWatchState.clear();
        watchLists().watchStateExists = true;
    };
    h.releaseWatchLists = [] { resetWatchLists(); };
    h.enableCommand = [previous = h.enableCommand](const QString& command, bool on) {
        if (command == cmd::DebugMenu) linkState().DebugEnabled = on;
        if (previous) previous(command, on);
    };
}

}  // namespace movra
