#include "link/serial_link.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <exception>

#include "core/main_state.h"
#include "core/shell_services.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "platform/file_access.h"
#include "platform/dialogs.h"
#include "platform/modbus_crc.h"
#include "link/request_pool.h"
#include "link/serial_speed.h"
#include "link/setpoint_reader.h"
#include "link/link_panel_texts.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/main_sink.h"
#include "platform/sync.h"
#include "platform/workstation.h"
#include "platform/workstation_dir.h"

namespace movra {

// ---------------------------------------------------------------------------
// DriveThread

DriveThread::~DriveThread() {
    if (core_->thread.joinable()) {
        Terminate();
        core_->join();
    }
}

void DriveThread::Core::join() {
    std::lock_guard lk(joinMutex);
    if (thread.joinable()) thread.join();
}

void DriveThread::Start() {
    if (core_->thread.joinable() || core_->finished) return;
    core_->thread = std::thread([this] { run(); });
}

void DriveThread::run() {
    try {
        Execute();
    } catch (...) {
        // A worker never takes the program down; it simply ends.
    }
    // The end handler is taken before the end is told: once it is told, a
    // waiter may free this object.
    std::function<void()> afterEnd = std::move(AfterEnd);
    std::shared_ptr<Core> core = core_;
    {
        std::lock_guard lk(core->doneMutex);
        core->finished = true;
    }
    core->doneCv.notify_all();
    if (afterEnd) afterEnd();
}

void DriveThread::WaitFor(bool userInput) {
    // Held for the whole wait: the events handled below may free this object.
    const std::shared_ptr<Core> core = core_;
    QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    // Told to the main window for as long as the wait lasts.
    struct BusyMark {
        bool on;
        explicit BusyMark(bool mark) : on(mark) {
            if (on) ++mainState().DriveWaitBusy;
        }
        ~BusyMark() {
            if (on) --mainState().DriveWaitBusy;
        }
    } busy(mainThread);
    for (;;) {
        std::unique_lock lk(core->doneMutex);
        if (core->doneCv.wait_for(lk, std::chrono::milliseconds(mainThread ? 5 : 100),
                                  [&core] { return core->finished.load(); }))
            break;
        lk.unlock();
        if (mainThread)
            QCoreApplication::processEvents(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    core->join();
}

bool DriveThread::Pause(int ms) {
    while (ms > 0) {
        if (Terminated()) return false;
        const int step = ms > 50 ? 50 : ms;
        clock().sleepFor(Millis(step));
        ms -= step;
    }
    return !Terminated();
}

namespace {

// The calls waiting for the main thread, in the order they were posted. They
// pass through a queue under a standard mutex rather than inside Qt's event,
// so everything the posting thread did before posting is visibly ordered
// before the call (Qt's queue lock lives in a library that thread checkers do
// not see into). Each post queues one event that runs exactly one call, so the
// calls keep their place among the other events posted meanwhile.
struct MainThreadCalls {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    // The application the queued calls belong to: calls left behind by one
    // that has ended are dropped, as Qt drops its pending events.
    const QCoreApplication* app = nullptr;
};

MainThreadCalls& mainThreadCalls() {
    static MainThreadCalls* calls = new MainThreadCalls;  // outlives every thread
    return *calls;
}

void runOneMainThreadCall() {
    std::function<void()> f;
    {
        MainThreadCalls& q = mainThreadCalls();
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.calls.empty()) return;
        f = std::move(q.calls.front());
        q.calls.pop_front();
    }
    if (f) f();
}

}  // namespace

// Never inlined: the thread checker's suppression of Qt's uninstrumented
// hand-off names this function, which must therefore stay on the stack of
// every caller (callOnMainThread, the notifications, the log lines).
__attribute__((noinline)) void postToMainThread(std::function<void()> f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    std::deque<std::function<void()>> stale;
    {
        MainThreadCalls& q = mainThreadCalls();
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.app != app) {
            stale.swap(q.calls);
            q.app = app;
        }
        q.calls.push_back(std::move(f));
    }
    QMetaObject::invokeMethod(app, &runOneMainThreadCall, Qt::QueuedConnection);
}

bool callOnMainThread(std::function<void()> f, const std::atomic<bool>* giveUp) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return true;
    }
    // The waiter and the call share this; the call runs under its mutex, so a
    // waiter that gives up either finds it done or keeps it from running.
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        bool ran = false;
        bool cancelled = false;
        std::function<void()> f;
    };
    auto call = std::make_shared<Call>();
    call->f = std::move(f);
    postToMainThread([call] {
        std::lock_guard lock(call->mutex);
        if (call->cancelled) return;
        call->f();
        call->ran = true;
        call->done.notify_all();
    });
    std::unique_lock lock(call->mutex);
    while (!call->ran) {
        if (giveUp && giveUp->load()) {
            call->cancelled = true;
            return false;
        }
        call->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

std::intptr_t sendToMainWindow(int msg, std::intptr_t wParam, std::intptr_t lParam, const std::atomic<bool>* giveUp) {
    std::intptr_t result = 0;
    callOnMainThread([&result, msg, wParam, lParam] { result = mainSink().send(msg, wParam, lParam); }, giveUp);
    return result;
}

namespace {
// Runs `f` at once on the main thread (or without an application), else
// hands it to the main thread without waiting.
template <class F>
void runOrPostToMainThread(F&& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) f();
    else postToMainThread(std::function<void()>(std::forward<F>(f)));
}
}  // namespace

