#pragma once
// The application the window benchmarks make their widgets in: offscreen
// unless the environment names another platform, made once per run.
#include <QApplication>

namespace movra::bench {

inline QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication a(argc, argv);
    return a;
}

}  // namespace movra::bench
