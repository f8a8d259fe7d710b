#include "link/tcp_link.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <thread>

#include "core/main_state.h"
#include "core/shell_services.h"
#include "link/drive_frames.h"
#include "link/exchange_journal.h"
#include "link/link_control.h"
#include "link/link_state.h"
#include "platform/modbus_crc.h"
#include "link/request_pool.h"
#include "link/rtu_frames.h"
#include "link/link_panel_texts.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/sync.h"
#include "platform/workstation.h"

namespace movra {

// ---------------------------------------------------------------------------
// Texts and addresses

QString WsaErrorText(int code) {
    switch (code) {
        case 10050: return QStringLiteral(u"Сеть неработоспособна.");
        case 10051: return QStringLiteral(u"Сеть недоступна.");
        case 10053:
            return QStringLiteral(
                u"Программное обеспечение компьютера, на котором выполняется  данная программа, разорвало соединение");
        case 10059: return QStringLiteral(u"Слишком много ссылок на некоторый ключевой объект.");
        case 10060: return QStringLiteral(u"Истекло время ожидания соединения. ");
        case 10061:
            return QStringLiteral(u"Соединенение отклонено. Удаленный компьютер отказал в соединении, возможно на нём не "
                                  u"запущена соответствующая программа сервер.");
        default: return QString();
    }
}

int wsaErrorCode(int e) {
    switch (e) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EWOULDBLOCK: return 10035;
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case EOPNOTSUPP: return 10045;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case EPIPE: return 10058;  // a send after the connection was shut down (WSAESHUTDOWN)
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        default: return e == 0 ? 0 : 10000 + e;
    }
}

void NormaliseIPv4(QString& address) {
    const QString t = address.trimmed();
    if (t.count(QLatin1Char('.')) < 3) return;
    const int d1 = t.indexOf(QLatin1Char('.'));
    const int d2 = t.indexOf(QLatin1Char('.'), d1 + 1);
    const int d3 = t.indexOf(QLatin1Char('.'), d2 + 1);
    QStringList parts = {t.left(d1), t.mid(d1 + 1, d2 - d1 - 1), t.mid(d2 + 1, d3 - d2 - 1), t.mid(d3 + 1)};
    for (QString& p : parts) {
        int i = 0;
        while (i + 1 < p.size() && p.at(i) == QLatin1Char('0')) ++i;
        p = p.mid(i);
    }
    address = parts.join(QLatin1Char('.'));
}

bool MatchErrorText(const std::uint8_t* bytes, int count, QString& text, int& code) {
    text.clear();
    text.reserve(count);
    for (int i = 0; i < count; ++i) text.append(QChar(static_cast<char16_t>(bytes[i])));
    if (text.contains(QStringLiteral("Port already in use"))) {
        code = 128;
        return true;
    }
    return false;
}

void ProtLine(const QString& text1, const QString& text2) {
    const QDateTime now = QDateTime::currentDateTime();
    const Workstation& ws = workstation();
    const QString date = now.toString(ws.shortDateFormat);
    const QString time = now.toString(ws.longTimeFormat);
    if (mainState().ExchangeLogOn == 1)
        appendExchangeLog({text1 + QStringLiteral("---->") + QLatin1Char(';') + date + QLatin1Char(';') + time, text2});
    try {
        const auto& memo = serialLink().ExchangeMemo;
        if (memo) memo({text1 + QStringLiteral("---->") + date + QLatin1Char(';') + time + QLatin1Char(';'), text2, QString()});
    } catch (const std::exception& e) {
        // The protocol pane failed to take the entry; the exchange log, when
        // kept, says why, and the link goes on.
        if (mainState().ExchangeLogOn == 1)
            appendExchangeLog({date + QLatin1Char(';') + time + QStringLiteral(u";Протокол;") + QString::fromLocal8Bit(e.what())});
    } catch (...) {
        if (mainState().ExchangeLogOn == 1)
            appendExchangeLog({date + QLatin1Char(';') + time + QStringLiteral(u";Протокол;неизвестная ошибка")});
    }
}

namespace {

using Steady = std::chrono::steady_clock;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
}

std::int64_t clockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock().now().time_since_epoch()).count();
}

// One line of the TCP protocol file: a blank and the message (255 characters at most).
void protocolLine(const QString& text) { SocketLog(QLatin1Char(' ') + text.left(255), journalNow()); }

void panel(int index, const QString& text) {
    if (serialLink().StatusPanel) serialLink().StatusPanel(index, text);
}

template <typename F>
void hook(const F& f) {
    if (f) f();
}

void countTcp(int which) { ++mainState().ExchCounters[static_cast<std::size_t>(3 + which)]; }

// The main window's link-state handler; posted when the shell has none.
void linkEvent(int event) {
    // The event goes in lParam; wParam 10 marks the job thread's direct call.
    if (shellServices().LinkStateMessage) shellServices().LinkStateMessage(10, event);
    else mainSink().post(WM_LinkState, 10, event);
}

void closeSocket(TServSock& s) {
    if (s.fd >= 0) {
        ::close(s.fd);
        s.fd = -1;
    }
}

bool configuredTcpUp() {
    const LinkState& ls = linkState();
    return (ls.TcpLinkUp && ls.TipProtocolConect == 1) || (ls.RtuTcpLinkUp && ls.TipProtocolConect == 2);
}