void notifyMainWindow(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    runOrPostToMainThread([msg, wParam, lParam] { mainSink().send(msg, wParam, lParam); });
}

void addLogLineFromAnyThread(const QString& line, std::uint32_t color) {
    runOrPostToMainThread([line, color] { mainSink().addLogLine(line, color); });
}

int messageBoxFromAnyThread(const QString& text, const QString& caption, int flags, const std::atomic<bool>* giveUp) {
    int answer = 0;
    callOnMainThread([&answer, text, caption, flags] { answer = dialogs().messageBox(text, caption, flags); }, giveUp);
    return answer;
}

// ---------------------------------------------------------------------------
// Settings and helpers

SerialPortTimeouts serialPortTimeouts(int baudRate, int constantMs) {
    SerialPortTimeouts t;
    if (baudRate <= 0) baudRate = 1;
    t.intervalMs = static_cast<int>(Round(100000.0 / baudRate)) + 40;
    t.multiplierMs = 2 * static_cast<int>(Round(10000.0 / baudRate));
    t.constantMs = constantMs;
    return t;
}

QString serialDevicePath(const QString& portName) {
    if (portName.contains(QLatin1Char('/'))) return portName;
    return QStringLiteral("/dev/") + portName;
}

SerialLinkState& serialLink() {
    static SerialLinkState s;
    return s;
}

void resetSerialLink() {
    SerialLinkState& s = serialLink();
    if (s.TreadCommunication) StopSerialLink();
    s.ComPortName = QStringLiteral("COM1");
    s.BaudText = QStringLiteral("115200");
    s.BaudRate = 115200;
    s.StopBits = 2;
    s.timing = SerialLinkTiming{};
    s.StatusPanel = nullptr;
    s.ExchangeMemo = nullptr;
    s.logFileOverride.clear();
    s.Unanswered = 0;
}

QString exchangeHexText(const std::uint8_t* bytes, int count) {
    QString s;
    s.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        if (i) s += QLatin1Char(' ');
        s += IntToHex(bytes[i], 2);
    }
    return s;
}

QString exchangeLogFile() {
    const SerialLinkState& s = serialLink();
    if (!s.logFileOverride.isEmpty()) return s.logFileOverride;
    return workstationFile(QStringLiteral("Prot_ErrRs") + QString::number(QCoreApplication::applicationPid()) +
                           QStringLiteral(".csv"));
}

void appendExchangeLog(const QStringList& lines) {
    static std::mutex fileMutex;
    std::lock_guard lk(fileMutex);
    // A log that cannot be written is said once (not at every line), with why.
    static QString refusedLog;
    QFile f;
    QString error;
    const QString name = exchangeLogFile();
    if (!openUserFile(name, f, QIODevice::WriteOnly | QIODevice::Append, &error)) {
        if (refusedLog != name) addLogLineFromAnyThread(QStringLiteral(u"Журнал обмена не записывается. ") + error, 0xFFFF0000u);
        refusedLog = name;
        return;
    }
    refusedLog.clear();
    for (const QString& line : lines) f.write(toCp1251(line) + QByteArrayLiteral("\r\n"));
}

