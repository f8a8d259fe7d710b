#include "compiler/ui/build_commands_ui.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "compiler/build_command.h"
#include "compiler/func_order.h"
#include "core/project_model.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "gen/eco_file.h"

namespace movra {

namespace {

QAction* debugMenuAction(MainWindow& w) {
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral(u"Отладка")) return a;
    return nullptr;
}

// "Пересортировать функции": the order dialog on the order of the last build;
// when the user changed it, the ECO file carries the new call numbers back
// into the schematic. The function runner walks ListFuncNum on its thread,
// so a run is stopped before the order may change under it.
void resortFunctions() {
    ShellServices& sv = shellServices();
    if (sv.FunctionRunnerRegistered && sv.FunctionRunnerRegistered() && sv.StopFunctionRunner) sv.StopFunctionRunner();
    funcOrder().FuncOrderRecheck = 0;
    buildState().FuncOrderChanged = 0;
    CheckFuncOrder(true);
    if (!buildState().FuncOrderChanged) return;
    if (model().ProjectNastr.YesPoliLang) CreateFileEcoN();
    else CreateFileEco();
}

}  // namespace

void connectBuildCommands(MainWindow& window) {
    MainWindow* w = &window;
    installBuildServices();
    w->setCommand(QStringLiteral("N29Click"), [] { N29Click(); });
    w->setCommand(QStringLiteral("N37Click"), [] { N37Click(); });
    w->setCommand(cmd::ResortFunctions, [] { resortFunctions(); });

    BuildUiHooks& h = buildUiHooks();
    h.stopReaderThreads = [] {
        if (shellServices().StopReaderThreads) shellServices().StopReaderThreads();
    };
    h.saveOpenWindows = [w] { w->SaveOpenWindows(); };
    h.closeAllChildren = [w] { return w->CloseAllChildren(); };
    h.restoreOpenWindows = [w] { w->RestoreOpenWindows(); };
    h.hideLogPanel = [w] {
        if (w->logPanel()) w->logPanel()->hide();
    };
    h.enableCommand = [w](const QString& command, bool on) {
        if (command == cmd::DebugMenu) {
            if (QAction* a = debugMenuAction(*w)) a->menu()->setEnabled(on);
            return;
        }
        // A command nobody runs yet stays disabled.
        if (QAction* a = w->command(command)) a->setEnabled(on && a->property("connected").toBool());
    };
    h.showCommand = [w](const QString& command, bool visible) {
        if (command == cmd::BridgePanel) {
            for (const char* b : {"SpeedButton7Click", "SpeedButton8Click"})
                if (QAction* a = w->command(QString::fromLatin1(b))) a->setVisible(visible);
            return;
        }
        if (QAction* a = w->command(command)) a->setVisible(visible);
    };
}

}  // namespace movra