// The connect of both forms: `ui` shows message boxes and the window's panels.
bool connectImpl(TServSock& sock, int port, const QString& addressIn, bool ui) {
    const QString error = QStringLiteral(u"Ошибка");
    closeSocket(sock);
    try {
        sock.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (sock.fd < 0) {
            const QString t = QStringLiteral(u"Сокет не создан");
            if (ui) dialogs().messageBox(t, t, mb::Ok | mb::IconError);
            protocolLine(t);
            return false;
        }
        if (port <= 0 || port > 65535) {
            const QString t = QStringLiteral(u"Ошибка задания номера порта");
            if (ui) dialogs().messageBox(t, error, mb::Ok | mb::IconError);
            protocolLine(t);
            closeSocket(sock);
            return false;
        }
        sock.addr = sockaddr_in{};
        sock.addr.sin_family = AF_INET;
        sock.addr.sin_port = htons(static_cast<std::uint16_t>(port));
        QString address = addressIn;
        NormaliseIPv4(address);
        sock.addressText = address;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo* found = nullptr;
        if (address.isEmpty() || ::getaddrinfo(address.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) {
            const QString t = QStringLiteral(u"Сервер не существует (") + address + QLatin1Char(')');
            if (ui) dialogs().messageBox(t, error, mb::Ok | mb::IconError);
            protocolLine(t);
            closeSocket(sock);
            if (ui) {
                CloseTcpLink();
                panel(5, link_panel::kSocketNotCreated);
            }
            return false;
        }
        char dotted[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        const bool converted = ::inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted) &&
                               ::inet_pton(AF_INET, dotted, &sock.addr.sin_addr) == 1;
        ::freeaddrinfo(found);
        if (!converted) {
            const QString t = QStringLiteral(u"Ошибка задания адреса сервера");
            if (ui) dialogs().messageBox(t, error, mb::Ok | mb::IconError);
            protocolLine(t);
            closeSocket(sock);
            return false;
        }
        // A connect that cannot hang the caller: non-blocking, waited for up to the time-out.
        ::fcntl(sock.fd, F_SETFL, ::fcntl(sock.fd, F_GETFL) | O_NONBLOCK);
        int err = 0;
        if (::connect(sock.fd, reinterpret_cast<const sockaddr*>(&sock.addr), sizeof sock.addr) != 0) {
            err = errno;
            if (err == EINPROGRESS) {
                pollfd p{sock.fd, POLLOUT, 0};
                const int r = ::poll(&p, 1, tcpLink().timing.connectTimeoutMs);
                if (r == 1) {
                    socklen_t len = sizeof err;
                    if (::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
                } else {
                    err = r == 0 ? ETIMEDOUT : errno;
                }
            }
        }
        if (err != 0) {
            const int code = wsaErrorCode(err);
            if (ui) {
                dialogs().messageBox(QStringLiteral(u"Ошибка соединения ") + QString::number(code) + QLatin1Char(' ') +
                                         QStringLiteral(u"для") + QLatin1Char(' ') + address + QStringLiteral(": ") +
                                         QString::number(port) + QStringLiteral("\n\r") + WsaErrorText(code),
                                     error, mb::Ok | mb::IconError);
                protocolLine(QStringLiteral(u"Ошибка соединения"));
            } else {
                protocolLine(QStringLiteral("Error: ") + QString::number(code) + QStringLiteral(" - ") +
                             QStringLiteral(u"Ошибка соединения"));
            }
            closeSocket(sock);
            return false;
        }
        const int one = 1;
        ::setsockopt(sock.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The kernel stamps what comes in: the journal shows when an answer
        // arrived, not when the link thread next looked.
        ::setsockopt(sock.fd, SOL_SOCKET, SO_TIMESTAMP, &one, sizeof one);
        if (ui) panel(5, link_panel::kSocketConnected);
        return true;
    } catch (...) {
        if (ui) dialogs().messageBox(QStringLiteral(u"Некорректные данные соединения"), error, mb::Ok | mb::IconError);
        closeSocket(sock);
        return false;
    }
}

}  // namespace

bool ConnectServer(TServSock& sock, int port, const QString& address) {
    std::unique_lock lock(shellLocks().SocketLock);
    return connectImpl(sock, port, address, true);
}

bool ServSockConnect(TServSock& sock, int port, const QString& address) {
    std::unique_lock lock(shellLocks().SocketLock);
    return connectImpl(sock, port, address, false);
}

// ---------------------------------------------------------------------------
// State

TcpLinkState& tcpLink() {
    static TcpLinkState s;
    return s;
}

void TcpLinkSettings::setDefaults() {
    Adres = AdresZ = QStringLiteral("127.000.000.001");
    NomPort = 502;
    NomPortZ = 23;
    Pause_CommTCP_G = 30;
    Pause_CommTCPz_G = 30;
    GuardTimeZ = 100;
    Adr2B = 1;
}

void resetTcpLink() {
    TcpLinkState& s = tcpLink();
    StopTcpLinkThreads();
    {
        std::unique_lock lock(shellLocks().SocketLock);
        closeSocket(s.ServSock);
    }
    if (s.ProtocolUsed) CloseProtocolFile();
    s.ProtocolUsed = false;
    s.settings.setDefaults();
    s.timing = TcpLinkTiming{};
    s.LinkFound = 0;
    s.LayoutConnectButton = nullptr;
    s.BusyCursor = nullptr;
    s.CloseLinkSettingsWindow = nullptr;
    s.OpenJournalWindow = nullptr;
    s.EnableParametersMenu = nullptr;
    s.ProcessMessages = nullptr;
}

// ---------------------------------------------------------------------------
// The identification probe

bool ProbeDrive(const std::atomic<bool>& terminated, QString* refusal) {
    LinkState& ls = linkState();
    TcpLinkState& tl = tcpLink();
    const bool tcpUp = ls.TcpLinkUp != 0, rtuUp = ls.RtuTcpLinkUp != 0;
    const std::int64_t now = clockMs();
    const std::int64_t last = ls.LastExchangeStampMs;
    if (tcpUp && now <= last + tl.timing.probeAgeTcpMs) return false;
    if (rtuUp && now <= last + tl.timing.probeAgeRtuMs) return false;
    ls.LastExchangeStampMs = now;

    const std::uint8_t request[5] = {static_cast<std::uint8_t>(tl.settings.Adr2B.load()), 0x2B, 0x0E, 0x01, 0x00};
    // The probe goes on the link that is up, framed and timed as that link
    // is, even when the chosen link type changed meanwhile.
    std::uint32_t timeout = 5000;
    bool crc = true;
    if (tcpUp) {
        timeout = static_cast<std::uint32_t>(std::max(0, ls.Pause_CommTCP.load())) * 2000u;
        crc = false;
    } else if (rtuUp) {
        timeout = static_cast<std::uint32_t>(std::max(0, ls.Pause_CommTCPz.load())) * 2000u;
    }
    if (tl.timing.probeTimeoutMs > 0) timeout = static_cast<std::uint32_t>(tl.timing.probeTimeoutMs);
    movra::Event event(false, false);
    const int slot = QueueRequest(&event, 5, 255, request, false, false, timeout, crc);
    if (slot == 0) return false;
    bool signalled = false;
    while (!terminated) {
        if (event.wait(Millis(std::max(1, tl.timing.probeWaitSliceMs)))) {
            signalled = true;
            break;
        }
    }
    bool ok = false;
    if (signalled) {
        const PoolAnswer a = ReadAnswer(slot);
        ok = a.RxLen > 0 && ParseDeviceIdent(a.Rx.data(), a.RxLen);
        // A refusal or an answer that did not read says what it was.
        const QString fault = ok ? QString() : a.answerFault();
        if (refusal && !ok) *refusal = fault;
        static std::atomic<bool> faultTold{false};
        if (ok) faultTold = false;
        if (!ok && ls.LastExchangeAlive && !tcpUp) {
            if (fault.isEmpty()) {
                // A drive that no longer answers behind the gateway: the link
                // goes down once, and the log says why.
                ls.LastExchangeAlive = false;
                addLogLineFromAnyThread(
                    QStringLiteral(u"Связь закрыта: привод не ответил на запрос идентификации (Modbus RTU TCP)"),
                    0xFFFF0000u);
                mainSink().post(WM_LinkState, 0, 7);
            } else if (!faultTold.exchange(true)) {
                // An answer, damaged or refusing, is no silence: the drive is
                // there and the link stays, as on a serial line; said once
                // until a good answer comes.
                const QString text = link_panel::kLinkOn + QStringLiteral(u", неверный ответ на запрос идентификации: ") + fault;
                addLogLineFromAnyThread(text, 0xFFFF0000u);
                postToMainThread([text] { panel(3, text); });
            }
        }
    }
    ReleaseRequest(slot);
    return ok;
}

// ---------------------------------------------------------------------------
// The link thread

TReceiveDataServerTCP::TReceiveDataServerTCP(int linkType) : type_(linkType) {
    const TcpLinkState& tl = tcpLink();
    timing_ = tl.timing;
    pauseMs_ = type_ == 1 ? tl.settings.Pause_CommTCP_G : tl.settings.Pause_CommTCPz_G;
    address_ = type_ == 1 ? tl.settings.Adres : tl.settings.AdresZ;
    port_ = type_ == 1 ? tl.settings.NomPort : tl.settings.NomPortZ;
    guardMs_ = type_ == 2 ? std::max(0, tl.settings.GuardTimeZ) : 0;
}

TReceiveDataServerTCP::~TReceiveDataServerTCP() {
    TerminateAndWait();
}

void TReceiveDataServerTCP::Execute() {
    connectedAtMs_ = nowMs();
    while (!Terminated()) {
        try {
            round();
        } catch (...) {
            // A round that failed is forgotten; the link goes on.
        }
        if (Terminated()) break;
        Pause(pauseMs_);
    }
    if (hasCurrent_) {
        FinishServedRequest(current_, nullptr, 0, 0, QString());
        hasCurrent_ = false;
    }
    CancelAllRequests(0);
}

namespace {

// One non-blocking read; `arrived` becomes the journal time at which the
// kernel received the bytes (the time of the read when it gave none).
ssize_t receiveStamped(int fd, std::uint8_t* buf, std::size_t len, QDateTime& arrived) {
    iovec iov{buf, len};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n <= 0) return n;
    const QDateTime now = journalNow();
    arrived = now;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMP) continue;
        timeval tv{};
        std::memcpy(&tv, CMSG_DATA(c), sizeof tv);
        const std::int64_t stampMs = std::int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
        // The bytes' age, taken off the journal's own clock (which tests replace).
        const std::int64_t age = QDateTime::currentMSecsSinceEpoch() - stampMs;
        if (age > 0 && age < 3600 * 1000) arrived = now.addMSecs(-age);
    }
    return n;
}

}  // namespace