namespace {

// One entry: a line of the exchange log file (when `toFile`) and the three
// lines of the protocol pane.
void logEntry(const QString& kind, const QString& text, bool toFile) {
    const QDateTime now = QDateTime::currentDateTime();
    const Workstation& ws = workstation();
    const QString date = now.toString(ws.shortDateFormat);
    const QString time = now.toString(ws.longTimeFormat);
    if (toFile) appendExchangeLog({date + QLatin1Char(';') + time + QLatin1Char(';') + kind + QLatin1Char(';') + text});
    try {
        const auto& memo = serialLink().ExchangeMemo;
        if (memo) memo({kind + QStringLiteral("---->") + date + QLatin1Char(';') + time + QLatin1Char(';'), text, QString()});
    } catch (const std::exception& e) {
        // The protocol pane failed to take the entry; the exchange log, when
        // kept, says why, and the link goes on.
        if (toFile)
            appendExchangeLog({date + QLatin1Char(';') + time + QStringLiteral(u";Протокол;") + QString::fromLocal8Bit(e.what())});
    } catch (...) {
        if (toFile) appendExchangeLog({date + QLatin1Char(';') + time + QStringLiteral(u";Протокол;неизвестная ошибка")});
    }
}

}  // namespace

void LogExchange(const QString& kind, const QString& text) {
    if (mainState().ExchangeLogOn != 1) return;
    logEntry(kind, text, true);
}

void LogLinkNote(const QString& text) {
    logEntry(QString(), text, mainState().ExchangeLogOn == 1);
    // The protocol pane shows lines only while it is open: the log pane keeps them too.
    addLogLineFromAnyThread(text, 0xFFFF0000u);
}

QString serialPortErrorText(int error) {
    switch (error) {
        case kPortHangUp: return QStringLiteral(u"устройство отключено");
        case ENOENT:
        case ENODEV:
        case ENXIO: return QStringLiteral(u"устройство не найдено");
        case EACCES:
        case EPERM: return QStringLiteral(u"нет доступа");
        case EBUSY: return QStringLiteral(u"порт занят");
        case EIO: return QStringLiteral(u"ошибка ввода-вывода");
        case EINVAL: return QStringLiteral(u"недопустимые настройки порта");
        default: return QStringLiteral(u"ошибка ") + QString::number(error);
    }
}

// ---------------------------------------------------------------------------
// The link thread

namespace {

speed_t speedConstant(int baud, bool& ok) {
    ok = true;
    switch (baud) {
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        case 230400: return B230400;
        case 460800: return B460800;
        case 500000: return B500000;
        case 576000: return B576000;
        case 921600: return B921600;
        case 1000000: return B1000000;
        case 1152000: return B1152000;
        case 1500000: return B1500000;
        case 2000000: return B2000000;
        default: ok = false; return B0;
    }
}

using SteadyClock = std::chrono::steady_clock;

long long elapsedMs(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

void countExchange(int which) { ++mainState().ExchCounters[static_cast<std::size_t>(which)]; }

void logUnderPool(const QString& kind, const QString& text) {
    std::lock_guard lock(requestPool().PoolLock);
    LogExchange(kind, text);
}

bool crcGood(const std::uint8_t* frame, int len) { return len >= 3 && checkModbusCRC(frame, static_cast<std::size_t>(len)); }

QString crcFault(int bytes) {
    return QStringLiteral(u"контрольная сумма не сходится, принято байт: ") + QString::number(bytes);
}
QString lengthFault(int bytes, int expected) {
    return QStringLiteral(u"принято байт: ") + QString::number(bytes) + QStringLiteral(u" из ") + QString::number(expected);
}

void panel(int index, const QString& text) {
    if (serialLink().StatusPanel) serialLink().StatusPanel(index, text);
}


// A hang-up or an error of the port in poll's answer.
int pollFailure(short revents) {
    if (revents & POLLNVAL) return EBADF;
    if (revents & (POLLHUP | POLLERR)) return kPortHangUp;
    return 0;
}

}  // namespace

TTreadCommunication::TTreadCommunication() {
    const SerialLinkState& s = serialLink();
    portName_ = s.ComPortName;
    speedText_ = s.BaudText;
    timing_ = s.timing;
    generation_ = s.generation;
    shownPanel_ = link_panel::kLinkOn;
}

TTreadCommunication::~TTreadCommunication() {
    TerminateAndWait();
    closePort();
}

void TTreadCommunication::Execute() {
    LinkState& ls = linkState();
    while (!Terminated()) {
        if (ls.LinkUp == 0) search();
        else serveOne();
    }
    ls.LinkUp = 0;
    CancelAllRequests(0);
    closePort();
}

bool TTreadCommunication::openPort() {
    const QByteArray path = QFile::encodeName(serialDevicePath(portName_));
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        portError_ = errno;
        return false;
    }
    // Not shared: no other program opens the port while the link owns it.
    if (::ioctl(fd_, TIOCEXCL) != 0 && errno != ENOTTY) {
        portError_ = errno;
        closePort();
        return false;
    }
    return true;
}

