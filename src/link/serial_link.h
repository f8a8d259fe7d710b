#pragma once
// The serial link: one thread owns the serial port while the link is switched
// on. It opens the configured port at the configured speed, identifies the
// drive with a broadcast identification request (once a second until the drive
// answers), and then serves the request pool one request at a time. It keeps
// the serial exchange counters and writes the exchange log.
//
// Also the small thread class the drive operations (setpoint reader and
// writer) are built on: cooperative termination, and a wait that keeps the
// main thread's messages flowing while it waits.
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/hook_list.h"

namespace movra {

// ---------------------------------------------------------------------------
// A worker thread of the drive link.
class DriveThread {
public:
    DriveThread() = default;
    virtual ~DriveThread();
    DriveThread(const DriveThread&) = delete;
    DriveThread& operator=(const DriveThread&) = delete;

    void Start();
    // Asks the thread to stop; every loop and pause of it looks at the request.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    const std::atomic<bool>& terminateFlag() const { return terminated_; }
    bool Finished() const { return core_->finished; }
    // Terminate and WaitFor, unless it already ended: what every subclass's
    // destructor does before its own members go.
    void TerminateAndWait() {
        if (!Finished()) {
            Terminate();
            WaitFor();
        }
    }
    // Waits until the thread has ended and joins it. On the main thread of a
    // running application it keeps processing events while it waits, so the
    // messages the thread sends to the main window are handled. With
    // `userInput` false, clicks and keys wait until it is over: a window
    // waiting for its own request is not re-entered by them.
    //
    // The events handled meanwhile may stop and free this same thread (a
    // link-down message arriving while the link is being switched): the
    // state the wait looks at is shared with the wait, so a wait whose thread
    // was freed under it ends cleanly instead of touching freed memory.
    void WaitFor(bool userInput = true);
    // Called by the thread itself as its very last step (it queues the end
    // handler to the main thread); set before Start.
    std::function<void()> AfterEnd;

protected:
    virtual void Execute() = 0;
    // Sleeps on the injectable clock in slices of at most 50 ms; false when
    // told to terminate meanwhile.
    bool Pause(int ms);

private:
    // What a waiter needs, kept alive by every wait in progress.
    struct Core {
        std::thread thread;
        std::atomic<bool> finished{false};
        std::mutex doneMutex;
        std::condition_variable doneCv;
        std::mutex joinMutex;  // one join, whoever comes first
        void join();
    };
    void run();
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::atomic<bool> terminated_{false};
};

// Stops the thread a slot holds, waits for it and frees it. The slot is
// emptied before the wait: a stop asked again from an event handled during
// the wait finds nothing to stop, and nothing frees the thread under the
// wait. False when the slot was empty. Every stop of a registered drive
// thread goes through here.
template <class T>
bool stopAndRelease(std::unique_ptr<T>& slot) {
    std::unique_ptr<T> thread = std::move(slot);
    if (!thread) return false;
    thread->Terminate();
    thread->WaitFor();
    return true;
}

// Queues `f` to the main thread's event loop when there is an application
// object; otherwise nothing happens (the owner reaps the thread when it waits).
void postToMainThread(std::function<void()> f);
// The blocking form (SendMessage): queues `f` the same way and waits until the
// main thread ran it. On the main thread, or without an application object,
// `f` runs at once. With `giveUp`, the wait ends when the flag is set, and `f`
// then never runs; false when `f` did not run.
bool callOnMainThread(std::function<void()> f, const std::atomic<bool>* giveUp = nullptr);
// A window message sent to the main window through that path, and its answer
// (0 when it was given up).
std::intptr_t sendToMainWindow(int msg, std::intptr_t wParam, std::intptr_t lParam,
                               const std::atomic<bool>* giveUp = nullptr);
// A window message whose answer nobody needs, handled on the main thread as
// a sent one is, without the caller waiting for it (a requester's note of the
// exchange mode must not hold the request up, nor wait for a main thread that
// waits for the requester).
void notifyMainWindow(int msg, std::intptr_t wParam, std::intptr_t lParam);
// A log-pane line from any thread, through the same path.
void addLogLineFromAnyThread(const QString& line, std::uint32_t color);
// A message box asked from any thread: shown on the main thread while the
// caller waits for the answer (a dialog is a widget, and widgets live on the
// GUI thread only). With `giveUp` set meanwhile the box is never shown and the
// answer is 0.
int messageBoxFromAnyThread(const QString& text, const QString& caption, int flags,
                            const std::atomic<bool>* giveUp = nullptr);

// ---------------------------------------------------------------------------
// Port time-outs of the serial link, derived from the speed: the pause allowed
// between two bytes of an answer once it started, and the whole answer's time
// (multiplier per byte asked for, plus a constant).
struct SerialPortTimeouts {
    int intervalMs = 0;
    int multiplierMs = 0;
    int constantMs = 1000;
};
// Round(100000 / baud) + 40 ms between bytes; 2 x Round(10000 / baud) ms per byte.
SerialPortTimeouts serialPortTimeouts(int baudRate, int constantMs = 1000);

// The device of a port name: the name itself when it holds "/", else "/dev/" + name.
QString serialDevicePath(const QString& portName);

// Pauses and time-outs of the link; tests shorten them.
struct SerialLinkTiming {
    int readConstantMs = 1000;  // the constant part of every read time-out
    int probePauseMs = 100;     // after the identification probe
    // Between two probes, in slices of 50 ms; also the period with which a
    // failed or missing port is opened again.
    int searchPauseMs = 1000;
    int idlePauseMs = 10;       // when no request is pending
    int controlPauseMs = 7;     // after a write with the control switch on
    int rereadPauseMs = 10;     // before reading the rest of a short answer
    int rereadControlPauseMs = 25;
};

class TTreadCommunication;

struct SerialLinkState {
    // Link settings (the link settings window sets them; main thread).
    QString ComPortName = QStringLiteral("COM1");
    QString BaudText = QStringLiteral("115200");
    // Speed as a number, set by the link thread from the speed text before each opening.
    std::atomic<int> BaudRate{115200};
    // Stop bits: 0 one, 1 one and a half, 2 two.
    std::atomic<int> StopBits{2};
    SerialLinkTiming timing;

