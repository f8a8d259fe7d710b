#include "drive_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/modbus_crc.h"

namespace movra::drivesim {
namespace {

constexpr long long kRtuIdleMs = 20;    // a frame of unknown length ends after this silence
constexpr long long kRtuStaleMs = 1000; // a frame of known length still incomplete after this is dropped
constexpr std::size_t kFrameMax = 256;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int rtuRequestLength(const std::uint8_t* b, std::size_t n) {
    if (n < 2) return 0;
    switch (b[1]) {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06:
        case 0x66: case 0x67:
            return 8;
        case 0x0F: case 0x10:
            return n < 7 ? 0 : 9 + b[6];
        case 0x2B:
            return 7;
        case 0x68:
            return 10;
        case 0x69:
            return n < 8 ? 0 : 10 + 2 * b[7];
        case 0x72:
            return 6;
        default:
            return -1;
    }
}

DriveServer::DriveServer(RtuExchange exchange, std::uint8_t unit, Faults faults)
    : exchange_(std::move(exchange)), unit_(unit), faults_(faults) {}

DriveServer::~DriveServer() {
    for (Client& c : clients_) ::close(c.fd);
    if (ptySlave_ >= 0) ::close(ptySlave_);
    if (!ptyLink_.empty()) ::unlink(ptyLink_.c_str());
    if (tcpFd_ >= 0) ::close(tcpFd_);
    if (rtuFd_ >= 0) ::close(rtuFd_);
}

bool DriveServer::listenOn(std::uint16_t port, int& fd, std::uint16_t& bound, std::string& error) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        fd = -1;
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

bool DriveServer::listenModbusTcp(std::uint16_t port, std::string& error) {
    return listenOn(port, tcpFd_, tcpPort_, error);
}

bool DriveServer::listenRtuOverTcp(std::uint16_t port, std::string& error) {
    return listenOn(port, rtuFd_, rtuPort_, error);
}

bool DriveServer::servePseudoTerminal(const std::string& linkPath, std::string& error) {
    // Only a symbolic link (an earlier simulator's) may be replaced: a user's
    // file or device at that path is never removed.
    struct stat st {};
    if (::lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = "exists and is not a symbolic link";
        return false;
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = std::strerror(errno);
        if (master >= 0) ::close(master);
        return false;
    }
    const char* name = ::ptsname(master);
    ptySlave_ = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (ptySlave_ < 0) {
        error = std::strerror(errno);
        ::close(master);
        return false;
    }
    termios t{};
    ::tcgetattr(ptySlave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(ptySlave_, TCSANOW, &t);
    if (::lstat(linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(linkPath.c_str());
    if (::symlink(name, linkPath.c_str()) != 0) {
        error = std::strerror(errno);
        ::close(master);
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ptyLink_ = linkPath;
    Client c;
    c.fd = master;
    c.rtu = true;
    c.pty = true;
    clients_.push_back(std::move(c));
    return true;
}

void DriveServer::acceptAll(int listenFd, bool rtu) {
    // Every pending connection, not one per round.
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Client c;
        c.fd = fd;
        c.rtu = rtu;
        clients_.push_back(std::move(c));
    }
}

bool DriveServer::readClient(Client& c) {
    std::uint8_t buf[1024];
    for (;;) {
        const std::size_t room = kInputCap - std::min(kInputCap, c.in.size());
        if (room == 0) {
            // A peer that floods with bytes no request is made of.
            if (!c.pty) return false;
            c.in.clear();
            continue;
        }
        const ssize_t n = c.pty ? ::read(c.fd, buf, std::min(sizeof buf, room))
                                : ::recv(c.fd, buf, std::min(sizeof buf, room), 0);
        if (n > 0) {
            const long long now = nowMs();
            if (c.pty && !c.in.empty() && now - c.lastByteMs >= kRtuIdleMs) {
                // On a line a silence ends a frame: a request it ended is
                // served, and bytes before it that formed none go, so the
                // frame after the silence starts clean.
                serveRtu(c, now);
                c.in.clear();
            }
            c.in.insert(c.in.end(), buf, buf + n);
            c.lastByteMs = now;
            if (static_cast<std::size_t>(n) < std::min(sizeof buf, room)) return true;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
        return c.pty;  // the terminal stays; a socket that closed or failed goes
    }
}

bool DriveServer::flushClient(Client& c) {
    const long long now = nowMs();
    while (!c.out.empty()) {
        Chunk& k = c.out.front();
        if (k.notBeforeMs > now) return true;
        const ssize_t n = c.pty ? ::write(c.fd, k.bytes.data(), k.bytes.size())
                                : ::send(c.fd, k.bytes.data(), k.bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
            if (c.pty) {  // nobody on the terminal: the answer is lost, as on a line
                c.outBytes -= k.bytes.size();
                c.out.erase(c.out.begin());
                continue;
            }
            return false;
        }
        c.outBytes -= static_cast<std::size_t>(n);
        k.bytes.erase(k.bytes.begin(), k.bytes.begin() + n);
        if (!k.bytes.empty()) return true;
        c.out.erase(c.out.begin());
    }
    return !c.closing;
}

void DriveServer::send(Client& c, const std::uint8_t* data, std::size_t len) {
    const bool on = faults_.on();
    if ((on && faults_.silence) || len == 0) return;
    long long at = nowMs() + (on ? faults_.delayMs : 0);
    if (!c.out.empty()) at = std::max(at, c.out.back().notBeforeMs);
    std::size_t first = len;
    if (on && faults_.split && len > 1) first = len / 2;
    c.out.push_back({std::vector<std::uint8_t>(data, data + first), at});
    if (first < len) c.out.push_back({std::vector<std::uint8_t>(data + first, data + len), at + faults_.splitPauseMs});
    c.outBytes += len;
    if (on && faults_.repeatMs >= 0) {
        // A gateway that passes a late answer on twice.
        c.out.push_back({std::vector<std::uint8_t>(data, data + len), c.out.back().notBeforeMs + faults_.repeatMs});
        c.outBytes += len;
    }
}

int DriveServer::answerRtu(std::uint8_t* buf, std::size_t len) {
    if (len < 4 || len > 255 || !checkModbusCRC(buf, len)) return 0;
    // The serial link's broadcast identification probe is answered by the drive.
    if (buf[0] == 0 && buf[1] == 0x2B) {
        buf[0] = unit_;
        appendModbusCRC(buf, len - 2);
    }
    int n = exchange_(buf, static_cast<std::uint8_t>(len));
    if (n < 5 || n > static_cast<int>(kFrameMax)) return 0;
    if (faults_.shortAnswer && faults_.on() && n > 5) {
        // A frame correct in itself (its CRC, its MBAP length) that ends two
        // bytes early: what the master must find by the function's own shape.
        n -= 2;
        appendModbusCRC(buf, std::size_t(n) - 2);
    }
    return n;
}

void DriveServer::serveTcp(Client& c) {
    while (!c.closing && c.in.size() >= 6 && c.outBytes < kOutputCap) {
        const std::size_t len = (std::size_t(c.in[4]) << 8) | c.in[5];
        const bool protocolOk = c.in[2] == 0 && c.in[3] == 0;
        if (!protocolOk || len < 2 || len > 254) {
            // Not a Modbus TCP header: nothing after it can be framed again.
            c.in.clear();
            c.closing = true;
            return;
        }
        if (c.in.size() < 6 + len) return;
        std::uint8_t buf[kFrameMax + 8] = {};
        std::memcpy(buf, c.in.data() + 6, len);
        const std::uint8_t header[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        const std::uint8_t unitAsked = buf[0];
        c.in.erase(c.in.begin(), c.in.begin() + long(6 + len));
        // Unit 0xFF is what most Modbus TCP clients send by default, and unit 0
        // what the program addresses once its identification over TCP took the
        // unit of the answer: on TCP both mean the drive itself, not a broadcast.
        if (unitAsked == 0xFF || unitAsked == 0x00) buf[0] = unit_;
        int n = 0;
        if (len + 2 > 255) {
            // No request of the drive is that long; the firmware would refuse it too.
            buf[1] |= 0x80;
            buf[2] = 0x03;
            n = 5;
        } else {
            appendModbusCRC(buf, len);
            n = answerRtu(buf, len + 2);
        }
        if (n < 5) continue;
        std::uint8_t out[kFrameMax + 8];
        const std::size_t pdu = std::size_t(n) - 2;  // unit, function, data; no CRC on TCP
        std::memcpy(out, header, 4);
        out[4] = std::uint8_t(pdu >> 8);
        out[5] = std::uint8_t(pdu);
        std::memcpy(out + 6, buf, pdu);
        out[6] = unitAsked;
        send(c, out, 6 + pdu);
    }
}

// Where a whole request of a known length with a good CRC begins, from `from`
// on; the size when none does.
static std::size_t nextRequestAt(const std::vector<std::uint8_t>& in, std::size_t from) {
    for (std::size_t q = from; q + 4 <= in.size(); ++q) {
        const int want = rtuRequestLength(in.data() + q, in.size() - q);
        if (want >= 4 && q + std::size_t(want) <= in.size() && std::size_t(want) <= kFrameMax &&
            checkModbusCRC(in.data() + q, std::size_t(want)))
            return q;
    }
    return in.size();
}

void DriveServer::serveRtu(Client& c, long long now) {
    const bool idle = !c.in.empty() && now - c.lastByteMs >= kRtuIdleMs;
    while (!c.in.empty() && c.outBytes < kOutputCap) {
        int want = rtuRequestLength(c.in.data(), c.in.size());
        // Unknown function: the frame ends with the line's silence.
        if (want < 0 && idle) want = static_cast<int>(std::min(c.in.size(), kFrameMax));
        const bool whole = want > 0 && c.in.size() >= static_cast<std::size_t>(want);
        if (whole && checkModbusCRC(c.in.data(), std::min<std::size_t>(static_cast<std::size_t>(want), kFrameMax))) {
            std::uint8_t buf[kFrameMax + 8] = {};
            const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(want), kFrameMax);
            std::memcpy(buf, c.in.data(), len);
            c.in.erase(c.in.begin(), c.in.begin() + long(len));
            const int n = answerRtu(buf, len);
            if (n < 5) continue;
            if (faults_.badCrc && faults_.on()) buf[n - 1] ^= 0xFF;
            send(c, buf, static_cast<std::size_t>(n));
            continue;
        }
        // No request starts here (a fragment, a damaged frame): as a drive
        // does, look for the one that starts later.
        const std::size_t next = nextRequestAt(c.in, 1);
        if (next < c.in.size()) {
            c.in.erase(c.in.begin(), c.in.begin() + long(next));
            continue;
        }
        if (whole && rtuRequestLength(c.in.data(), c.in.size()) < 0) {
            c.in.clear();  // a frame of an unknown function that the silence ended, damaged
            return;
        }
        if (whole) {
            // A damaged frame of a known length: its first byte goes, and what
            // follows may be the start of a request still arriving.
            c.in.erase(c.in.begin());
            continue;
        }
        // A frame of known length split by a pause is completed by what
        // follows; only one that stays incomplete for long is dropped.
        if (now - c.lastByteMs >= kRtuStaleMs) c.in.clear();
        return;
    }
}

void DriveServer::run(const std::atomic<bool>& stop) {
    const long long period = cycle_ ? std::max(cycleMs_, 1) : 0;
    long long nextCycle = nowMs() + period;
    while (!stop) {
        std::vector<pollfd> fds;
        if (tcpFd_ >= 0) fds.push_back({tcpFd_, POLLIN, 0});
        if (rtuFd_ >= 0) fds.push_back({rtuFd_, POLLIN, 0});
        const std::size_t first = fds.size();
        const long long before = nowMs();
        for (const Client& c : clients_) {
            short ev = 0;
            // A client whose answers pile up is not read until it takes them.
            if (c.outBytes < kOutputCap && !c.closing) ev |= POLLIN;
            if (!c.out.empty() && c.out.front().notBeforeMs <= before) ev |= POLLOUT;
            fds.push_back({c.fd, ev, 0});
        }
        const int wait = period ? int(std::clamp<long long>(nextCycle - before, 0, 10)) : 10;
        const int r = ::poll(fds.data(), fds.size(), wait);
        if (r < 0 && errno != EINTR) break;
        std::size_t i = 0;
        if (tcpFd_ >= 0 && (fds[i++].revents & POLLIN)) acceptAll(tcpFd_, false);
        if (rtuFd_ >= 0 && (fds[i++].revents & POLLIN)) acceptAll(rtuFd_, true);
        const long long now = nowMs();
        std::vector<std::size_t> closed;
        for (std::size_t k = 0; k + first < fds.size(); ++k) {
            Client& c = clients_[k];
            const short ev = fds[first + k].revents;
            bool keep = true;
            if ((ev & (POLLIN | POLLHUP | POLLERR)) && (fds[first + k].events & POLLIN)) keep = readClient(c);
            if (keep && !(ev & POLLNVAL)) {
                if (c.rtu) serveRtu(c, now);
                else serveTcp(c);
                keep = flushClient(c);
            }
            if (!keep || (ev & POLLNVAL)) closed.push_back(k);
        }
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            if (clients_[*it].pty) continue;
            ::close(clients_[*it].fd);
            clients_.erase(clients_.begin() + long(*it));
        }
        if (period && nowMs() >= nextCycle) {
            cycle_();
            // A cycle that fell behind starts afresh rather than catching up in a burst.
            nextCycle += period;
            if (const long long now2 = nowMs(); nextCycle <= now2) nextCycle = now2 + period;
        }
    }
}

}  // namespace movra::drivesim
