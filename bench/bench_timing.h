#pragma once
// What the file benchmarks share: the plain line-by-line read they compare
// against, and the processor time they measure in.
#include <QString>

#include <ctime>
#include <fstream>
#include <string>

namespace movra::bench {

// Every line of the file, nothing more.
inline std::size_t plainRead(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line;
    std::size_t total = 0;
    while (std::getline(in, line)) total += line.size();
    return total;
}

// Seconds of this thread's processor time: steadier than the wall clock on a
// busy machine.
inline double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace movra::bench
