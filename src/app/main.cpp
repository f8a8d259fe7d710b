// Start-up: the application object, the Qt dialogs and the main window with
// the windows it creates, then the message loop until the main window closes.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "pipeline/ui/build_commands_ui.h"
#include "compiler/ui/event_window.h"
#include "compiler/ui/project_windows.h"
#include "compiler/ui/func_order_window.h"
#include "core/ui/gui_sink.h"
#include "app/main_commands_ui.h"
#include "core/main_state.h"
#include "core/ui/main_window.h"
#include "core/ui/qt_dialogs.h"
#include "core/ui/stop_signals.h"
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

    // A stop signal (logout, Ctrl+C, a closed terminal) closes the main window
    // as the user would, so the orderly stop writes the settings. While a build
    // runs or a modal dialog waits for the user, the close is tried again later
    // rather than refused; a signal that comes before the window exists is
    // kept until it is shown.
    QPointer<movra::MainWindow> mainWindow;
    bool stopPending = false;
    std::function<void()> requestStop = [&] {
        if (!mainWindow) {
            stopPending = true;
            return;
        }
        if (!mainWindow->isVisible()) return;
        if (movra::mainState().BuildBusy || QApplication::activeModalWidget()) {
            QTimer::singleShot(200, mainWindow.data(), requestStop);
            return;
        }
        mainWindow->close();
    };
    movra::installStopSignalHandlers(&app, [&] { requestStop(); });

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
        w.show();
        mainWindow = &w;
        if (stopPending) QTimer::singleShot(0, &w, requestStop);
        rc = app.exec();
        movra::setMainSink(nullptr);
    }
    movra::setDialogs(nullptr);
    return rc;
}