void TTreadCommunication::closePort() {
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = -1;
    }
}

bool TTreadCommunication::configurePort() {
    std::int32_t baud = 0;
    // A speed text that is no positive number can not open the port.
    if (!TryStrToInt(speedText_, baud) || baud <= 0) {
        portError_ = EINVAL;
        return false;
    }
    serialLink().BaudRate = baud;
    timeouts_ = serialPortTimeouts(baud, timing_.readConstantMs);
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        portError_ = errno;
        return false;
    }
    ::cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    const int stopBits = serialLink().StopBits;
    if (stopBits == 2) {
        t.c_cflag |= CSTOPB;
    } else if (stopBits == 1) {
        // One and a half stop bits do not exist here; one is used.
        LogExchange(QString(), QStringLiteral(u"Стоп-биты 1,5 не поддерживаются, установлен 1"));
    }
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    bool known = false;
    const speed_t speed = speedConstant(baud, known);
    if ((known && (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)) || ::tcsetattr(fd_, TCSANOW, &t) != 0) {
        portError_ = errno;
        return false;
    }
    // Any other speed the port takes (250000), through the kernel's own interface.
    if (!known && !setSerialSpeed(fd_, baud)) {
        if (!speedRefusalLogged_) {
            speedRefusalLogged_ = true;
            const QString text = QStringLiteral(u"Порт ") + portName_ + QStringLiteral(u" не принимает скорость ") +
                                 QString::number(baud);
            LogExchange(QString(), text);
            addLogLineFromAnyThread(text, 0xFFFF0000u);
            // Said above in its own words: the link does not say it again.
            portDownReported_ = true;
            showLinkPanel(link_panel::portUnavailable(portName_));
        }
        portError_ = EINVAL;
        return false;
    }
    // DTR and RTS are not driven by the link (a pseudo-terminal has none).
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &lines);
    return true;
}

bool TTreadCommunication::writePort(const std::uint8_t* buf, int len) {
    int done = 0;
    while (done < len) {
        if (Terminated()) return false;
        const ssize_t n = ::write(fd_, buf + done, static_cast<std::size_t>(len - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            portError_ = errno;
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 50) > 0 && (portError_ = pollFailure(p.revents)) != 0) return false;
    }
    ::tcdrain(fd_);
    return true;
}

// Reads up to `want` bytes: ends when they are in, when the whole-answer time
// is over, or when the pause between two bytes exceeds the interval time-out
// once the answer started (and when the thread is told to terminate).
int TTreadCommunication::readPort(std::uint8_t* buf, int want) {
    if (want <= 0 || fd_ < 0) return 0;
    const auto start = SteadyClock::now();
    const auto deadline = start + std::chrono::milliseconds(timeouts_.multiplierMs * want + timeouts_.constantMs);
    auto lastByte = start;
    int got = 0;
    while (got < want && !Terminated()) {
        const auto now = SteadyClock::now();
        if (now >= deadline) break;
        auto limit = deadline;
        if (got > 0) {
            const auto gapEnd = lastByte + std::chrono::milliseconds(timeouts_.intervalMs);
            if (now >= gapEnd) break;
            limit = std::min(limit, gapEnd);
        }
        long long slice = elapsedMs(now, limit) + 1;
        if (slice > 50) slice = 50;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(slice));
        if (r < 0) {
            if (errno == EINTR) continue;
            portError_ = errno;
            break;
        }
        if (r == 0) continue;
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(fd_, buf + got, static_cast<std::size_t>(want - got));
            if (n > 0) {
                got += static_cast<int>(n);
                lastByte = SteadyClock::now();
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n < 0) {
                portError_ = errno;
                break;
            }
        }
        // The device went away (a pseudo-terminal without its master, a USB
        // adapter pulled out): the answer is what came so far, and the port failed.
        if ((portError_ = pollFailure(p.revents)) != 0) break;
    }
    return got;
}