bool TReceiveDataServerTCP::socketQuery(int& waiting) {
    std::unique_lock lock(shellLocks().SocketLock);
    const int fd = tcpLink().ServSock.fd;
    waiting = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &waiting) != 0) return false;
    if (waiting > 0) return true;
    // Nothing waiting: tell a connection the server closed from a quiet one.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 1) {
        std::uint8_t b = 0;
        const ssize_t n = ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            waiting = -1;
            return true;
        }
    }
    return true;
}

int TReceiveDataServerTCP::readSome(std::uint8_t* buf, int want, int timeoutMs) {
    // Reads up to `want` bytes that arrive within the time-out, in slices that
    // see a request to terminate.
    const std::int64_t deadline = nowMs() + std::max(0, timeoutMs);
    int got = 0;
    while (got < want && !Terminated()) {
        {
            std::unique_lock lock(shellLocks().SocketLock);
            const int fd = tcpLink().ServSock.fd;
            if (fd < 0) break;
            const ssize_t n = receiveStamped(fd, buf + got, static_cast<std::size_t>(want - got), lastBytesAt_);
            if (n > 0) {
                got += static_cast<int>(n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        }
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) break;
        int fd = -1;
        {
            std::shared_lock lock(shellLocks().SocketLock);
            fd = tcpLink().ServSock.fd;
        }
        if (fd < 0) break;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 50)));
    }
    return got;
}

bool TReceiveDataServerTCP::SendRequest() {
    bool sent = false;
    if (type_ == 1) {
        // Every transmission its own transaction. An answer to any transmission
        // of this request is its answer (a slow peer's answer to the first one
        // may come after the repetition); an answer to an earlier request is not.
        const std::uint16_t id = nextTxId_++;
        if (transmissions_ == 0) firstTxId_ = id;
        lastTxId_ = id;
        current_.Tx[0] = static_cast<std::uint8_t>(id >> 8);
        current_.Tx[1] = static_cast<std::uint8_t>(id & 0xFF);
    }
    const int len = static_cast<int>(current_.TxLen);
    requestText_ = exchangeHexText(current_.Tx.data(), len);
    answerCounted_ = false;
    errorCounted_ = false;
    if (transmissions_ == 0) sentEntries_.clear();
    QDateTime sentAt;
    try {
        std::unique_lock lock(shellLocks().SocketLock);
        ProtLine(QStringLiteral(u"Запрос: "), requestText_);
        const int fd = tcpLink().ServSock.fd;
        int done = 0;
        int err = EBADF;
        const std::int64_t deadline = nowMs() + 1000;
        // Stamped before the write: the kernel may stamp the answer's arrival
        // before a stamp taken after the write returned.
        sentAt = journalNow();
        while (fd >= 0 && done < len) {
            const ssize_t n = ::send(fd, current_.Tx.data() + done, static_cast<std::size_t>(len - done), MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            err = errno;
            if ((err == EAGAIN || err == EWOULDBLOCK || err == EINTR) && nowMs() < deadline) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 20);
                continue;
            }
            break;
        }
        countTcp(0);
        sent = fd >= 0 && done == len;
        sendTimeMs_ = nowMs();
        if (!sent)
            protocolLine(QStringLiteral("Error: ") + QString::number(wsaErrorCode(err)) + QStringLiteral(" - ") +
                         QStringLiteral("Send error"));
    } catch (...) {
        sendTimeMs_ = nowMs();
        sent = false;
        if (!sentAt.isValid()) sentAt = journalNow();
    }
    ++transmissions_;
    {
        std::unique_lock jl(exchangeJournal().ExchJournalLock);
        const int fn = type_ == 1 ? current_.Tx[7] : current_.Tx[1];
        sentEntries_.push_back(JournalExchange(JournalDirection::Request, fn, len, nullptr, sentAt));
    }
    return sent;
}

bool TReceiveDataServerTCP::sendWithRetries(int attempts) {
    // RTU frames carry nothing that ties an answer to its request: whatever is
    // waiting now (a late answer to an earlier transmission) must not be taken
    // for the answer of this one.
    if (type_ == 2) dropWaiting(timing_.strayBytesPerRound);
    for (int i = 0; i < attempts; ++i) {
        if (SendRequest()) return true;
        if (Terminated()) return false;
    }
    return false;
}

