#pragma once
// movra-drivesim as a child process, started as a user starts it (a plain fork
// and exec, no shell), with its ports read from --port-file and its messages
// kept in a file.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <vector>

#include "link/tcp_link.h"

namespace movra::test {

// Time-outs and pauses of the TCP links short enough for tests: a silent or
// stopped server costs a fraction of a second.
inline void useShortTcpTiming() {
    TcpLinkTiming& t = tcpLink().timing;
    t.connectTimeoutMs = 1000;
    t.startPauseMs = 20;
    t.retryPauseMs = 5;
    t.reconnectAttempts = 3;
    t.reconnectPauseMs = 60;
    t.reconnectStepMs = 10;
    t.rtuPieceGapMs = 100;
    t.probeTimeoutMs = 400;
    t.probeWaitSliceMs = 20;
    t.supervisionPauseMs = 50;
    t.supervisionIdleMs = 20;
    t.probeAgeTcpMs = 3000;
    t.probeAgeRtuMs = 3000;
}

struct ProcessResult {
    int exitCode = -1;  // -1: did not end in time or was killed
    QByteArray out;
    QByteArray err;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { stop(); }

    bool start(const QByteArray& program, const QStringList& args) {
        outPath_ = dir_.filePath(QStringLiteral("out")).toLocal8Bit();
        errPath_ = dir_.filePath(QStringLiteral("err")).toLocal8Bit();
        std::vector<QByteArray> a = {program};
        for (const QString& s : args) a.push_back(s.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int o = ::open(outPath_.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(errPath_.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o >= 0) ::dup2(o, 1);
            if (e >= 0) ::dup2(e, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid_ > 0;
    }
    // Waits up to `ms` for the end; -1 when it did not end.
    int wait(int ms) {
        if (pid_ <= 0) return exit_;
        for (int waited = 0; waited <= ms; waited += 5) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return exit_;
            }
            QThread::msleep(5);
        }
        return -1;
    }
    // SIGTERM, then the exit code within `ms` (SIGKILL and -1 after that).
    int stop(int ms = 3000) {
        if (pid_ <= 0) return exit_;
        ::kill(pid_, SIGTERM);
        const int rc = wait(ms);
        if (rc == -1 && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return rc;
    }
    // Sends a signal while the process runs (SIGSTOP silences a drive, SIGCONT wakes it).
    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    QByteArray out() const { return read(outPath_); }
    QByteArray err() const { return read(errPath_); }
    QString tempPath(const QString& name) const { return dir_.filePath(name); }

private:
    static QByteArray read(const QByteArray& path) {
        QFile f(QString::fromLocal8Bit(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    QByteArray outPath_, errPath_;
    pid_t pid_ = -1;
    int exit_ = -1;
};

// Runs a program to its end (at most `ms`).
inline ProcessResult runProgram(const QByteArray& program, const QStringList& args, int ms = 10000) {
    ChildProcess p;
    ProcessResult r;
    if (!p.start(program, args)) return r;
    r.exitCode = p.wait(ms);
    if (r.exitCode == -1) p.stop(100);
    r.out = p.out();
    r.err = p.err();
    return r;
}

// The simulator serving on free loopback ports.
class Drivesim {
public:
    // `args` after the program; "--port-file" is added.
    bool start(const QByteArray& program, QStringList args) {
        portFile_ = proc_.tempPath(QStringLiteral("ports"));
        args << QStringLiteral("--port-file") << portFile_;
        if (!proc_.start(program, args)) return false;
        for (int i = 0; i < 1000; ++i) {
            QFile f(portFile_);
            if (f.open(QIODevice::ReadOnly)) {
                const QList<QByteArray> lines = f.readAll().split('\n');
                for (const QByteArray& l : lines) {
                    const QList<QByteArray> w = l.split(' ');
                    if (w.size() != 2) continue;
                    if (w[0] == "tcp") tcp_ = w[1].toInt();
                    if (w[0] == "rtu-tcp") rtu_ = w[1].toInt();
                    if (w[0] == "pty") ready_ = true;
                }
                if (tcp_ || rtu_ || ready_) return true;
            }
            if (proc_.wait(0) != -1) return false;  // it ended
            QThread::msleep(5);
        }
        return false;
    }
    int tcpPort() const { return tcp_; }
    int rtuPort() const { return rtu_; }
    ChildProcess& process() { return proc_; }

private:
    ChildProcess proc_;
    QString portFile_;
    int tcp_ = 0, rtu_ = 0;
    bool ready_ = false;
};

// A blocking loopback client with time-outs, for raw frames.
class RawClient {
public:
    ~RawClient() { close(); }
    bool connect(int port, int sendBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        if (sendBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &sendBuffer, sizeof sendBuffer);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    bool send(const std::vector<std::uint8_t>& b) {
        return ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }
    // Sends without waiting; the bytes the kernel took.
    ssize_t sendNow(const std::vector<std::uint8_t>& b) {
        return ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Reads until `n` bytes came or `ms` passed.
    std::vector<std::uint8_t> read(std::size_t n, int ms = 2000) {
        std::vector<std::uint8_t> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            std::uint8_t buf[512];
            const ssize_t r = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (r <= 0) {
                closedByPeer_ = r == 0 || errno == ECONNRESET;
                break;
            }
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }
    bool closedByPeer() const { return closedByPeer_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool closedByPeer_ = false;
};

}  // namespace movra::test
