#pragma once
// The state the main window owns for the whole run and that other units read:
// the "Intensive" polling settings, the exchange group of the tool bar, the
// status text, the build flags and the three link locks.
#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace movra {

struct MainState {
    // 1 from the first step of the orderly stop on; the functions window then
    // closes without stopping its runner first.
    std::atomic<int> AppClosing{0};
    // Set while a build runs; closing the main window is then refused silently.
    std::atomic<int> BuildBusy{0};
    // Drive operations the main thread is waiting for (the wait handles
    // events meanwhile): the main window is not closed under one, which would
    // free the window that waits.
    std::atomic<int> DriveWaitBusy{0};
    // Set at the end of a successful build.
    std::atomic<int> ProjectBuilt{0};

    // "Intensive" polling of the setpoint and watch windows.
    std::atomic<int> IntensivePeriod{2500};
    std::atomic<int> IntensiveMode{0};

    // Exchange group "Обмен" of the tool bar.
    std::atomic<int> ExchangeLogOn{0};
    std::atomic<int> ExchangeControl{0};
    std::atomic<int> ExchBoxesMuted{0};
    // Requests, answers, errors of the serial link, then of the TCP links.
    std::array<std::atomic<unsigned>, 6> ExchCounters{};
    QString ExchLogFile;  // main thread only

    // "yyyy" + date separator + "MM" + date separator + "dd"; names exchange logs.
    QString LogDateFormat;
    QString SavedKeyboardLayout;
    int WinsockReady = 0;
    // Office export option "Сетка".
    std::atomic<int> WordGridOption{0};

    // The text status-bar panel 3 shows on WM_StatusText; written by worker threads.
    void setStatusText(const QString& text);
    QString statusText() const;

    // "Запросов=..., Ответов =...;Ошибок=..." of status-bar panel 5, from the
    // serial triple (link type 0) or the TCP triple.
    QString exchangeStatText(int linkType) const;
    static QString exchangeStatText(unsigned requests, unsigned answers, unsigned errors);
    void zeroExchCounters();

private:
    mutable std::mutex statusMutex_;
    QString statusText_;
};

// Kept across projects on purpose: the main window and its tool bar live for
// the whole run (ProjectBuilt is reset with the build state).
MainState& mainState();
// Back to the start-up state (tests).
void resetMainState();

// The multiple-reader/exclusive-writer locks of the drive link. They are made
// before any thread can exist and live as long as the process, so that no
// link or worker thread that is still finishing can touch a freed lock.
struct ShellLocks {
    std::recursive_mutex PoolLock;  // the request pool; re-entered as writer
    std::shared_mutex SocketLock;
    std::shared_mutex ExchJournalLock;
};
ShellLocks& shellLocks();

// The main window's "Нет  *.mem": while set no console image is built.
struct ConsoleImageSettings {
    bool NoMemFiles = false;
};
// Kept across projects on purpose: a choice of the main window for the run.
ConsoleImageSettings& consoleImageSettings();

}  // namespace movra
