#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

// A QString from a UTF-16 literal (u"..."), for the Cyrillic texts of the tests.
inline QString S(const char16_t* s) { return QString::fromUtf16(s); }

}  // namespace movra

namespace movra::test {

// tests/fixtures/<rel>
QString fixturePath(const QString& rel);
// The python3 the tests start: Debian's (/usr/bin/python3, with the modules
// scripts/setup.sh installs) when present, else the first on PATH (which may
// be a version manager's shim costing seconds a start); empty when none.
QString python3Path();
QByteArray readAll(const QString& path);
// Waits, processing events, until `cond` holds; false when `ms` passed first.
// The cap is what a failure costs, never what a pass waits: it is generous,
// since a sanitizer's build on a loaded machine runs many times slower, and a
// test waits on the event it needs, not on a pause that is long enough here.
bool waitUntil(const std::function<bool()>& cond, int ms = 30000);
void writeAll(const QString& path, const QByteArray& bytes);
// Sets or clears a file's immutable flag (no rename over it, no removal);
// false where the file system or the user cannot.
bool setImmutable(const QString& file, bool on);
// INI text (CR LF) with the value of the first line "key=..." replaced; empty
// when no line starts with the key (a mutation test's file from a good one).
QByteArray withIniValue(const QByteArray& ini, const QByteArray& key, const QByteArray& value);

// A second copy of the program under test: a child of the test process (the
// same executable) that waits until it is ended, with the object.
class RunningCopy {
public:
    RunningCopy();
    ~RunningCopy();
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;
    const qint64 pid;
};

// Runs a call that must return at once. A call that hangs (a FIFO opened for
// reading waits for a writer forever) cannot be stopped from inside the
// process, so the watchdog ends the test program, naming the call.
template <typename F>
auto withoutBlocking(const char* what, F&& call) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            std::fprintf(stderr, "blocked: %s\n", what);
            std::_Exit(1);
        }
    });
    struct Finish {
        std::mutex& m;
        std::condition_variable& cv;
        bool& done;
        std::thread& t;
        ~Finish() {
            {
                std::lock_guard lock(m);
                done = true;
            }
            cv.notify_all();
            t.join();
        }
    } finish{m, cv, done, watchdog};
    return call();
}

// Installs a fresh ScriptedDialogs and RecordingSink for the test's lifetime.
class ScopedUi {
public:
    ScopedUi();
    ~ScopedUi();
    ScriptedDialogs dialogs;
    RecordingSink sink;
};

}  // namespace movra::test
