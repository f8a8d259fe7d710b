#pragma once
// A scripted drive on a pseudo-terminal: the serial link opens its slave side;
// the peer reads each request frame from the master side, records it and
// answers with the pieces its script returns (each after its own pause).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/modbus_crc.h"

namespace movra::test {

using Frame = std::vector<std::uint8_t>;

struct AnswerPiece {
    Frame bytes;
    int pauseMs = 0;  // before the piece is written
};
using PeerScript = std::function<std::vector<AnswerPiece>(const Frame& request, int index)>;

// The length of a request frame with its CRC, 0 while more bytes are needed.
inline std::size_t requestFrameLength(const Frame& b) {
    if (b.size() < 2) return 0;
    switch (b[1]) {
        case 0x2B: return 7;
        case 0x10: return b.size() < 7 ? 0 : 9u + b[6];
        default: return 8;
    }
}

inline Frame crcFrame(Frame f) {
    f.resize(f.size() + 2);
    appendModbusCRC(f.data(), f.size() - 2);
    return f;
}

// An identification answer of unit `addr` with its three objects and CRC.
inline Frame identAnswer(std::uint8_t addr, const std::string& vendor, const std::string& product,
                         const std::string& revision) {
    Frame f = {addr, 0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x03};
    int id = 0;
    for (const std::string* s : {&vendor, &product, &revision}) {
        f.push_back(static_cast<std::uint8_t>(id++));
        f.push_back(static_cast<std::uint8_t>(s->size()));
        f.insert(f.end(), s->begin(), s->end());
    }
    return crcFrame(f);
}

// A pseudo-terminal pair: the master kept here, the slave's path for the link.
struct PtyPair {
    int master = -1;
    QString slavePath;
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        char name[256] = {};
        if (::ptsname_r(master, name, sizeof name) != 0) return;
        slavePath = QString::fromLocal8Bit(name);
        // Raw from the start, so nothing the peer writes is echoed or edited.
        const int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (s >= 0) {
            termios t{};
            ::tcgetattr(s, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(s, TCSANOW, &t);
            holdSlave = s;
        }
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (holdSlave >= 0) ::close(holdSlave);
        if (master >= 0) ::close(master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    bool ok() const { return master >= 0 && !slavePath.isEmpty(); }
    int holdSlave = -1;  // keeps the line up while the link has it closed
};

inline void writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

class PtyPeer {
public:
    explicit PtyPeer(PeerScript script) : script_(std::move(script)) {
        thread_ = std::thread([this] { run(); });
    }
    ~PtyPeer() {
        stop_ = true;
        thread_.join();
    }
    QString path() const { return pty_.slavePath; }
    // The peer's own descriptor of the line the link opens (for its settings).
    int lineFd() const { return pty_.holdSlave; }
    bool ok() const { return pty_.ok(); }
    std::vector<Frame> requests() const {
        std::lock_guard lk(mutex_);
        return requests_;
    }
    // Requests other than the identification probe.
    std::vector<Frame> driveRequests() const {
        std::vector<Frame> out;
        for (const Frame& f : requests())
            if (f.size() > 1 && f[1] != 0x2B) out.push_back(f);
        return out;
    }
    int probes() const {
        int n = 0;
        for (const Frame& f : requests())
            if (f.size() > 1 && f[1] == 0x2B) ++n;
        return n;
    }

private:
    void run() {
        Frame in;
        while (!stop_) {
            pollfd p{pty_.master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            std::uint8_t buf[512];
            const ssize_t n = ::read(pty_.master, buf, sizeof buf);
            if (n <= 0) continue;
            in.insert(in.end(), buf, buf + n);
            for (;;) {
                const std::size_t len = requestFrameLength(in);
                if (len == 0 || in.size() < len) break;
                const Frame req(in.begin(), in.begin() + static_cast<long>(len));
                in.erase(in.begin(), in.begin() + static_cast<long>(len));
                int index;
                {
                    std::lock_guard lk(mutex_);
                    requests_.push_back(req);
                    index = static_cast<int>(requests_.size()) - 1;
                }
                for (const AnswerPiece& piece : script_(req, index)) {
                    if (piece.pauseMs) std::this_thread::sleep_for(std::chrono::milliseconds(piece.pauseMs));
                    writeAll(pty_.master, piece.bytes.data(), piece.bytes.size());
                }
            }
        }
    }

    PtyPair pty_;
    PeerScript script_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Frame> requests_;
    std::thread thread_;
};

}  // namespace movra::test
