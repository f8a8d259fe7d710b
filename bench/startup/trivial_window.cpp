// The yardstick of start-up: a Qt main window with a menu, a tool bar and a
// status bar, shown maximised, and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    w.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Open"));
    w.statusBar()->showMessage(QStringLiteral("Ready"));
    w.setWindowState(Qt::WindowMaximized);
    w.show();
    return app.exec();
}
