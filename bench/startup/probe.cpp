// A Qt generic plug-in that reports when a program's main window first
// appears, and what the program holds once idle after it, then ends the
// program. Loaded into any Qt program without changing it:
//   QT_PLUGIN_PATH=<folder above generic/> QT_QPA_GENERIC_PLUGINS=movrastartupprobe PROGRAM
// It prints one line on standard output:
//   shown_ms=<wall time from MOVRA_PROBE_T0 (CLOCK_MONOTONIC, ns) to the
//            first paint of a main window>
//   shown_cpu_ms=<processor time of the process at that paint>
//   idle_rss_kb=<resident memory after IDLE_MS of idling>
// (MOVRA_PROBE_IDLE_MS, default 1000).
#include <QApplication>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

double monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string k;
    while (in >> k) {
        if (k == "VmRSS:") {
            long v = 0;
            in >> v;
            return v;
        }
        std::getline(in, k);
    }
    return -1;
}

class Probe : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (done_ || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() || !qobject_cast<QMainWindow*>(w)) return false;
        done_ = true;
        // After this paint has reached the window.
        QTimer::singleShot(0, this, [this] {
            shownCpuMs_ = processCpuMs();
            shownMs_ = (monotonicNs() - qEnvironmentVariable("MOVRA_PROBE_T0").toDouble()) * 1e-6;
            const int idle = qEnvironmentVariableIsSet("MOVRA_PROBE_IDLE_MS")
                                 ? qEnvironmentVariableIntValue("MOVRA_PROBE_IDLE_MS")
                                 : 1000;
            QTimer::singleShot(idle, this, [this] {
                std::printf("shown_ms=%.1f shown_cpu_ms=%.1f idle_rss_kb=%ld\n", shownMs_, shownCpuMs_, residentKb());
                std::fflush(stdout);
                _exit(0);
            });
        });
        return false;
    }

private:
    bool done_ = false;
    double shownMs_ = 0, shownCpuMs_ = 0;
};

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")
public:
    QObject* create(const QString&, const QString&) override {
        auto* p = new Probe;
        QCoreApplication::instance()->installEventFilter(p);
        return p;
    }
};

}  // namespace

#include "probe.moc"
