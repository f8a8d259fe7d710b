/*
 * Helpers used by the test executables: paths to fixtures and to python3, whole-file reads and
 * writes, waiting on a condition while events are processed, and editing one INI value. Also
 * setting a file's immutable flag through Linux ioctls. RunningCopy forks a child that waits until
 * its destructor kills and reaps it. ScopedUi installs its own dialogs and sink while it lives and
 * clears both on destruction.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <stdexcept>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace movra::test {

QString fixturePath(const QString& rel) {
    // MOVRA_SOURCE_DIR_STR is a string literal joined with the suffix at compile time.
    return QStringLiteral(MOVRA_SOURCE_DIR_STR "/tests/fixtures/") + rel;
}

QString python3Path() {
    // Looked up once per process and cached, including an empty result when no python3 is found.
    static const QString path = [] {
        const QString debian = QStringLiteral("/usr/bin/python3");
        return QFileInfo(debian).isExecutable() ? debian : QStandardPaths::findExecutable(QStringLiteral("python3"));
    }();
    return path;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, the same result as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool waitUntil(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // The condition is tested before the deadline, so it gets one last check even after a long
        // event-processing pass.
        if (t.elapsed() > ms) return false;
        // Processing events lets queued signals and timers on this thread make the condition true.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

QByteArray withIniValue(const QByteArray& ini, const QByteArray& key, const QByteArray& value) {
    const QByteArray line = key + "=";
    qsizetype at = 0;
    if (!ini.startsWith(line)) {
        at = ini.indexOf("\n" + line);
        if (at < 0) return {};
        // Steps past the '\n', so the offset points at the key. For "A=1\r\nB=2\r\n" and key B,
        // the match is at 4 and the key starts at 5.
        ++at;
    }
    const qsizetype end = ini.indexOf("\r\n", at);
    QByteArray out = ini;
    // Continuing that example, end is 8, so the 3 bytes "B=2" are replaced by "B=" plus the new
    // value. With no CR LF after the key, the replacement runs to the end of the text.
    out.replace(at, (end < 0 ? ini.size() : end) - at, line + value);
    return out;
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
    f.write(bytes);
}

bool setImmutable(const QString& file, bool on) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // Reads the current flags first, so only the immutable bit changes and the other flags are
    // written back as they were.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

namespace {
qint64 forkWaitingChild() {
    const pid_t pid = ::fork();
    // The child blocks in pause() until a signal arrives. _exit ends it without running the
    // parent's copied exit handlers.
    if (pid == 0) {
        ::pause();
        ::_exit(0);
    }
    return qint64(pid);
}
}  // namespace

RunningCopy::RunningCopy() : pid(forkWaitingChild()) {}

RunningCopy::~RunningCopy() {
    // A failed fork leaves pid at -1, so there is no process to kill.
    if (pid <= 0) return;
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
}

ScopedUi::ScopedUi() {
    // Both setters receive pointers to members, so this object must outlive every use until the
    // destructor clears them.
    setDialogs(&dialogs);
    setMainSink(&sink);
}

ScopedUi::~ScopedUi() {
    setDialogs(nullptr);
    setMainSink(nullptr);
}

}  // namespace movra::test
