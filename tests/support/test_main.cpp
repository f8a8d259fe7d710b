// Test entry: a Qt application object (offscreen for widget tests), pinned
// workstation settings and a MOVRA_HOME of its own, then GoogleTest.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

#ifdef MOVRA_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include "platform/workstation.h"

int main(int argc, char** argv) {
    // "-h" asks for the usage as "--help" does; left as it is, it is no flag
    // this GoogleTest knows, and the whole suite would run.
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-h") == 0) argv[i] = help;
#ifdef MOVRA_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QTemporaryDir home;
    qputenv("MOVRA_HOME", home.path().toLocal8Bit());
    movra::setWorkstation(movra::Workstation::pinned());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
