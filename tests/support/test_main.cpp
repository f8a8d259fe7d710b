// Test entry: a Qt application object (offscreen for widget tests), pinned
// workstation settings and a MOVRA_HOME of its own, then GoogleTest.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef MOVRA_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include "platform/workstation.h"

int main(int argc, char** argv) {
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
