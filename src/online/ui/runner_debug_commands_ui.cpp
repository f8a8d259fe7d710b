#include "online/ui/runner_debug_commands_ui.h"

#include <QAction>
#include <QMdiSubWindow>

#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "online/runner_function_table.h"
#include "online/ui/runner_window.h"

namespace movra {

void connectOnlineDebugCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TForm9"), [](QWidget* parent) { return new RunnerWindow(parent); });
    w->setCommand(QStringLiteral("btnFuncClick"), [w] { w->openChild(QStringLiteral("TForm9")); });

    ShellServices& sv = shellServices();
    sv.FunctionRunnerRegistered = [] { return functionRunnerRegistered(); };
    sv.StopFunctionRunner = [] { StopThreadCycleFun(); };
    // The orderly stop and the build stop the runner (and the readers of this
    // subsystem) besides what was installed before.
    sv.StopReaderThreads = [previous = sv.StopReaderThreads] {
        StopThreadCycleFun();
        if (previous) previous();
    };
}

}  // namespace movra