void TTreadCommunication::search() {
    LinkState& ls = linkState();
    CancelAllRequests(0);
    closePort();
    portError_ = 0;
    if (openPort() && configurePort()) {
        beginIdentification();
        std::uint8_t probe[8] = {0x00, 0x2B, 0x0E, 0x01, 0x00};
        appendModbusCRC(probe, 5);
        std::uint8_t rx[256] = {};
        int got = 0;
        ::tcflush(fd_, TCIFLUSH);
        if (writePort(probe, 7)) got = readPort(rx, 255);
        // An answer that came in pieces (a converter that forwards in parts) is
        // joined as an ordinary read joins its rest.
        for (int piece = 0; piece < 4 && got > 0 && got < 255 && !crcGood(rx, got) && portError_ == 0; ++piece) {
            Pause(timing_.rereadPauseMs);
            const int more = readPort(rx + got, 255 - got);
            if (more <= 0) break;
            got += more;
        }
        if (portError_ == 0 && portDownReported_) {
            // The port is back: said once, and the status bar shows the link on again.
            portDownReported_ = false;
            LogLinkNote(QStringLiteral(u"Порт ") + portName_ + QStringLiteral(u" снова открыт"));
            showLinkPanel(link_panel::kLinkOn);
        }
        Pause(timing_.probePauseMs);
        if (Terminated()) return;
        QString why;
        if (got > 16 && crcGood(rx, got) && ParseDeviceIdent(rx, static_cast<std::uint32_t>(got), &why)) {
            serialLink().Unanswered = 0;
            showLinkPanel(link_panel::kLinkOn);
            ++ls.LinkSession;
            ls.LinkUp = 1;
            // The status bar shows the drive and the unit it answered from (every request goes to it).
            return;
        }
        if (portError_ == 0) {
            // The link is on but no drive is: the panel says why.
            // A drive that refused the identification answered: its exception is told.
            const bool refused = got == 5 && crcGood(rx, got) && (rx[1] & 0x80) != 0;
            showLinkPanel(link_panel::kLinkOn + (refused    ? QStringLiteral(": ") + refusalText(rx[2])
                                     : !why.isEmpty() ? QStringLiteral(u": ответ на опознание не разобран: ") + why
                                     : got > 0 ? link_panel::kAnswerWithError
                                               : link_panel::kNotAnswering));
        }
        if (got <= 16) {
            mainState().setStatusText(QString());
            mainSink().post(WM_StatusText, 0, 0);
        }
    }
    if (portError_ != 0 && !portDownReported_ && !Terminated()) {
        // A port that can not be opened is retried once a second; it is said
        // once (no box), until it opens again.
        portDownReported_ = true;
        LogLinkNote(QStringLiteral(u"Порт ") + portName_ + QStringLiteral(u" не открывается: ") +
                    serialPortErrorText(portError_));
        showLinkPanel(link_panel::portUnavailable(portName_));
        mainState().setStatusText(QString());
        mainSink().post(WM_StatusText, 0, 0);
    }
    Pause(timing_.searchPauseMs);
}