void TReceiveDataServerTCP::complete(std::uint32_t code, const QString& text, const std::uint8_t* rx,
                                     std::uint32_t rxLen) {
    if (type_ == 2) {
        // An RTU frame names no request: after a request that went out more
        // than once or ended without its answer, a late answer may still be
        // on its way, and the next request goes out on a new connection.
        // A peer known to send its answers twice gets every request on a new
        // connection, which the copy of the last answer cannot reach.
        if (transmissions_ > 1 || code != 0 || rxLen == 0 || repeats_) freshNeeded_ = true;
        if (code == 0 && rx && rxLen > 0) {
            lastAnswer_.assign(rx, rx + rxLen);
            lastRequest_.assign(current_.Tx.data(), current_.Tx.data() + current_.TxLen);
            lastExpected_ = current_.ExactLen ? current_.RxExpected : 255;
        }
    }
    if (code == 0 && rx && rxLen > 0) {
        // Answered through one transmission: the others' answers, should they
        // still come, belong to no request any more, so their rows end now.
        endUnansweredRows(current_.JournalEntry);
        // Only an answer in time ends a run of unanswered requests: a drive
        // that answers every request after its time-out is not answering.
        if (unanswered_ != 0 && answeredInTime()) {
            // The drive answering now may not be the one that fell silent
            // (another one behind a gateway): what was read of it is not kept.
            ++linkState().LinkSession;
            showUnanswered(unanswered_ = 0);
        }
    }
    FinishServedRequest(current_, rx, rxLen, code, text);
    hasCurrent_ = false;
    transmissions_ = 0;
    reconnects_ = 0;
    requestLate_ = false;
    answeredTransmission_ = -1;
}

bool TReceiveDataServerTCP::answeredInTime() const {
    return answeredTransmission_ == transmissions_ - 1 &&
           answerReadAtMs_ <= sendTimeMs_ + static_cast<std::int64_t>(current_.TimeoutMs);
}

void TReceiveDataServerTCP::showUnanswered(int inARow) {
    // Shown on the main thread only while the drive counts as found and the
    // link is not being restored: a panel the link's own events set later
    // ("Нет связи ", the reconnection) is never written over.
    postToMainThread([inARow] {
        const LinkControlState& st = linkControl().state;
        const LinkState& ls = linkState();
        if (!st.LinkFound || st.LinkLost || !ls.LinkUp || !(ls.TcpLinkUp || ls.RtuTcpLinkUp)) return;
        panel(2, inARow == 0 ? link_panel::kDeviceOnline : link_panel::deviceNotAnswering(inARow));
    });
}

void TReceiveDataServerTCP::countAnswer() {
    if (answerCounted_) return;
    answerCounted_ = true;
    countTcp(1);
}

void TReceiveDataServerTCP::countError() {
    if (errorCounted_) return;
    errorCounted_ = true;
    countTcp(2);
}

// Reads up to maxBytes of what is waiting, without waiting for more; returns the count.
int TReceiveDataServerTCP::dropWaiting(int maxBytes) {
    std::uint8_t buf[kFrameMax];
    int dropped = 0;
    while (dropped < maxBytes && !Terminated()) {
        std::unique_lock lock(shellLocks().SocketLock);
        const int fd = tcpLink().ServSock.fd;
        if (fd < 0) break;
        const ssize_t n = ::recv(fd, buf, static_cast<std::size_t>(std::min(kFrameMax, maxBytes - dropped)),
                                 MSG_DONTWAIT);
        if (n <= 0) break;
        dropped += static_cast<int>(n);
    }
    return dropped;
}

// Bytes that belong to no request: all of them go at once (up to the round's
// share), and the gateway's own error text among them is journalled.
void TReceiveDataServerTCP::dropStray() {
    std::uint8_t buf[kFrameMax];
    int total = 0;
    while (total < timing_.strayBytesPerRound && !Terminated()) {
        const int n = readSome(buf, kFrameMax, 0);
        if (n <= 0) break;
        total += n;
        QString text;
        int code = 0;
        if (MatchErrorText(buf, n, text, code)) {
            std::unique_lock jl(exchangeJournal().ExchJournalLock);
            JournalExchange(JournalDirection::Answer, 0, n, &text);
            JournalResult(false, 128, text);
        }
    }
}

// An RTU frame (with a valid CRC) fits the current request: its unit (unless
// the request went to address 0), its function, and a length that answer can
// have (an exception answer is 5 bytes with bit 7 of the function set).
bool TReceiveDataServerTCP::answersCurrent(const std::uint8_t* rx, int len) const {
    const std::uint8_t unit = current_.Tx[0];
    const std::uint8_t fn = current_.Tx[1];
    if (len < 5) return false;
    if (unit != 0 && rx[0] != unit) return false;
    if ((rx[1] & 0x7F) != fn) return false;
    if (rx[1] & 0x80) return len == 5;
    if (current_.ExactLen && current_.RxExpected != 255 && len != static_cast<int>(current_.RxExpected)) return false;
    return fitsCurrent(rx, len);
}

bool TReceiveDataServerTCP::fitsCurrent(const std::uint8_t* rx, int len) const {
    const std::uint32_t h = current_.HeaderLen;
    // A frame that ends before the fields it echoes, agreeing as far as it
    // goes, is this request's answer come short: a bad answer to tell, not
    // another request's to pass over (which would leave this one to time out).
    return compareAnswerEcho(current_.Tx.data() + h, current_.TxLen - h, rx, std::uint32_t(len), type_ == 2 ? 2 : 0) !=
           AnswerEcho::Other;
}

void TReceiveDataServerTCP::markRepeating() {
    freshNeeded_ = true;
    if (repeats_) return;
    repeats_ = true;
    protocolLine(QStringLiteral(u"Сервер повторяет ответы: каждый запрос пойдёт по новому соединению"));
}

void TReceiveDataServerTCP::keepLineQuiet() {
    if (guardMs_ <= 0 || Terminated()) return;
    const std::int64_t end = nowMs() + guardMs_;
    std::uint8_t buf[4 * kFrameMax];
    const std::uint8_t fn = lastRequest_.size() > 1 ? lastRequest_[1] : 0;
    int dropped = 0;
    bool frame = false;
    while (!Terminated()) {
        const std::int64_t left = end - nowMs();
        if (left <= 0) break;
        // readSome waits out the time unless the buffer fills or the connection ends.
        const int got = readSome(buf, int(sizeof buf), int(left));
        dropped += std::max(got, 0);
        if (got > 0 && !splitRtuAnswers(buf, std::size_t(got), fn, lastExpected_).frames.empty()) frame = true;
        if (got < int(sizeof buf)) break;
    }
    if (dropped == 0) return;
    protocolLine(QStringLiteral(u"Отброшено после ответа, байт: ") + QString::number(dropped));
    if (frame) markRepeating();
}

// Reads the answer of the current request. Modbus TCP answers are read by the
// length field of their header, until all of it came or the request's
// time-out ran out; RTU frames over TCP until their CRC holds or the answer
// pauses. An answer that is not this request's (another transaction on Modbus
// TCP; another unit, function or length on RTU over TCP) is dropped and the
// request waits on. Codes: 60 nothing read, 61 failure, 63 the rest of an
// answer never came.
bool TReceiveDataServerTCP::repeatsLastAnswer(const std::uint8_t* rx, int len) const {
    if (lastAnswer_.size() != std::size_t(len) || std::memcmp(lastAnswer_.data(), rx, std::size_t(len)) != 0) return false;
    // The same request asked again may well get the same answer.
    return lastRequest_.size() != current_.TxLen ||
           std::memcmp(lastRequest_.data(), current_.Tx.data(), current_.TxLen) != 0;
}

