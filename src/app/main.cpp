// Start-up: the application object, the Qt dialogs and the main window with
// the windows it creates, then the message loop until the main window closes.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

#include "app/app_wiring.h"
#include "app/command_line.h"
#include "core/ui/gui_sink.h"
#include "app/startup_hooks.h"
#include "core/main_state.h"
#include "core/ui/main_window.h"
#include "core/ui/qt_dialogs.h"
#include "core/ui/stop_signals.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("movra"));
    app.setApplicationVersion(QStringLiteral(MOVRA_VERSION));
    movra::installRussianQtTranslations();

    // A stop signal (logout, Ctrl+C, a closed terminal) closes the main window
    // as the user would, so the orderly stop writes the settings. While a build
    // runs, or the close itself asks the user something, the close is tried
    // again later rather than refused. A modal window open before the signal
    // is closed first, as Esc closes it: one left open (perhaps behind another
    // window) would otherwise hold the stop back for good. A signal that comes
    // before the window exists is kept until it is shown.
    QPointer<movra::MainWindow> mainWindow;
    bool stopPending = false;
    bool closing = false;
    std::function<void()> requestStop = [&] {
        if (!mainWindow) {
            stopPending = true;
            return;
        }
        if (!mainWindow->isVisible()) return;
        if (movra::mainState().BuildBusy || closing) {
            QTimer::singleShot(200, mainWindow.data(), requestStop);
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
            // Its event loop returns first; the close follows.
            QTimer::singleShot(50, mainWindow.data(), requestStop);
            return;
        }
        closing = true;
        mainWindow->close();
        closing = false;
    };
    movra::installStopSignalHandlers(&app, [&] { requestStop(); });

    movra::QtDialogs dialogs;
    movra::setDialogs(&dialogs);
    movra::installApplicationServices(dialogs);
    // A project named on the command line opens in place of the last one.
    movra::MainWindow::setStartupProject(movra::projectArgument(app.arguments()));
    int rc = 0;
    {
        movra::MainWindow w;
        movra::installApplication(w);
        dialogs.setMainWindow(&w);
        movra::GuiSink sink(&w);
        movra::setMainSink(&sink);
        movra::checkStartupHooks();
        w.show();
        mainWindow = &w;
        if (stopPending) QTimer::singleShot(0, &w, requestStop);
        rc = app.exec();
        movra::setMainSink(nullptr);
    }
    movra::setDialogs(nullptr);
    return rc;
}
