#pragma once
// The application the window benchmarks make their widgets in: offscreen
// unless the environment names another platform, made once per run and
// destroyed by the common main after the benchmarks (bench_teardown.h).
#include <QApplication>

#include "bench_teardown.h"

namespace movra::bench {

inline QApplication& benchApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return untilEnd<QApplication>(argc, argv);
}

}  // namespace movra::bench
