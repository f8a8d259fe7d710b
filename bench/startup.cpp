// Start-up against a trivial Qt main window (bench/startup/trivial_window.cpp):
// each is started in turn, alternating, with the probe plug-in that reports
// the first paint of its main window (wall time from the start of the process
// and processor time) and its resident memory after a second of idling.
// Medians of the runs (MOVRA_STARTUP_RUNS, default 7) and their ratios. The
// program starts with an empty MOVRA_HOME (no project) on the platform of the
// environment (offscreen when none is named; a real display shows the real
// cost: QT_QPA_PLATFORM=xcb DISPLAY=...). MOVRA_STARTUP_PROGRAM names another
// build of the program to time instead.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

struct Sample {
    double shownMs = 0, shownCpuMs = 0, idleKb = 0;
};

bool start(const QString& program, Sample& out) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MOVRA_HOME"), home.path());
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(MOVRA_PROBE_PATH));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("movrastartupprobe"));
    QProcess p;
    p.setWorkingDirectory(home.path());
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    env.insert(QStringLiteral("MOVRA_PROBE_T0"), QString::number(double(ts.tv_sec) * 1e9 + double(ts.tv_nsec), 'f', 0));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QString line = QString::fromLocal8Bit(p.readAllStandardOutput());
    auto value = [&](const char* key) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(key) + QStringLiteral("=([0-9.]+)")).match(line);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    out = {value("shown_ms"), value("shown_cpu_ms"), value("idle_rss_kb")};
    return out.shownMs >= 0 && out.idleKb > 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartupAgainstTrivialWindow(benchmark::State& state) {
    const QString program = qEnvironmentVariableIsSet("MOVRA_STARTUP_PROGRAM")
                                ? qEnvironmentVariable("MOVRA_STARTUP_PROGRAM")
                                : QStringLiteral(MOVRA_PROGRAM);
    const int runs = qEnvironmentVariableIsSet("MOVRA_STARTUP_RUNS") ? qEnvironmentVariableIntValue("MOVRA_STARTUP_RUNS") : 7;
    std::vector<double> ms[2], cpu[2], kb[2];
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i)
            for (int k = 0; k < 2; ++k) {
                // trivial, program, program, trivial, ...
                const int side = (i % 2) ^ k;
                Sample s;
                if (!start(side ? program : QStringLiteral(MOVRA_TRIVIAL_WINDOW), s)) {
                    state.SkipWithError("a start did not report its window");
                    return;
                }
                ms[side].push_back(s.shownMs);
                cpu[side].push_back(s.shownCpuMs);
                kb[side].push_back(s.idleKb);
            }
    }
    state.counters["trivial_shown_ms"] = median(ms[0]);
    state.counters["movra_shown_ms"] = median(ms[1]);
    state.counters["shown_ratio"] = median(ms[1]) / median(ms[0]);
    state.counters["trivial_cpu_ms"] = median(cpu[0]);
    state.counters["movra_cpu_ms"] = median(cpu[1]);
    state.counters["cpu_ratio"] = median(cpu[1]) / median(cpu[0]);
    state.counters["trivial_idle_MB"] = median(kb[0]) / 1024;
    state.counters["movra_idle_MB"] = median(kb[1]) / 1024;
    state.counters["idle_ratio"] = median(kb[1]) / median(kb[0]);
}
BENCHMARK(BM_StartupAgainstTrivialWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