TReceiveDataServerTCP::Received TReceiveDataServerTCP::ReceiveAnswer(int waiting, int& code) {
    code = 0;
    answerReadAtMs_ = nowMs();
    try {
        // Every read of this answer ends by the request's deadline (bytes
        // already waiting get one pause of their own), however the bytes
        // trickle in: a peer sending one byte at a time holds the link no
        // longer than a silent one.
        const std::int64_t deadline =
            std::max<std::int64_t>(sendTimeMs_ + current_.TimeoutMs, nowMs() + timing_.rtuPieceGapMs);
        const auto timeLeft = [deadline] { return static_cast<int>(std::max<std::int64_t>(deadline - nowMs(), 0)); };
        if (type_ == 1) {
            std::uint8_t buf[6 + kFrameMax] = {};
            int got = readSome(buf, 6, timeLeft());
            std::size_t frameLen = 0;
            TcpAnswerState st = checkModbusTcpAnswer(buf, static_cast<std::size_t>(got), frameLen);
            if (st == TcpAnswerState::NeedMore && got == 6) {
                const std::size_t len = (static_cast<std::size_t>(buf[4]) << 8) | buf[5];
                got += readSome(buf + 6, static_cast<int>(len), timeLeft());
                st = checkModbusTcpAnswer(buf, static_cast<std::size_t>(got), frameLen);
            }
            countAnswer();
            answerText_ = exchangeHexText(buf, got);
            {
                std::lock_guard pl(requestPool().PoolLock);
                ProtLine(QStringLiteral(u"Ответ: "), answerText_);
            }
            if (got == 0) {
                code = 60;
                countError();
                return Received::Failed;
            }
            if (st == TcpAnswerState::Bad) {
                // Another protocol, or a length no answer has: what follows
                // cannot be framed, so what is waiting goes.
                dropWaiting(timing_.strayBytesPerRound);
                countError();
                return Received::Dropped;
            }
            if (st == TcpAnswerState::NeedMore) {
                code = 63;
                countError();
                return Received::Failed;
            }
            const std::uint16_t id = static_cast<std::uint16_t>((buf[0] << 8) | buf[1]);
            if (static_cast<std::uint16_t>(id - firstTxId_) > static_cast<std::uint16_t>(lastTxId_ - firstTxId_)) {
                // Not an answer to a transmission of this request: one to an
                // earlier request, come late.
                countError();
                return Received::Dropped;
            }
            const std::uint32_t len = static_cast<std::uint32_t>(frameLen - 6);
            // A unit asked by its address answers with that address; 0 and
            // 0xFF ask whatever stands behind the connection.
            const std::uint8_t unitAsked = current_.Tx[current_.HeaderLen];
            const bool otherUnit = unitAsked != 0 && unitAsked != 0xFF && buf[6] != unitAsked;
            if (otherUnit || !fitsCurrent(buf + 6, int(len))) {
                // Its own transaction, but the fields it echoes are another
                // request's: a wrong answer, and the request waits on.
                countError();
                return Received::Dropped;
            }
            std::memcpy(rx_, buf + 6, len);
            rxCount_ = static_cast<int>(len);
            lastAnswerLength_ = static_cast<int>(len);
            // Its transaction names the transmission it answers.
            stampAnswer(lastBytesAt_, static_cast<std::uint16_t>(id - firstTxId_));
            return Received::Answer;
        }
        // RTU frames over TCP: what is waiting is cut into frames; the last one
        // that fits this request is its answer (what came before it is older:
        // a late answer, or a copy of the answer before). A frame repeating
        // the previous request's answer byte for byte is taken only when no
        // other follows it shortly.
        std::uint8_t buf[4 * kFrameMax];
        const int cap = int(sizeof buf);
        int got = readSome(buf, std::min(std::max(waiting, 1), cap), 0);
        // When each stretch of the buffer came in (its end, its time).
        std::vector<std::pair<int, QDateTime>> arrivals;
        if (got > 0) arrivals.emplace_back(got, lastBytesAt_);
        const std::uint32_t expected = current_.ExactLen ? current_.RxExpected : 255;
        RtuSplit split;
        int pick = -1;
        bool settled = false;
        bool outOfTime = false;
        for (;;) {
            split = splitRtuAnswers(buf, std::size_t(got), current_.Tx[1], expected);
            pick = -1;
            for (std::size_t i = 0; i < split.frames.size(); ++i)
                if (answersCurrent(buf + split.frames[i].offset, int(split.frames[i].length))) pick = int(i);
            const bool restOpen = split.restAt < std::size_t(got);
            const bool doubtful = pick >= 0 && !settled &&
                                  repeatsLastAnswer(buf + split.frames[std::size_t(pick)].offset,
                                                    int(split.frames[std::size_t(pick)].length));
            if ((!restOpen && !doubtful) || got >= cap || Terminated()) break;
            if (timeLeft() == 0) {
                // The deadline came with the answer still open: it ran out
                // reading the rest, whatever came so far.
                if (restOpen && pick < 0) {
                    outOfTime = true;
                }
                break;
            }
            // A frame passed on in pieces: more follows within the pause.
            const int more = readSome(buf + got, cap - got,
                                      std::min(restOpen ? timing_.rtuPieceGapMs : timing_.rtuRepeatSettleMs, timeLeft()));
            if (more > 0) {
                got += more;
                arrivals.emplace_back(got, lastBytesAt_);
                continue;
            }
            if (restOpen) break;
            settled = true;
        }
        countAnswer();
        if (got == 0) {
            code = 60;
            countError();
            return Received::Failed;
        }
        answerText_ = exchangeHexText(buf, got);
        {
            std::lock_guard pl(requestPool().PoolLock);
            ProtLine(QStringLiteral(u"Ответ: "), answerText_);
        }
        if (outOfTime) {
            code = 63;
            countError();
            return Received::Failed;
        }
        if (pick >= 0) {
            const RtuFrameSpan& f = split.frames[std::size_t(pick)];
            // A frame passed over that repeats an answer (the one before, or
            // this very one to a request sent once) shows a peer that sends
            // its answers twice.
            for (int i = 0; i < pick; ++i) {
                const RtuFrameSpan& e = split.frames[std::size_t(i)];
                const bool same = e.length == f.length && std::memcmp(buf + e.offset, buf + f.offset, f.length) == 0;
                const bool copy = (same && transmissions_ == 1) || repeatsLastAnswer(buf + e.offset, int(e.length));
                if (copy) markRepeating();
            }
            std::memcpy(rx_, buf + f.offset, f.length);
            rxCount_ = int(f.length);
            lastAnswerLength_ = rxCount_;
            // RTU frames name no transmission: answers come in the order the
            // requests went out, so each frame of this request before the one
            // taken answered one transmission, and the one taken the next.
            int earlier = 0;
            for (int i = 0; i < pick; ++i)
                if (answersCurrent(buf + split.frames[std::size_t(i)].offset, int(split.frames[std::size_t(i)].length)))
                    ++earlier;
            stampAnswer(arrivalOf(arrivals, int(f.offset + f.length)), earlier);
            return Received::Answer;
        }
        if (split.restAt >= std::size_t(got)) {
            // Whole frames, none of them this request's.
            countError();
            return Received::Dropped;
        }
        // Bytes that make no frame: the answer came damaged.
        if (got > kFrameMax) {
            code = 62;
            countError();
            return Received::Failed;
        }
        std::memcpy(rx_, buf, std::size_t(got));
        rxCount_ = got;
        lastAnswerLength_ = got;
        stampAnswer(arrivalOf(arrivals, got), 0);
        return Received::Answer;
    } catch (...) {
        code = 61;
        countError();
        return Received::Failed;
    }
}

