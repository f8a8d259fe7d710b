// Start-up: the application object, the Qt dialogs and the main window with
// the windows it creates, then the message loop until the main window closes.
#include <QApplication>

#include <cstdio>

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
    // "-h" and "--version" are answered on the terminal, with no display needed.
    {
        QStringList args;
        for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        const QString answer = movra::commandLineAnswer(args, QStringLiteral(MOVRA_VERSION));
        if (!answer.isEmpty()) {
            std::fputs(answer.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("movra"));
    app.setApplicationVersion(QStringLiteral(MOVRA_VERSION));
    movra::installRussianQtTranslations();

    // A stop signal (logout, Ctrl+C, a closed terminal) closes the main window
    // as the user would, so the orderly stop writes the settings, whatever box is open.
    // A build, or a drive operation the main thread waits for, is let end first.
    movra::SignalStop stop(
        [] { return movra::mainState().BuildBusy != 0 || movra::mainState().DriveWaitBusy != 0; });
    movra::installStopSignalHandlers(&app, [&stop] { stop.request(); });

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
        stop.setKeepEdits([&w] { w.keepEditsAtStop(); });
        stop.setWindow(&w);
        rc = app.exec();
        movra::setMainSink(nullptr);
    }
    movra::setDialogs(nullptr);
    return rc;
}
