#pragma once
// The TCP links to the drive: Modbus TCP (link type 1) and Modbus RTU frames
// over TCP (link type 2), through one client socket to the configured server.
//
// API for the main window (all on the main thread):
//   tcpLink()             settings (server addresses, ports, pauses, Adr2B),
//                         time-outs (TcpLinkTiming, shortened by tests) and the
//                         window hooks (status panels, buttons, cursor); every
//                         hook may stay empty.
//   StartTcpLink()        connects to the server of the configured link type
//                         (message boxes on failure), starts the link thread
//                         TReceiveDataServerTCP and, 500 ms later, the
//                         identification job TTheadSocketTCP. True when connected.
//   StopLink()            closes the socket, stops the link thread, CloseTcpLink.
//   HandleTcpLinkDown()   the link's part of link event 7: stops the link and
//                         job threads and the link (the window then does its own).
//   StartSupervision()    the link's part of link event 6: starts the single
//                         supervision thread TCheckControll (no second one).
//   StopTcpLinkThreads()  stops every TCP thread, supervision included (exit).
//   tcpLinkRunning()      a link thread exists.
//   installTcpLinkServices()  fills the shell's link entries: the link button
//                         (serial or TCP by link type) and the stop of all link
//                         threads; call it after installSerialLinkServices().
// Link threads report to the main window only by posted messages:
// WM_LinkState (7 link down, 202 reconnecting, 203 reconnection over) and
// WM_ExchangeStat; the job thread's end handler runs the link-state handler
// (shellServices().LinkStateMessage, else a posted WM_LinkState) with 6 (drive
// found) or 27 (not found). Status-bar panels go through serialLink().StatusPanel.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <netinet/in.h>

#include "link/request_pool.h"
#include "link/serial_link.h"
#include "platform/hook_list.h"

namespace movra {

// The client socket of the TCP links (one for both types).
struct TServSock {
    int fd = -1;
    sockaddr_in addr{};
    QString addressText;
};

// Winsock-style error texts, by WSA code; empty for codes not in the table.
QString WsaErrorText(int code);
// The WSA code of an errno value (10000 + the BSD number for the socket errors).
int wsaErrorCode(int errnoValue);
// "010.001.002.003" -> "10.1.2.3": leading zeros of each of four dotted parts
// go (one digit stays); a text with fewer than three dots stays as given.
void NormaliseIPv4(QString& address);

// Time-outs and pauses of the TCP links; the defaults are the working values.
struct TcpLinkTiming {
    int connectTimeoutMs = 5000;      // one connect attempt
    int startPauseMs = 500;           // after the link thread started, before the job thread
    int retryPauseMs = 50;            // before reconnecting
    int reconnectAttempts = 15;
    // Reconnections one request may cause (four transmissions each) before it
    // fails with 64 and the link is reported down.
    int reconnectsPerRequest = 2;
    // A connection the server closes sooner than this, with no request out, is
    // a server that refuses service; a few in a row take the link down.
    int shortConnectionMs = 1000;
    int shortConnectionsMax = 3;
    // Stray bytes read in one round at most (the rest follows next round).
    int strayBytesPerRound = 65536;
    // Between two connect attempts: the first pause is short and each next
    // one twice as long, up to reconnectPauseMs, so that a drive back after a
    // restart is connected again within seconds, while one that stays away
    // is not asked more often than once a minute.
    int reconnectFirstPauseMs = 1000;
    int reconnectPauseMs = 60000;
    int reconnectStepMs = 30;         // slices of that pause
    int rtuPieceGapMs = 100;          // RTU over TCP: the pause that ends an answer sent in pieces
    int rtuRepeatSettleMs = 50;       // RTU over TCP: how long a repeated answer waits for a frame after it
    int probeAgeTcpMs = 3000;         // probe only when the last exchange is older (Modbus TCP)
    int probeAgeRtuMs = 20000;        // the same on RTU over TCP
    int probeTimeoutMs = 0;           // 0: Pause_CommTCP(z) x 2000 ms on a TCP link, else 5000 ms
    int probeWaitSliceMs = 1000;      // a probe waits for its answer in these slices
    int supervisionPauseMs = 2000;    // between two supervision rounds (in 20 ms steps)
    int supervisionIdleMs = 1000;     // while no link is supervised
    int supervisionBusyMs = 5;        // while a drive operation polls
};

struct TcpLinkSettings {
    // Modbus TCP ([ServTCP]) and RTU over TCP ([ServTCPz]); loopback by default.
    QString Adres = QStringLiteral("127.000.000.001");
    int NomPort = 502;
    int Pause_CommTCP_G = 30;  // ms between two rounds of the link thread
    QString AdresZ = QStringLiteral("127.000.000.001");
    int NomPortZ = 23;
    int Pause_CommTCPz_G = 30;
    // RTU over TCP: after each answer the line is kept quiet this long before
    // the next request goes out, and what arrives meanwhile is dropped (the
    // turnaround pause of RTU masters; long enough for a gateway's copy of the
    // answer). 0: no pause.
    int GuardTimeZ = 100;
    // Unit address of the identification probe ([COM-port] Adr2B).
    std::atomic<int> Adr2B{1};
    // Back to the values above (loopback servers).
    void setDefaults();
};

class TReceiveDataServerTCP;
class TTheadSocketTCP;
class TCheckControll;

struct TcpLinkState {
    TcpLinkSettings settings;
    TcpLinkTiming timing;
    TServSock ServSock;  // guarded by SocketLock