QDateTime TReceiveDataServerTCP::arrivalOf(const std::vector<std::pair<int, QDateTime>>& arrivals, int end) {
    for (const auto& [upTo, at] : arrivals)
        if (upTo >= end) return at;
    return arrivals.empty() ? QDateTime() : arrivals.back().second;
}

void TReceiveDataServerTCP::stampAnswer(const QDateTime& at, int transmission) {
    current_.AnswerTime = at;
    answeredTransmission_ = transmission;
    current_.JournalEntry = 0;
    if (sentEntries_.empty()) return;
    const std::size_t i = std::min<std::size_t>(std::size_t(std::max(0, transmission)), sentEntries_.size() - 1);
    current_.JournalEntry = sentEntries_[i];
}

// The link gives up: what is pending fails, and the main window takes the link down.
void TReceiveDataServerTCP::linkDown(const QString& why) {
    addLogLineFromAnyThread(QStringLiteral(u"Связь закрыта: ") + why, 0xFFFF0000u);
    {
        std::unique_lock lock(shellLocks().SocketLock);
        closeSocket(tcpLink().ServSock);
    }
    down_ = true;
    // The link is no longer supervised: a probe failing with it reports nothing more.
    linkState().LastExchangeAlive = false;
    failPending();
    mainSink().post(WM_LinkState, 0, 7);
}

// Completes the current request and every pending one with 64: no answer can come.
void TReceiveDataServerTCP::failPending() {
    lastAnswerLength_ = 0;
    if (hasCurrent_) complete(64, QString(), nullptr, 0);
    while (!Terminated() && TakePendingRequest(current_)) {
        hasCurrent_ = true;
        complete(64, QString(), nullptr, 0);
    }
}

void TReceiveDataServerTCP::endUnansweredRows(std::uint64_t answered) {
    if (!hasCurrent_) return;
    const int fn = type_ == 1 ? current_.Tx[7] : current_.Tx[1];
    std::unique_lock jl(exchangeJournal().ExchJournalLock);
    for (const std::uint64_t serial : sentEntries_)
        if (serial != answered) JournalUnanswered(fn, serial);
}

void TReceiveDataServerTCP::reconnect() {
    // No answer to what went out on the connection being closed can come now.
    endUnansweredRows();
    TcpLinkState& tl = tcpLink();
    {
        std::unique_lock lock(shellLocks().SocketLock);
        closeSocket(tl.ServSock);
    }
    protocolLine(QStringLiteral(u"<------ 5 раз не получили ответСокет закрыт"));
    {
        std::lock_guard pl(requestPool().PoolLock);
        ProtLine(QStringLiteral(u" <------ 5 раз не получили ответ"), QStringLiteral(u"Сокет закрыт"));
    }
    connectAgain();
}

bool TReceiveDataServerTCP::freshConnection() {
    freshNeeded_ = false;
    TcpLinkState& tl = tcpLink();
    {
        std::unique_lock lock(shellLocks().SocketLock);
        closeSocket(tl.ServSock);
    }
    protocolLine(QStringLiteral(u"Сокет открыт заново: ответ на прежний запрос мог опоздать"));
    if (ServSockConnect(tl.ServSock, port_, address_)) {
        connectedAtMs_ = nowMs();
        return true;
    }
    connectAgain();
    return !down_ && !Terminated();
}

void TReceiveDataServerTCP::connectAgain() {
    TcpLinkState& tl = tcpLink();
    bool connected = false;
    for (int attempt = 0; attempt < timing_.reconnectAttempts && !Terminated(); ++attempt) {
        if (ServSockConnect(tl.ServSock, port_, address_)) {
            connected = true;
            break;
        }
        if (!reconnectNotified_) {
            mainSink().post(WM_LinkState, 0, 202);
            reconnectNotified_ = true;
        }
        if (attempt + 1 < timing_.reconnectAttempts) {
            const std::int64_t grown = std::int64_t(std::max(1, timing_.reconnectFirstPauseMs)) << std::min(attempt, 20);
            const int pause = int(std::min<std::int64_t>(grown, timing_.reconnectPauseMs));
            for (int waited = 0; waited < pause && !Terminated(); waited += timing_.reconnectStepMs)
                clock().sleepFor(Millis(std::max(1, timing_.reconnectStepMs)));
        }
    }
    if (Terminated()) return;
    if (reconnectNotified_) {
        mainSink().post(WM_LinkState, 0, 203);
        reconnectNotified_ = false;
    }
    if (connected) {
        connectedAtMs_ = nowMs();
        // The request stays current; its time-out, long past, sends it again.
        transmissions_ = 0;
        return;
    }
    {
        std::lock_guard pl(requestPool().PoolLock);
        ProtLine(QStringLiteral(u" <------Истекло время ожидания ответа"), QString());
    }
    linkDown(QStringLiteral(u"сервер не принимает соединение"));
}

// The current request went unanswered (four transmissions) or its connection
// was closed: a new connection, unless the request has had its share of them.
void TReceiveDataServerTCP::reconnectForCurrent() {
    if (reconnects_ >= timing_.reconnectsPerRequest) {
        {
            std::lock_guard pl(requestPool().PoolLock);
            ProtLine(QStringLiteral(u" <------Истекло время ожидания ответа"), QString());
        }
        linkDown(QStringLiteral(u"привод не ответил на запрос и после нового соединения"));
        return;
    }
    ++reconnects_;
    reconnect();
}

// The server closed the connection.
void TReceiveDataServerTCP::serverClosed() {
    if (hasCurrent_) {
        reconnectForCurrent();
        return;
    }
    // A server that drops every connection at once serves nobody; one that
    // closes a connection left idle for a while is connected again.
    if (nowMs() - connectedAtMs_ < timing_.shortConnectionMs) {
        if (++shortConnections_ >= timing_.shortConnectionsMax) {
            linkDown(QStringLiteral(u"сервер закрывает каждое соединение сразу"));
            return;
        }
    } else {
        shortConnections_ = 0;
    }
    reconnect();
}

