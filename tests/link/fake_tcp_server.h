#pragma once
// A loopback server for the TCP link's fault cases, run on its own thread:
// it answers Modbus TCP or RTU-over-TCP frames (read registers and the device
// identification) and can stay silent, answer in pieces, answer late (on the
// connection the request came on), answer with another transaction id, send a
// copy of its previous answer just before each answer (apart or glued to it),
// close the connection on a request or at once, or stop listening for a while;
// it can also send every answer a second time a while after it (a gateway
// passing a late answer on twice), and answer the first transmission of each
// write with the echo of another address (a wrong answer).
// Register i of a read starting at address a holds 0x10 + i + the low byte of a;
// a write (0x06, 0x10) is answered with its echo.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/modbus_crc.h"

namespace movra::test {

class FakeTcpServer {
public:
    enum class Mode {
        Answer,
        Silent,
        Pieces,
        OtherTransaction,
        CopyFirst,
        CopyGlued,
        CloseOnRequest,
        CloseOnAccept,
        WrongEchoFirst,
        // A request is answered by one zero byte every 80 ms, for as long as
        // the connection stays open (a line that never stops trickling).
        Trickle,
        // RTU frames: every answer's CRC does not hold.
        BadCrc,
        // Modbus TCP: every answer names another unit than the one asked.
        OtherUnit
    };

    explicit FakeTcpServer(bool rtu) : rtu_(rtu) {
        listen(0);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeTcpServer() {
        stop_ = true;
        thread_.join();
        std::lock_guard lk(mutex_);
        if (client_ >= 0) ::close(client_);
        if (listen_ >= 0) ::close(listen_);
    }
    int port() const { return port_; }
    std::atomic<Mode> mode{Mode::Answer};
    // Requests received, connections accepted.
    std::atomic<int> requests{0};
    std::atomic<int> accepted{0};
    // On this request (counted from 1) the server stops listening, keeping the
    // connection: a reconnect then fails until comeBack(). 0: never.
    std::atomic<int> stopListeningAt{0};
    // Answers go out this long after their request (0: at once).
    std::atomic<int> delayMs{0};
    // Each answer goes out again this long after it (-1: once only).
    std::atomic<int> repeatMs{-1};

    // Closes the listening socket and the connection: connects are refused.
    void goAway() {
        std::lock_guard lk(mutex_);
        if (client_ >= 0) ::close(client_);
        client_ = -1;
        if (listen_ >= 0) ::close(listen_);
        listen_ = -1;
    }
    // Sends bytes of its own to the connected client.
    bool push(const std::string& bytes) {
        std::lock_guard lk(mutex_);
        return client_ >= 0 &&
               ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Listens again on the same port.
    bool comeBack() {
        std::lock_guard lk(mutex_);
        return listen(port_);
    }

private:
    bool listen(int port) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0) {
            ::close(listen_);
            listen_ = -1;
            return false;
        }
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        return true;
    }

    static std::vector<std::uint8_t> identification(std::uint8_t unit) {
        std::vector<std::uint8_t> b = {unit, 0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x03};
        const std::string texts[3] = {"Fake", "GW", "ver 2.05"};
        for (int i = 0; i < 3; ++i) {
            b.push_back(std::uint8_t(i));
            b.push_back(std::uint8_t(texts[i].size()));
            b.insert(b.end(), texts[i].begin(), texts[i].end());
        }
        return b;
    }
    // The PDU answer (unit first) of a request PDU (unit first).
    static std::vector<std::uint8_t> answer(const std::vector<std::uint8_t>& req) {
        if (req.size() >= 2 && req[1] == 0x2B) return identification(req[0]);
        if (req.size() >= 6 && (req[1] == 0x06 || req[1] == 0x10))
            return std::vector<std::uint8_t>(req.begin(), req.begin() + 6);
        if (req.size() >= 6 && req[1] == 0x03) {
            const int n = req[5];
            std::vector<std::uint8_t> b = {req[0], 0x03, std::uint8_t(2 * n)};
            for (int i = 0; i < n; ++i) {
                b.push_back(0);
                b.push_back(std::uint8_t(0x10 + i + req[3]));
            }
            return b;
        }
        return {req[0], std::uint8_t(req[1] | 0x80), 0x01};
    }