    // The running link thread, or none (main thread).
    std::unique_ptr<TTreadCommunication> TreadCommunication;

    // Status-bar panels of the main window (2 link state, 3 device); called on
    // the main thread; may be empty.
    std::function<void(int panel, const QString& text)> StatusPanel;
    // The protocol pane: the three lines of one exchange-log entry; called on the
    // logging thread (the link thread), so a window queues them; may be empty.
    std::function<void(const QStringList& lines)> ExchangeMemo;
    // The exchange log file; empty: "Prot_ErrRs" + the process id + ".csv" in the workstation folder.
    QString logFileOverride;

    // Counts the starts of the link, so that a status text the link thread
    // queued never lands after its link was switched off (or on again).
    std::atomic<unsigned> generation{0};
    // Requests in a row that got no usable answer (link thread; read anywhere).
    std::atomic<int> Unanswered{0};
};
// Every hook of SerialLinkState by name, for the start-up check.
HookList hookList(const SerialLinkState& s);

// Kept across projects on purpose: the serial connection and its settings.
SerialLinkState& serialLink();
// Stops a running link thread and brings the settings back to their defaults.
void resetSerialLink();

// The serial link thread.
class TTreadCommunication : public DriveThread {
public:
    // Takes the port name and the speed text from the link settings.
    TTreadCommunication();
    ~TTreadCommunication() override;
    QString portName() const { return portName_; }

protected:
    void Execute() override;

private:
    void search();
    void serveOne();
    // The port failed while the link served it: said in the protocol pane and
    // the status bar, the port is closed and the link searches again, which
    // reopens it once a second until the drive answers.
    void portFailed();
    // The port reports a hang-up or an error without being read.
    bool portHungUp();
    // Panel 2 while the link is on: the plain state, the unanswered requests
    // in a row, or the port that is not available.
    void showLinkPanel(const QString& text);
    void afterServed(int length, bool badAnswer);
    bool openPort();
    bool configurePort();
    void closePort();
    int readPort(std::uint8_t* buf, int want);
    bool writePort(const std::uint8_t* buf, int len);

    QString portName_;
    QString speedText_;
    SerialLinkTiming timing_;
    SerialPortTimeouts timeouts_;
    int fd_ = -1;
    bool speedRefusalLogged_ = false;  // a refused speed is told once per link
    // errno of the last failure of the port, kPortHangUp for a hang-up, 0 while sound.
    int portError_ = 0;
    // The port is reported as not available; cleared once it works again.
    bool portDownReported_ = false;
    QString shownPanel_;
    unsigned generation_ = 0;
};

// A port that hung up (the device went away) rather than failing with an errno.
constexpr int kPortHangUp = -1;
// The reason a port failed, in words: a hang-up or an errno value.
QString serialPortErrorText(int error);
// The link's own lines about its port: in the protocol pane and the log
// pane, and in the exchange log while it is switched on.
void LogLinkNote(const QString& text);

// Starts the link: creates and registers the thread, shows "Связь с приводом ВКЛ"
// and zeroes the three serial counters.
void StartSerialLink();
// Tells the running link thread to terminate, waits for it and runs its end handler.
void StopSerialLink();
bool serialLinkRunning();
// The link button: nothing unless the link type is serial; stops a running
// link, else starts it.
void SpeedButton3Click();
// After the link settings were saved: a running serial link is started again.
void RestartSerialLink();

// Exchange-log file of this process.
QString exchangeLogFile();
// One exchange-log entry (date;time;kind;text) when the log switch is on; also
// the three lines of the protocol pane. Errors of the file never stop the exchange.
void LogExchange(const QString& kind, const QString& text);

// Appends lines to the exchange-log file (CP1251, CR LF); failures are ignored.
void appendExchangeLog(const QStringList& lines);

// Hexadecimal text of bytes, two digits each, separated by blanks.
QString exchangeHexText(const std::uint8_t* bytes, int count);

// Fills the main window's entries of the shell services that this link and the
// setpoint reader serve: link button, port name, speed, exchange log, the
// reader's registration and its stop.
void installSerialLinkServices();

}  // namespace movra
