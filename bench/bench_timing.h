#pragma once
// What the file benchmarks share: the plain line-by-line read they compare
// against, the processor time they measure in and the memory figures of the
// process.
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

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 when absent.
inline long procStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string k;
    while (in >> k) {
        if (k == key) {
            long v = 0;
            in >> v;
            return v;
        }
        std::getline(in, k);
    }
    return -1;
}

}  // namespace movra::bench
