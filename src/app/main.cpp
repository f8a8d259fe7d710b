// Start-up: the application object, the Qt dialogs and the main window with
// the windows it creates, then the message loop until the main window closes.
#include <QApplication>

#include "pipeline/ui/build_commands_ui.h"
#include "compiler/ui/event_window.h"
#include "compiler/ui/project_windows.h"
#include "compiler/ui/func_order_window.h"
#include "core/ui/gui_sink.h"
#include "app/main_commands_ui.h"
#include "app/startup_hooks.h"
#include "core/ui/main_window.h"
#include "core/ui/qt_dialogs.h"
#include "gen/ui/gen_commands_ui.h"
#include "link/ui/link_commands_ui.h"
#include "link/drive_file_threads.h"
#include "link/ui/drive_file_commands_ui.h"
#include "online/ui/calendar_commands_ui.h"
#include "online/ui/graph_commands_ui.h"
#include "online/ui/runner_debug_commands_ui.h"
#include "online/ui/setpoint_commands_ui.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("movra"));
    app.setApplicationVersion(QStringLiteral(MOVRA_VERSION));
    movra::installRussianQtTranslations();

    movra::QtDialogs dialogs;
    movra::setDialogs(&dialogs);
    dialogs.registerModal(QStringLiteral("FuncOrder"),
                          [](QWidget* parent, QVariant& data) { return movra::runFuncOrderDialog(data, parent); });
    movra::installLinkServices();
    int rc = 0;
    {
        movra::MainWindow w;
        movra::connectBuildCommands(w);
        movra::connectEventWindowCommand(w);
        movra::connectProjectWindowCommands(w, movra::StartWriteFunctional);
        movra::connectGenCommands(w);
        movra::connectOnlineDebugCommands(w);
        movra::connectOnlineGraphCommands(w);
        movra::connectLinkCommands(w);
        movra::connectDriveFileCommands(w);
        movra::connectCalendarCommands(w);
        movra::connectOnlineSetpointCommands(w);
        movra::connectMainWindowCommands(w);
        dialogs.setMainWindow(&w);
        movra::GuiSink sink(&w);
        movra::setMainSink(&sink);
        movra::checkStartupHooks();
        w.show();
        rc = app.exec();
        movra::setMainSink(nullptr);
    }
    movra::setDialogs(nullptr);
    return rc;
}