void TReceiveDataServerTCP::round() {
    if (down_) {
        // Reported down: until the main window stops the thread, requests fail at once.
        failPending();
        return;
    }
    int waiting = 0;
    const bool queried = socketQuery(waiting);
    mainSink().post(WM_ExchangeStat, 0, 0);
    if (!queried) {
        failPending();
        return;
    }
    if (waiting < 0) {
        // The server closed the connection: connect again at once and send the
        // current request again, rather than sending into a closed socket.
        Pause(timing_.retryPauseMs);
        if (!Terminated()) serverClosed();
        return;
    }
    if (waiting > 0 && !hasCurrent_) {
        dropStray();
        // A pending request goes out in this same round.
    } else if (waiting > 0 && hasCurrent_) {
        int code = 0;
        const Received got = ReceiveAnswer(waiting, code);
        if (got == Received::Failed) {
            // Counted where it failed: one error for the transmission.
            complete(static_cast<std::uint32_t>(code), QString(), nullptr, 0);
            return;
        }
        if (got == Received::Answer) {
            std::uint32_t rxLen = static_cast<std::uint32_t>(rxCount_);
            if (current_.AddCRC && !checkModbusCRC(rx_, rxLen)) {
                rxLen = 0;
                lastAnswerLength_ = 0;
                countError();
                QString text;
                int errCode = 0;
                if (MatchErrorText(rx_, rxCount_, text, errCode)) {
                    complete(128, text, nullptr, 0);
                    return;
                }
            }
            if (lastAnswerLength_ > 0) {
                shortConnections_ = 0;
                complete(0, QString(), rx_, rxLen);
                // A next request on the same connection waits out the guard time.
                if (type_ == 2 && !freshNeeded_) keepLineQuiet();
            } else {
                countError();
                complete(kDamagedAnswerErrorCode, QStringLiteral(u"Принято ") + QString::number(rxCount_) + QStringLiteral(u"байт"), nullptr,
                         0);
            }
            return;
        }
        // Dropped: the request waits on, and its time-out runs below.
    }
    if (!hasCurrent_) {
        if (freshNeeded_ && !freshConnection()) return;
        if (!TakePendingRequest(current_)) return;
        hasCurrent_ = true;
        transmissions_ = 0;
        reconnects_ = 0;
        requestLate_ = false;
        answeredTransmission_ = -1;
        if (!sendWithRetries(3)) {
            if (Terminated()) return;
            complete(66, QStringLiteral(u"Ошибка записи данных на сервер"), nullptr, 0);
            down_ = true;
            mainSink().post(WM_LinkState, 0, 7);
        }
        return;
    }
    if (nowMs() < sendTimeMs_ + static_cast<std::int64_t>(current_.TimeoutMs)) return;
    // A transmission left unanswered is an error of the exchange, and its
    // journal row says so rather than waiting on.
    countError();
    endUnansweredRows();
    if (!requestLate_) {
        // Counted once per request, however many of its transmissions time out.
        requestLate_ = true;
        // The drive fell silent: the one that answers next may be another.
        if (unanswered_ == 0) ++linkState().LinkSession;
        showUnanswered(++unanswered_);
    }
    if (transmissions_ <= 3) {
        if (!sendWithRetries(3)) {
            if (Terminated()) return;
            complete(66, QStringLiteral(u"Ошибка записи данных в сервер"), nullptr, 0);
            protocolLine(QStringLiteral(u"<------Ошибка записи данных в сервер"));
        }
        return;
    }
    Pause(timing_.retryPauseMs);
    if (!Terminated()) reconnectForCurrent();
}

// ---------------------------------------------------------------------------
// The job thread and the supervision

TTheadSocketTCP::~TTheadSocketTCP() {
    TerminateAndWait();
}

QString TTheadSocketTCP::ResultText() const {
    std::lock_guard lk(mutex_);
    return result_;
}

void TTheadSocketTCP::Execute() {
    if (mode_ != 6 || Terminated()) return;
    tcpLink().LinkFound = 1;
    {
        std::lock_guard lk(mutex_);
        result_ = QStringLiteral(u"Брак опроса (2В) СУ");
    }
    QString refusal;
    if (ProbeDrive(terminateFlag(), &refusal)) {
        std::lock_guard lk(mutex_);
        result_ = QStringLiteral("OK");
    } else if (!refusal.isEmpty()) {
        // The drive answered, refusing: not a silence.
        std::lock_guard lk(mutex_);
        result_ = refusal;
    }
}

TCheckControll::~TCheckControll() {
    TerminateAndWait();
}

bool TCheckControll::sleepSliced(int ms, int step) {
    for (int waited = 0; waited < ms; waited += step) {
        if (Terminated()) return false;
        clock().sleepFor(Millis(step));
    }
    return !Terminated();
}

void TCheckControll::Execute() {
    LinkState& ls = linkState();
    const TcpLinkTiming timing = tcpLink().timing;
    while (!Terminated()) {
        // The probe never competes with a drive operation that polls.
        if (configuredTcpUp() && ls.PollingOperations > 0) {
            sleepSliced(timing.supervisionBusyMs, 1);
            continue;
        }
        if (!ls.LastExchangeAlive) {
            sleepSliced(timing.supervisionIdleMs, std::min(timing.supervisionIdleMs, 50));
            continue;
        }
        ProbeDrive(terminateFlag());
        sleepSliced(timing.supervisionPauseMs, std::max(1, timing.supervisionPauseMs / 100));
    }
}

// ---------------------------------------------------------------------------
// Starting and stopping (main thread)