    // Threads (main thread).
    std::unique_ptr<TReceiveDataServerTCP> ReceiveThread;
    std::unique_ptr<TTheadSocketTCP> JobThread;
    std::unique_ptr<TCheckControll> Supervision;

    // LinkFound: the job thread started its probe or the drive was found.
    std::atomic<int> LinkFound{0};
    // The TCP protocol file was opened for this link.
    bool ProtocolUsed = false;

    // Window hooks (main thread); each may be empty.
    std::function<void(bool connected)> LayoutConnectButton;  // connect (false) or disconnect (true) button
    std::function<void(bool busy)> BusyCursor;
    std::function<void()> CloseLinkSettingsWindow;
    std::function<void()> OpenJournalWindow;
    std::function<void()> EnableParametersMenu;
    std::function<void()> ProcessMessages;  // let the main window process its pending messages
};
// Every hook of TcpLinkState by name, for the start-up check.
HookList hookList(const TcpLinkState& s);

// Kept across projects on purpose: the TCP connection and its settings.
TcpLinkState& tcpLink();
// Stops every TCP thread, closes the socket and restores the defaults (tests).
void resetTcpLink();

// Connects `sock` to address:port. The main thread's form reports failures in
// message boxes and the protocol file; the link thread's form only in the
// protocol file. A connected socket is non-blocking.
bool ConnectServer(TServSock& sock, int port, const QString& address);
bool ServSockConnect(TServSock& sock, int port, const QString& address);

bool StartTcpLink();
void StopLink();
void CloseTcpLink();
void HandleTcpLinkDown();
void StartSupervision();
void StopTcpLinkThreads();
bool tcpLinkRunning();
void installTcpLinkServices();

// The bytes, each taken as one character; code 128 and True when they hold a
// server error text ("Port already in use").
bool MatchErrorText(const std::uint8_t* bytes, int count, QString& text, int& code);
// Two lines of the exchange log (when its switch is on) and of the protocol pane.
void ProtLine(const QString& text1, const QString& text2);

// The identification probe of the TCP links (shared by the job and the
// supervision threads); `terminated` ends its wait.
// `refusal` (when given) gets the drive's refusal of the probe, or what was
// wrong with an answer that did not read; else it stays empty.
bool ProbeDrive(const std::atomic<bool>& terminated, QString* refusal = nullptr);

// The link thread: serves the request pool over the socket.
class TReceiveDataServerTCP : public DriveThread {
public:
    explicit TReceiveDataServerTCP(int linkType);
    ~TReceiveDataServerTCP() override;

protected:
    void Execute() override;

private:
    // What ReceiveAnswer made of the bytes waiting.
    enum class Received { Answer, Failed, Dropped };

