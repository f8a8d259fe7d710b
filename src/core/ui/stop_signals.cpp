#include "core/ui/stop_signals.h"

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace movra {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end for the handler; -1 while no handler is installed.
volatile std::sig_atomic_t g_writeFd = -1;

extern "C" void onStopSignal(int) {
    const int saved = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a pending stop: nothing is lost.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void restoreDefaults() {
    for (int sig : kSignals) std::signal(sig, SIG_DFL);
}

}  // namespace

bool installStopSignalHandlers(QObject* owner, std::function<void()> requestStop) {
    if (!owner || g_writeFd >= 0) return false;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    for (int fd : fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    g_writeFd = fds[0];
    const int readFd = fds[1];

    auto* notifier = new QSocketNotifier(readFd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [readFd, requestStop = std::move(requestStop)] {
        char buf[16];
        bool any = false;
        while (::read(readFd, buf, sizeof buf) > 0) any = true;
        if (any && requestStop) requestStop();
    });
    QObject::connect(notifier, &QObject::destroyed, [writeFd = fds[0], readFd] {
        restoreDefaults();
        g_writeFd = -1;
        ::close(writeFd);
        ::close(readFd);
    });

    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
        if (::sigaction(sig, &sa, nullptr) != 0) {
            delete notifier;  // restores the defaults and closes the pipe
            return false;
        }
    }
    return true;
}


void SignalStop::setWindow(QWidget* window) {
    window_ = window;
    if (window_ && pending_) {
        pending_ = false;
        retry(0);
    }
}

void SignalStop::retry(int ms) {
    // The timer belongs to this object: one still pending when the stop is
    // destroyed is dropped with it, and one whose window went does nothing.
    if (window_) QTimer::singleShot(ms, &timers_, [this] {
        if (window_) attempt();
    });
}

void SignalStop::request() {
    setStopRequestedBySignal(true);
    // A further signal starts the count again: the program never stops
    // answering them.
    attempts_ = 0;
    gaveUp_ = false;
    editsKept_ = false;
    attempt();
}

void SignalStop::keepEditsOnce() {
    if (editsKept_ || !keepEdits_) return;
    editsKept_ = true;
    keepEdits_();
}

void SignalStop::attempt() {
    if (!window_) {
        pending_ = true;
        // A box shown while the program starts (another copy holds the
        // project, the last project cannot be read) is answered too, and
        // each one after it, until the main window is there to be closed.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        }
        QTimer::singleShot(50, &timers_, [this] {
            if (!window_ && pending_) attempt();
        });
        return;
    }
    if (!window_->isVisible() || gaveUp_) return;
    // A box is answered first, whether it was open before the signal or the
    // close opened it: its event loop returns, then the stop goes on.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        else modal->close();
        retry(50);
        return;
    }
    if (closing_) {
        retry(50);
        return;
    }
    if (busy_ && busy_()) {
        retry(200);
        return;
    }
    if (++attempts_ > kCloseAttempts) {
        // Something refuses the close every time: the program ends without it
        // rather than stop answering the signal.
        gaveUp_ = true;
        keepEditsOnce();
        qWarning("movra: the main window refused to close %d times after a stop signal; ending without it",
                 kCloseAttempts);
        if (giveUp_) giveUp_();
        else QCoreApplication::exit(1);
        return;
    }
    closing_ = true;
    // Keeps looking while the close runs: a box it opens is answered, and a
    // close that was cancelled is tried again once this one returned.
    retry(50);
    const QPointer<QWidget> window = window_;
    const bool closed = window_->close();
    closing_ = false;
    // Refused: the edits of every window go to their recovery files now,
    // before the next try (a kill may follow the stop at any moment).
    if (!closed && window && window->isVisible()) keepEditsOnce();
}

}  // namespace movra
