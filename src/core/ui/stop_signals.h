#pragma once
// SIGTERM (a session manager at logout), SIGINT and SIGHUP end the program
// through the same orderly stop as closing the main window, so movra.ini and
// the project's settings are written. A signal handler may do next to nothing:
// it writes one byte into a pipe, and the event loop reads it and asks for the
// stop on the main thread.
#include <QPointer>
#include <QWidget>

#include <functional>

#include "core/recovery_file.h"

class QObject;

namespace movra {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP once; each signal then
// calls requestStop on the main thread (owner's thread), at most once per
// signal delivered. The handlers live until owner is destroyed; after that
// the signals have their default effect again. False when the pipe or the
// handlers could not be set up (the program then runs without them).
bool installStopSignalHandlers(QObject* owner, std::function<void()> requestStop);

// stopRequestedBySignal() (core/recovery_file.h) tells a close that a stop
// signal came and nobody will answer its question.

// The stop one signal asks for: the main window is closed as the user would
// close it, so the orderly stop writes the settings. A box open at the signal,
// or one the close itself opens (a question, a file that could not be read
// after the link-wait window went), is answered as Esc answers it, for as
// long as the stop goes on; while a build or a drive operation runs the close
// waits for it; a close a dismissed question cancelled is tried again. A close
// cancelled every time ends the program without it (giveUp). Every signal
// starts the stop afresh.
// A request made before the window exists is kept until it is set.
class SignalStop {
public:
    // `busy`: a build or a drive operation runs (the close is tried again later).
    explicit SignalStop(std::function<bool()> busy = {}) : busy_(std::move(busy)) {}
    void setWindow(QWidget* window);
    // One signal delivered.
    void request();
    // What ends the program when every close was cancelled; by default the
    // event loop is left with exit code 1.
    void setGiveUp(std::function<void()> giveUp) { giveUp_ = std::move(giveUp); }
    // What keeps every window's edits in recovery files without closing the
    // program: run once a signal when a close was refused (and before giving
    // up), so a window that refuses never takes the others' edits with it.
    void setKeepEdits(std::function<void()> keep) { keepEdits_ = std::move(keep); }
    // How often a cancelled close is tried again before the stop gives up.
    static constexpr int kCloseAttempts = 50;

private:
    void attempt();
    void retry(int ms);
    QPointer<QWidget> window_;
    std::function<bool()> busy_;
    std::function<void()> giveUp_;
    std::function<void()> keepEdits_;
    bool editsKept_ = false;
    void keepEditsOnce();
    bool pending_ = false;
    bool closing_ = false;
    bool gaveUp_ = false;
    int attempts_ = 0;
    // The context of every timer the stop starts, so none outlives it.
    QObject timers_;
};

}  // namespace movra