    void sendAll(int fd, const std::vector<std::uint8_t>& b) {
        if (mode == Mode::Pieces && b.size() > 2) {
            const std::size_t half = b.size() / 2;
            ::send(fd, b.data(), half, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ::send(fd, b.data() + half, b.size() - half, MSG_NOSIGNAL);
        } else {
            ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
        }
    }

    void serve(std::vector<std::uint8_t>& in, int fd) {
        for (;;) {
            std::vector<std::uint8_t> pdu;
            std::vector<std::uint8_t> header;
            if (rtu_) {
                std::size_t len = 0;
                if (in.size() >= 2 && in[1] == 0x2B) len = 7;
                else if (in.size() >= 2 && (in[1] == 0x03 || in[1] == 0x06)) len = 8;
                else if (in.size() >= 7 && in[1] == 0x10) len = 9 + std::size_t(in[6]);
                else if (in.size() >= 2 && in[1] == 0x10) return;
                else if (in.size() >= 2) len = in.size();
                if (len == 0 || in.size() < len) return;
                pdu.assign(in.begin(), in.begin() + long(len) - 2);
                in.erase(in.begin(), in.begin() + long(len));
            } else {
                if (in.size() < 6) return;
                const std::size_t len = std::size_t(in[4]) << 8 | in[5];
                if (in.size() < 6 + len) return;
                header.assign(in.begin(), in.begin() + 4);
                pdu.assign(in.begin() + 6, in.begin() + 6 + long(len));
                in.erase(in.begin(), in.begin() + 6 + long(len));
            }
            if (++requests == stopListeningAt) {
                std::lock_guard lk(mutex_);
                if (listen_ >= 0) ::close(listen_);
                listen_ = -1;
            }
            const Mode m = mode;
            if (m == Mode::Silent) continue;
            if (m == Mode::Trickle) {
                nextTrickle_ = std::chrono::steady_clock::now();
                continue;
            }
            if (m == Mode::CloseOnRequest) {
                std::lock_guard lk(mutex_);
                ::close(client_);
                client_ = -1;
                in.clear();
                return;
            }
            std::vector<std::uint8_t> a = answer(pdu);
            if (m == Mode::WrongEchoFirst && (pdu[1] == 0x06 || pdu[1] == 0x10) && pdu != lastWrite_) {
                // The first transmission of a write gets the echo of the next address.
                lastWrite_ = pdu;
                a[3] = std::uint8_t(a[3] + 1);
            }
            std::vector<std::uint8_t> out;
            if (rtu_) {
                out = a;
                out.resize(out.size() + 2);
                appendModbusCRC(out.data(), out.size() - 2);
                if (m == Mode::BadCrc) out.back() ^= 0x55;
            } else {
                if (m == Mode::OtherTransaction) header[0] ^= 0x80;  // far from any recent transaction
                if (m == Mode::OtherUnit) a[0] = std::uint8_t(a[0] + 1);
                out = header;
                out.push_back(std::uint8_t(a.size() >> 8));
                out.push_back(std::uint8_t(a.size()));
                out.insert(out.end(), a.begin(), a.end());
            }
            if (const int d = delayMs; d > 0) {
                const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(d);
                if (const int r = repeatMs; r >= 0) late_.push_back({due + std::chrono::milliseconds(r), accepted.load(), out});
                late_.push_back({due, accepted.load(), std::move(out)});
                std::stable_sort(late_.begin(), late_.end(), [](const Late& x, const Late& y) { return x.due < y.due; });
                continue;
            }
            std::vector<std::uint8_t> previous = std::move(previous_);
            previous_ = out;
            if (m == Mode::CopyGlued) {
                previous.insert(previous.end(), out.begin(), out.end());
                out = std::move(previous);
            } else if (m == Mode::CopyFirst && !previous.empty()) {
                sendAll(fd, previous);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            sendAll(fd, out);
        }
    }

    // Sends the delayed answers that are due, on the connection their request
    // came on while it is still open.
    void sendDue(int fd) {
        const auto now = std::chrono::steady_clock::now();
        while (!late_.empty() && late_.front().due <= now) {
            if (fd >= 0 && late_.front().connection == accepted) sendAll(fd, late_.front().bytes);
            late_.erase(late_.begin());
        }
    }

    void run() {
        std::vector<std::uint8_t> in;
        while (!stop_) {
            int lfd, cfd;
            {
                std::lock_guard lk(mutex_);
                lfd = listen_;
                cfd = client_;
            }
            std::vector<pollfd> fds;
            if (lfd >= 0) fds.push_back({lfd, POLLIN, 0});
            if (cfd >= 0) fds.push_back({cfd, POLLIN, 0});
            if (fds.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            ::poll(fds.data(), fds.size(), 5);
            std::lock_guard lk(mutex_);
            if (listen_ >= 0 && listen_ == lfd) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    if (client_ >= 0) ::close(client_);
                    client_ = fd;
                    in.clear();
                    ++accepted;
                    const int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    if (mode == Mode::CloseOnAccept) {
                        ::close(client_);
                        client_ = -1;
                    }
                }
            }
            sendDue(client_);
            if (client_ >= 0 && mode == Mode::Trickle && nextTrickle_ && std::chrono::steady_clock::now() >= *nextTrickle_) {
                const std::uint8_t zero = 0;
                ::send(client_, &zero, 1, MSG_NOSIGNAL);
                *nextTrickle_ += std::chrono::milliseconds(80);
            }
            if (client_ >= 0) {
                std::uint8_t buf[512];
                const ssize_t n = ::recv(client_, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    in.insert(in.end(), buf, buf + n);
                    const int fd = client_;
                    mutex_.unlock();
                    serve(in, fd);
                    mutex_.lock();
                } else if (n == 0) {
                    ::close(client_);
                    client_ = -1;
                }
            }
        }
    }

    bool rtu_;
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    struct Late {
        std::chrono::steady_clock::time_point due;
        int connection = 0;  // the accept it belongs to
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Late> late_;
    std::vector<std::uint8_t> lastWrite_;
    std::vector<std::uint8_t> previous_;  // the last answer sent
    std::optional<std::chrono::steady_clock::time_point> nextTrickle_;
};

}  // namespace movra::test
