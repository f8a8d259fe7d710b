#include "core/commands.h"
#include "pipeline/ui/build_commands_ui.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

#include "pipeline/build_command.h"
#include "compiler/func_order.h"
#include "compiler/plugin_loader.h"
#include "core/main_state.h"
#include "core/project_model.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "gen/eco_file.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

constexpr LogColor kBuiltColor = 0xFF008000;  // dark green

QAction* debugMenuAction(MainWindow& w) {
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral(u"Отладка")) return a;
    return nullptr;
}

}  // namespace

void connectBuildCommands(MainWindow& window) {
    MainWindow* w = &window;
    installBuildServices();
    // A project from elsewhere must not load a library from anywhere unasked.
    pluginLoadGuard().policy = PluginLoadPolicy::ConfirmOutside;
    w->setCommand(cmd::BuildAll, [w] {
        N29Click();
        // A build that ends well says so, in the log and the status bar, as
        // movra-build does; a failure has already told its own messages.
        if (!mainState().ProjectBuilt) return;
        const QString done = QStringLiteral(u"Проект собран");
        mainSink().addLogLine(done, kBuiltColor);
        if (QLabel* panel = w->statusPanel(3)) panel->setText(done);
    });
    w->setCommand(cmd::Assemble, [] { N37Click(); });
    w->setCommand(cmd::ResortFunctions, [] { N38Click(); });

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
    // A plug-in whose Init failed without a text: the log pane goes, and a
    // 16-bit project's library asks the program to end (after the build has
    // returned, so the close runs its orderly stop).
    PluginState& plugin = pluginState();
    plugin.hideLogPanel = h.hideLogPanel;
    plugin.requestMainClose = [w = QPointer<MainWindow>(w)] {
        QTimer::singleShot(0, w, [w] {
            if (w) w->close();
        });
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
            for (const QString& b : {cmd::BridgeOff, cmd::BridgeOn})
                if (QAction* a = w->command(b)) a->setVisible(visible);
            return;
        }
        if (QAction* a = w->command(command)) a->setVisible(visible);
    };
}

}  // namespace movra