    void round();
    bool socketQuery(int& waiting);
    bool SendRequest();
    bool sendWithRetries(int attempts);
    Received ReceiveAnswer(int waiting, int& code);
    bool answersCurrent(const std::uint8_t* rx, int len) const;
    // The frame repeats the previous request's answer byte for byte while
    // this request differs from that one (RTU over TCP).
    bool repeatsLastAnswer(const std::uint8_t* rx, int len) const;
    // RTU frames of the current request's answer: the frame fits the request
    // (unit, function, length and the fields the answer echoes).
    bool fitsCurrent(const std::uint8_t* rx, int len) const;
    // RTU over TCP, after an answer: the guard time with nothing sent, every
    // byte that comes in it dropped; a frame among them marks the peer as one
    // that repeats its answers.
    void keepLineQuiet();
    // From now on every request goes out on a new connection.
    void markRepeating();
    // "Ответов" and "Ошибок" count each transmission once at most, however
    // many pieces, stray frames or reads its answer took.
    void countAnswer();
    void countError();
    void complete(std::uint32_t code, const QString& text, const std::uint8_t* rx, std::uint32_t rxLen);
    // A request timed out, or one was answered in time after some did not:
    // the link panel says the drive does not answer (how many requests in a
    // row) until it answers one in time.
    void showUnanswered(int inARow);
    // The answer taken answers the transmission now in flight within its
    // time-out (not one that was already told as timed out).
    bool answeredInTime() const;
    void reconnect();
    // The journal rows of the current request's transmissions that no answer
    // completed end as unanswered; `answered`, the row an answer completed,
    // is left as it is.
    void endUnansweredRows(std::uint64_t answered = 0);
    // Connects anew, after the unanswered request or for the next request:
    // the reconnection's attempts and events; the link goes down when all fail.
    void connectAgain();
    // RTU over TCP: the next request goes out on a new connection, which no
    // late byte of the old one can reach. False when no connection came.
    bool freshConnection();
    void reconnectForCurrent();
    void serverClosed();
    // `why`: said in the log, so that a closed link is never a silent one.
    void linkDown(const QString& why);
    void failPending();
    void dropStray();
    int dropWaiting(int maxBytes);
    int readSome(std::uint8_t* buf, int want, int timeoutMs);
    // The answer taken came in at `at` and answers the current request's
    // transmission of that index (0 the first): the journal pairs them.
    void stampAnswer(const QDateTime& at, int transmission);
    // The time of the read that brought the byte before `end` in.
    static QDateTime arrivalOf(const std::vector<std::pair<int, QDateTime>>& arrivals, int end);

    int type_;          // 1 Modbus TCP, 2 RTU over TCP
    int pauseMs_;
    TcpLinkTiming timing_;
    QString address_;
    int port_;
    ServedRequest current_;
    bool hasCurrent_ = false;
    int transmissions_ = 0;
    std::int64_t sendTimeMs_ = 0;
    bool reconnectNotified_ = false;
    // Modbus TCP: the transaction identifiers of the current request's
    // transmissions run from firstTxId_ to lastTxId_ (16-bit, wrapping).
    std::uint16_t nextTxId_ = 1;
    std::uint16_t firstTxId_ = 0;
    std::uint16_t lastTxId_ = 0;
    int reconnects_ = 0;           // reconnections caused by the current request
    int shortConnections_ = 0;     // connections in a row the server closed at once
    std::int64_t connectedAtMs_ = 0;
    bool down_ = false;            // link reported down: nothing is sent any more
    int lastAnswerLength_ = 0;
    // The current transmission's answer and error were counted.
    bool answerCounted_ = false;
    bool errorCounted_ = false;
    bool freshNeeded_ = false;
    int guardMs_ = 0;
    // The peer was caught sending an answer twice (RTU over TCP).
    bool repeats_ = false;
    std::vector<std::uint8_t> lastAnswer_;
    // Journal entries of the current request's transmissions on this connection, in order.
    std::vector<std::uint64_t> sentEntries_;
    // When the bytes of the last read came in (journal time).
    QDateTime lastBytesAt_;
    std::vector<std::uint8_t> lastRequest_;
    std::uint32_t lastExpected_ = 255;  // the answer length the last answered request expected
    std::uint8_t rx_[kFrameMax] = {};
    int rxCount_ = 0;
    // Requests in a row that some transmission of timed out (an answer that
    // came after its time-out does not end the run).
    int unanswered_ = 0;
    // A transmission of the current request timed out (it counts in unanswered_).
    bool requestLate_ = false;
    // The transmission the answer taken answers (0 the first), and when the
    // link thread began to read it.
    int answeredTransmission_ = -1;
    std::int64_t answerReadAtMs_ = 0;
    QString requestText_;
    QString answerText_;
};

// The TCP job thread: identifies the drive once after a connect (mode 6).
class TTheadSocketTCP : public DriveThread {
public:
    explicit TTheadSocketTCP(int mode = 6) : mode_(mode) {}
    ~TTheadSocketTCP() override;
    QString ResultText() const;

protected:
    void Execute() override;

private:
    int mode_;
    mutable std::mutex mutex_;
    QString result_;
};

// The supervision thread: probes the drive whenever the link has been quiet.
class TCheckControll : public DriveThread {
public:
    ~TCheckControll() override;

protected:
    void Execute() override;

private:
    bool sleepSliced(int ms, int step);
};

}  // namespace movra
