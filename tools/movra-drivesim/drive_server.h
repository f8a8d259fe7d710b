#pragma once
// The loopback server of movra-drivesim: Modbus TCP and Modbus RTU frames
// over TCP in front of a function that answers RTU frames (the firmware
// plug-in's exchange entry), with the faults link tests need.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace movra::drivesim {

struct Faults {
    bool silence = false;   // read requests, never answer
    bool split = false;     // send each answer in two pieces
    int splitPauseMs = 50;  // pause between the pieces
    bool badCrc = false;    // RTU answers carry a wrong CRC
    bool shortAnswer = false;  // answers lack their last two bytes, framed as whole
    int delayMs = 0;        // wait before each answer
    int repeatMs = -1;      // send each answer again this long after it (-1: once only)
    // When set, the faults above hold only while it is true (a drive that
    // starts failing, or recovers, while the program talks to it).
    const std::atomic<bool>* active = nullptr;
    bool on() const { return !active || active->load(); }
};

// Runs one RTU request (with its CRC) in `buf` (256 bytes); the answer (with its
// CRC) replaces it. Returns the answer length, 0 for none.
using RtuExchange = std::function<int(std::uint8_t* buf, std::uint8_t len)>;

// The length of the RTU request that starts the bytes, with its CRC: 0 when
// more bytes are needed to tell, -1 for a function whose length is not known.
int rtuRequestLength(const std::uint8_t* b, std::size_t n);

class DriveServer {
public:
    DriveServer(RtuExchange exchange, std::uint8_t unit, Faults faults);
    ~DriveServer();
    DriveServer(const DriveServer&) = delete;
    DriveServer& operator=(const DriveServer&) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one). False with `error` set.
    bool listenModbusTcp(std::uint16_t port, std::string& error);
    bool listenRtuOverTcp(std::uint16_t port, std::string& error);
    // Serves RTU frames on a new pseudo-terminal; `linkPath` becomes a symbolic
    // link to its device. A symbolic link standing there is replaced; any other
    // file is left alone and refused.
    bool servePseudoTerminal(const std::string& linkPath, std::string& error);
    std::uint16_t modbusTcpPort() const { return tcpPort_; }
    std::uint16_t rtuOverTcpPort() const { return rtuPort_; }

    // The firmware's own cycle: `tick` is called every `periodMs` (at least
    // 1) between the requests run() serves, on the same thread.
    void setCycle(int periodMs, std::function<void()> tick) {
        cycleMs_ = periodMs;
        cycle_ = std::move(tick);
    }

    // Serves until `stop` is set. Every socket is non-blocking: a client that
    // stops reading only fills its own output queue (and is no longer read
    // from while that queue is full), so the others and the stop are served.
    void run(const std::atomic<bool>& stop);

    // Limits of one client's buffers.
    static constexpr std::size_t kInputCap = 4096;
    static constexpr std::size_t kOutputCap = 64 * 1024;

private:
    struct Chunk {
        std::vector<std::uint8_t> bytes;
        long long notBeforeMs = 0;  // fault pauses: not sent before this time
    };
    struct Client {
        int fd = -1;
        bool rtu = false;
        bool pty = false;
        bool closing = false;  // a bad header: closed once its answers are out
        std::vector<std::uint8_t> in;
        std::vector<Chunk> out;
        std::size_t outBytes = 0;
        long long lastByteMs = 0;
    };
    bool listenOn(std::uint16_t port, int& fd, std::uint16_t& bound, std::string& error);
    void acceptAll(int listenFd, bool rtu);
    bool readClient(Client& c);
    bool flushClient(Client& c);
    void serveTcp(Client& c);
    void serveRtu(Client& c, long long now);
    // Answers one RTU request; returns the answer length (0 none).
    int answerRtu(std::uint8_t* buf, std::size_t len);
    void send(Client& c, const std::uint8_t* data, std::size_t len);

    RtuExchange exchange_;
    std::function<void()> cycle_;
    int cycleMs_ = 0;
    std::uint8_t unit_;
    Faults faults_;
    int tcpFd_ = -1;
    int rtuFd_ = -1;
    std::uint16_t tcpPort_ = 0;
    std::uint16_t rtuPort_ = 0;
    std::vector<Client> clients_;
    int ptySlave_ = -1;  // kept open so the terminal stays up between clients
    std::string ptyLink_;
};

}  // namespace movra::drivesim