bool TTreadCommunication::portHungUp() {
    if (fd_ < 0) return false;
    pollfd p{fd_, 0, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    portError_ = pollFailure(p.revents);
    return portError_ != 0;
}

void TTreadCommunication::portFailed() {
    const QString reason = serialPortErrorText(portError_);
    closePort();
    portError_ = 0;
    serialLink().Unanswered = 0;
    // Back to searching: the next step closes what is left, cancels the
    // waiting requests and opens the port again once a second until the
    // drive answers its identification.
    linkState().LinkUp = 0;
    portDownReported_ = true;
    LogLinkNote(QStringLiteral(u"Порт ") + portName_ + QStringLiteral(u": ") + reason +
                QStringLiteral(u". Порт закрыт, повторное открытие раз в секунду"));
    showLinkPanel(link_panel::portUnavailable(portName_));
    // The identification shown belongs to a drive that is no longer reached.
    mainState().setStatusText(QString());
    mainSink().post(WM_StatusText, 0, 0);
    // The values read before the loss are old ones now, as on a TCP link.
    markSetpointValuesOld();
}

void TTreadCommunication::showLinkPanel(const QString& text) {
    if (text == shownPanel_) return;
    shownPanel_ = text;
    const unsigned generation = generation_;
    postToMainThread([generation, text] {
        const SerialLinkState& s = serialLink();
        if (s.TreadCommunication && s.generation == generation) panel(2, text);
    });
}

void TTreadCommunication::afterServed(int length, bool badAnswer) {
    if (Terminated()) return;
    SerialLinkState& s = serialLink();
    // The drive that answers after a run of requests it left unanswered may
    // be another one on the line: what was read of the one before is not kept.
    if (length > 0) {
        if (s.Unanswered.exchange(0) != 0) {
            ++linkState().LinkSession;
            showLinkPanel(link_panel::kLinkOn);
        }
        return;
    }
    const int n = ++s.Unanswered;
    if (n == 1) ++linkState().LinkSession;
    // A bad answer is no silence: the panel says which the last one was.
    showLinkPanel(badAnswer ? link_panel::badAnswerInARow(n) : link_panel::unansweredInARow(n));
}

void TTreadCommunication::serveOne() {
    ServedRequest req;
    if (!TakePendingRequest(req)) {
        // A device that went away while nothing was asked of it is noticed all the same.
        if (portHungUp()) portFailed();
        else Pause(timing_.idlePauseMs);
        return;
    }
    portError_ = 0;
    const bool control = mainState().ExchangeControl == 1;
    const int expected = static_cast<int>(std::min<std::uint32_t>(req.RxExpected, 255));
    std::uint8_t rx[kFrameMax] = {};
    int length = 0;
    // What was wrong with the last answer that came but did not read: a bad
    // answer is told as one, never as a silence.
    QString fault;
    for (int attempt = 0; attempt < 2 && !Terminated(); ++attempt) {
        length = 0;
        countExchange(0);
        // Bytes left over from an earlier answer that came too late belong to no request.
        ::tcflush(fd_, TCIFLUSH);
        if (!writePort(req.Tx.data(), static_cast<int>(req.TxLen)) && portError_ != 0) break;
        QString requestText, answerText;
        if (control) {
            requestText = exchangeHexText(req.Tx.data(), static_cast<int>(req.TxLen));
            Pause(timing_.controlPauseMs);
        }
        std::memset(rx, 0, sizeof rx);
        const int count = readPort(rx, expected);
        if (control) {
            answerText = exchangeHexText(rx, count);
            if (expected == 255 && count == 0)
                answerText += QStringLiteral(u"буфер ") + QString::number(expected) + QStringLiteral(u" количество") +
                              QString::number(count);
        }
        if (count > 0) {
            countExchange(1);
            bool good = false;
            if (count > 3) {
                logUnderPool(QStringLiteral(u"Запрос:"), requestText);
                logUnderPool(QStringLiteral(u"Ответ:"), answerText);
                good = crcGood(rx, count);
            }
            if (good) {
                length = count;
            } else if (count == expected) {
                if (control)
                    answerText += QStringLiteral(u" вычитаны из буфера ") + QString::number(expected) +
                                  QStringLiteral(u" количество ") + QString::number(count) + QStringLiteral(u". Ошибка KZ");
                fault = crcFault(count);
                countExchange(2);
            } else {
                Pause(control ? timing_.rereadControlPauseMs : timing_.rereadPauseMs);
                const int more = readPort(rx + count, expected - count);
                const int total = count + more;
                if (more == 0) {
                    if (control)
                        answerText += QStringLiteral(u"Длина ") + QString::number(0) + QStringLiteral(u" вместо ") +
                                      QString::number(count);
                    fault = expected == 255 ? crcFault(count) : lengthFault(count, expected);
                    countExchange(2);
                } else if (total == expected) {
                    if (crcGood(rx, total)) {
                        length = total;
                    } else {
                        if (control)
                            answerText += QStringLiteral(u" Ошибка KZ =") +
                                          IntToHex(ModbusCRC16(rx, static_cast<std::size_t>(total - 2)), 4) +
                                          QStringLiteral(u"(после дочитывания)");
                        fault = crcFault(total);
                        countExchange(2);
                    }
                } else {
                    if (control)
                        answerText += QStringLiteral(u" Длина ") + QString::number(total) + QStringLiteral(u" вместо ") +
                                      QString::number(expected) + QStringLiteral(u" - не дочитано!!!");
                    fault = expected == 255 ? crcFault(total) : lengthFault(total, expected);
                    countExchange(2);
                }
            }
        }
        // A frame that ends before the fields it echoes is this request's
        // answer cut short: the pool's checks tell it as a bad answer.
        if (length > 0 && compareAnswerEcho(req.Tx.data() + req.HeaderLen, req.TxLen - req.HeaderLen, rx,
                                            static_cast<std::uint32_t>(length), 2) == AnswerEcho::Other) {
            // A whole frame whose echoed fields are another request's (an answer
            // come late): dropped, and the request goes out again.
            if (control) answerText += QStringLiteral(u" - ответ на другой запрос");
            fault = QStringLiteral(u"ответ на другой запрос");
            countExchange(2);
            length = 0;
        }
        if (control) {
            logUnderPool(QStringLiteral(u"Запрос: "), requestText);
            logUnderPool(QStringLiteral(u"Ответ: "), answerText);
        }
        if (length > 0 || portError_ != 0) break;
    }
    if (length == 0 && portError_ == 0 && !fault.isEmpty())
        FinishServedRequest(req, rx, 0, kDamagedAnswerErrorCode, badAnswerText(fault));
    else
        FinishServedRequest(req, rx, static_cast<std::uint32_t>(length), 0, QString());
    // "Запросов/Ответов/Ошибок" follow every exchange, as on the TCP links.
    mainSink().post(WM_ExchangeStat, 0, 0);
    if (portError_ != 0) portFailed();
    else afterServed(length, length == 0 && !fault.isEmpty());
}

// ---------------------------------------------------------------------------
// Starting and stopping

namespace {

// What the end of the serial link leaves: switched off, said on the status bar.
void serialLinkEnded() {
    linkState().LinkSwitchedOn = false;
    panel(2, link_panel::kLinkOff);
    panel(3, QString());
}

}  // namespace

void StartSerialLink() {
    SerialLinkState& s = serialLink();
    if (s.TreadCommunication) return;
    ++s.generation;
    s.Unanswered = 0;
    s.TreadCommunication = std::make_unique<TTreadCommunication>();
    linkState().LinkSwitchedOn = true;
    panel(2, link_panel::kLinkOn);
    for (int i = 0; i < 3; ++i) mainState().ExchCounters[static_cast<std::size_t>(i)] = 0;
    mainSink().post(WM_ExchangeStat, 0, 0);
    s.TreadCommunication->Start();
}

void StopSerialLink() {
    SerialLinkState& s = serialLink();
    if (stopAndRelease(s.TreadCommunication)) serialLinkEnded();
}

bool serialLinkRunning() { return serialLink().TreadCommunication != nullptr; }

void SpeedButton3Click() {
    if (linkState().TipProtocolConect != 0) return;
    if (serialLinkRunning()) StopSerialLink();
    else StartSerialLink();
}

void RestartSerialLink() {
    if (!serialLinkRunning()) return;
    StopSerialLink();
    StartSerialLink();
}

void installSerialLinkServices() {
    ShellServices& sv = shellServices();
    sv.ComPortName = [] { return serialLink().ComPortName; };
    sv.BaudText = [] { return serialLink().BaudText; };
    sv.LogExchange = [](const QString& kind, const QString& text) { LogExchange(kind, text); };
    if (!sv.SpeedButton3Click) sv.SpeedButton3Click = [] { SpeedButton3Click(); };
    sv.SetpointReaderRegistered = [] { return setpointReaderRegistered(); };
    sv.StopSetpointReader = [] { StopReadUstFromControll(); };
}

HookList hookList(const SerialLinkState& s) {
    return {
        requiredHook("StatusPanel", s.StatusPanel),
        requiredHook("ExchangeMemo", s.ExchangeMemo),
    };
}

}  // namespace movra
