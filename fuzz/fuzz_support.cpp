#include "fuzz_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/workstation.h"

namespace movra::fuzz {
namespace {

struct Process {
    int argc = 1;
    char name[16] = "movra_fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QTemporaryDir home;
    QTemporaryDir scratch;
    ScriptedDialogs dialogs;
    NullSink sink;
    Process() {
        qputenv("MOVRA_HOME", home.path().toLocal8Bit());
        setWorkstation(Workstation::pinned());
        setDialogs(&dialogs);
        setMainSink(&sink);
    }
};

Process& process() {
    static Process* p = new Process;  // never destroyed: harnesses exit without tearing down
    return *p;
}

}  // namespace

void init() { process(); }

void clearRecords() { process().dialogs.clear(); }

QStringList messages() { return process().dialogs.texts(); }

QString scratchDir() { return process().scratch.path(); }

QString writeScratch(const QString& name, const QByteArray& bytes) {
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("scratch write");
    return path;
}

void fail(const char* what) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

}  // namespace movra::fuzz
