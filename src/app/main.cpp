// Start-up: the application object, then the main window.
#include <QApplication>

#include "core/ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("movra"));
    app.setApplicationVersion(QStringLiteral(MOVRA_VERSION));
    movra::MainWindow w;
    w.show();
    return app.exec();
}