namespace {

void stopReceiveThread() {
    TcpLinkState& tl = tcpLink();
    if (!stopAndRelease(tl.ReceiveThread)) return;
    // The end handler of the link thread.
    LinkState& ls = linkState();
    ls.LinkUp = 0;
    ls.LastExchangeAlive = false;
    hook(tl.ProcessMessages);
    StopSerialLink();
    if (tl.LayoutConnectButton) tl.LayoutConnectButton(false);
}

void jobThreadEnded() {
    TcpLinkState& tl = tcpLink();
    if (!tl.JobThread || !tl.JobThread->Finished()) return;
    // Out of the registration before the wait (see stopAndRelease).
    const std::unique_ptr<TTheadSocketTCP> job = std::move(tl.JobThread);
    job->WaitFor();
    const QString result = job->ResultText();
    if (result == QStringLiteral("OK")) {
        panel(5, link_panel::kDeviceFound);
        if (tl.LayoutConnectButton) tl.LayoutConnectButton(true);
        linkEvent(6);
    } else {
        // A refusal of the probe is told with its exception code, an answer
        // that did not read with what was wrong with it.
        const bool told = result.startsWith(QStringLiteral(u"Отказ привода")) ||
                          result.startsWith(QStringLiteral(u"Неверный ответ привода"));
        const QString text = told ? link_panel::kDeviceNotFound + QStringLiteral(": ") + result : link_panel::kDeviceNotFound;
        panel(5, text);
        // Panel 5 soon shows the exchange counters again: the verdict also
        // stays where the user reads, the status text and the log.
        panel(3, text);
        LogLinkNote(text);
        linkEvent(27);
    }
}

void stopJobThread() { stopAndRelease(tcpLink().JobThread); }

void sleepMainThread(int ms) {
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    while (Steady::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
}

}  // namespace

bool StartTcpLink() {
    TcpLinkState& tl = tcpLink();
    LinkState& ls = linkState();
    const int type = ls.TipProtocolConect;
    if (type != 1 && type != 2) return false;
    if (tl.BusyCursor) tl.BusyCursor(true);
    panel(5, link_panel::kCreatingSocket);
    for (int i = 3; i < 6; ++i) mainState().ExchCounters[static_cast<std::size_t>(i)] = 0;
    if (tl.LayoutConnectButton) tl.LayoutConnectButton(false);
    StopSerialLink();
    ++ls.LinkSession;
    ls.LinkUp = 1;
    ls.LinkSwitchedOn = true;
    ls.LastExchangeAlive = false;
    CancelAllRequests(0);
    beginIdentification();
    hook(tl.CloseLinkSettingsWindow);
    hook(tl.ProcessMessages);
    if (type == 1) ls.TcpLinkUp = 1;
    else ls.RtuTcpLinkUp = 1;
    tl.ProtocolUsed = true;
    OpenProtocolFile();
    const bool connected = type == 1 ? ConnectServer(tl.ServSock, tl.settings.NomPort, tl.settings.Adres)
                                     : ConnectServer(tl.ServSock, tl.settings.NomPortZ, tl.settings.AdresZ);
    if (connected) {
        if (tl.LayoutConnectButton) tl.LayoutConnectButton(true);
        stopReceiveThread();
        ls.LinkUp = 1;  // the old thread's end handler took it down
        tl.ReceiveThread = std::make_unique<TReceiveDataServerTCP>(type);
        tl.ReceiveThread->Start();
        sleepMainThread(tl.timing.startPauseMs);
        if (!tl.JobThread) {
            tl.JobThread = std::make_unique<TTheadSocketTCP>(6);
            tl.JobThread->AfterEnd = [] { postToMainThread([] { jobThreadEnded(); }); };
            tl.JobThread->Start();
        }
        SocketLogFileDate(QStringLiteral(u"  ------>Cокет открыт"), journalNow());
        hook(tl.OpenJournalWindow);
    } else if (ls.TcpLinkUp || ls.RtuTcpLinkUp) {
        // Nothing serves a link that did not connect: it is closed again, so
        // that no request waits on it and the user can correct the settings
        // and connect anew.
        CloseTcpLink();
    }
    if (tl.BusyCursor) tl.BusyCursor(false);
    return connected;
}

void CloseTcpLink() {
    TcpLinkState& tl = tcpLink();
    hook(tl.EnableParametersMenu);
    if (tl.LayoutConnectButton) tl.LayoutConnectButton(false);
    if (tl.ProtocolUsed) {
        SocketLog(QStringLiteral(u"Cокет закрыт"), journalNow());
        CloseProtocolFile();
        tl.ProtocolUsed = false;
    }
    panel(5, link_panel::kSocketClosed);
    LinkState& ls = linkState();
    ls.TcpLinkUp = 0;
    ls.RtuTcpLinkUp = 0;
    ls.LinkUp = 0;
    // The link stays switched on: a link the program took down (lost, given
    // up, broken off in the wait window, or never connected) leaves requests
    // unanswered until the user switches it off or connects again, so that
    // nothing the engineer meant for the drive lands in the simulation.
}

void StopLink() {
    TcpLinkState& tl = tcpLink();
    LinkState& ls = linkState();
    const bool tcpUp = configuredTcpUp();
    if (tcpUp) {
        // Ends any socket call the thread is in; the socket is closed once it stopped.
        if (tl.ReceiveThread) tl.ReceiveThread->Terminate();
        std::unique_lock lock(shellLocks().SocketLock);
        if (tl.ServSock.fd >= 0) ::shutdown(tl.ServSock.fd, SHUT_RDWR);
    }
    StopSerialLink();
    ls.LinkUp = 0;
    ls.LastExchangeAlive = false;
    hook(tl.ProcessMessages);
    // The link a connect would open again, as before the first connection.
    panel(0, linkPanelText(0));
    panel(1, linkPanelText(1));
    if (tcpUp) stopReceiveThread();
    {
        std::unique_lock lock(shellLocks().SocketLock);
        closeSocket(tl.ServSock);
    }
    CloseTcpLink();
}

void HandleTcpLinkDown() {
    TcpLinkState& tl = tcpLink();
    LinkState& ls = linkState();
    ls.LinkUp = 0;
    stopReceiveThread();
    stopJobThread();
    if (ls.TcpLinkUp || ls.RtuTcpLinkUp) ls.LastExchangeAlive = false;
    if (configuredTcpUp()) {
        StopSerialLink();
        panel(2, link_panel::kSocketOff);
        hook(tl.EnableParametersMenu);
        StopLink();
    }
}

void StartSupervision() {
    TcpLinkState& tl = tcpLink();
    const LinkState& ls = linkState();
    if (tl.Supervision || !(ls.TcpLinkUp || ls.RtuTcpLinkUp)) return;
    tl.Supervision = std::make_unique<TCheckControll>();
    tl.Supervision->Start();
}

void StopTcpLinkThreads() {
    TcpLinkState& tl = tcpLink();
    stopAndRelease(tl.Supervision);
    stopJobThread();
    if (tl.ReceiveThread) {
        tl.ReceiveThread->Terminate();
        {
            std::unique_lock lock(shellLocks().SocketLock);
            if (tl.ServSock.fd >= 0) ::shutdown(tl.ServSock.fd, SHUT_RDWR);
        }
        stopReceiveThread();
    }
}

bool tcpLinkRunning() { return tcpLink().ReceiveThread != nullptr; }

void installTcpLinkServices() {
    ShellServices& sv = shellServices();
    sv.TipProtocolConect = [] { return linkState().TipProtocolConect.load(); };
    sv.SpeedButton3Click = [] {
        const int type = linkState().TipProtocolConect;
        if (type == 0) {
            SpeedButton3Click();
        } else if (tcpLinkRunning() || linkState().TcpLinkUp || linkState().RtuTcpLinkUp) {
            StopLink();
        } else {
            StartTcpLink();
        }
    };
    sv.StopLinkThreads = [] {
        StopTcpLinkThreads();
        StopSerialLink();
        if (linkState().TcpLinkUp || linkState().RtuTcpLinkUp) StopLink();
    };
}

HookList hookList(const TcpLinkState& s) {
    return {
        requiredHook("LayoutConnectButton", s.LayoutConnectButton),
        requiredHook("BusyCursor", s.BusyCursor),
        requiredHook("CloseLinkSettingsWindow", s.CloseLinkSettingsWindow),
        requiredHook("OpenJournalWindow", s.OpenJournalWindow),
        requiredHook("EnableParametersMenu", s.EnableParametersMenu),
        requiredHook("ProcessMessages", s.ProcessMessages),
    };
}

}  // namespace movra
