#pragma once
// The drive link's shared state: what the main window, the link threads, the
// request pool and the drive operations read and write. Flags written by one
// thread and read by others are atomics.
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace movra {

struct LinkState {
    // Configured link type: 0 serial port, 1 Modbus TCP, 2 Modbus RTU frames over TCP.
    std::atomic<int> TipProtocolConect{0};
    // 1 while a link to the drive is up.
    std::atomic<int> LinkUp{0};
    // The user has switched a link on (the serial link's thread runs, or a TCP
    // link was connected), whether or not the drive answers now. Requests then
    // belong to the drive: the local simulation never answers one in its
    // place. Only the user clears it (the serial link switched off, the
    // disconnect button, another link type chosen); a TCP link the program
    // took down or that never connected leaves it set.
    std::atomic<bool> LinkSwitchedOn{false};
    std::atomic<std::uint8_t> TcpLinkUp{0};
    std::atomic<std::uint8_t> RtuTcpLinkUp{0};
    // Unit address put first in every request: the configured one until an
    // identification names the unit that answered.
    std::atomic<std::uint8_t> DevAddr{1};
    // The unit address of the link settings ([COM-port] Addr): what each
    // identification starts from, and what the settings save (never an
    // address a drive gave).
    std::atomic<std::uint8_t> ConfiguredDevAddr{1};
    std::atomic<int> DevRevision{0};
    // The "Отладка" menu is enabled (debugging switched on): without a link the
    // pool runs requests on the firmware plug-in.
    std::atomic<bool> DebugEnabled{false};
    // The firmware plug-in uses the 32-bit address form (project setting CodAdrShbln).
    std::atomic<bool> CodAdrShbln{false};
    // Pause of the TCP links in seconds (time-outs are multiples of it).
    std::atomic<int> Pause_CommTCP{30};
    std::atomic<int> Pause_CommTCPz{30};
    // LastExchangeTime: Alive while a TCP link is supervised; the stamp is the
    // steady-clock time (ms) of the last accepted answer or probe.
    std::atomic<bool> LastExchangeAlive{false};
    std::atomic<std::int64_t> LastExchangeStampMs{0};
    // Drive operations that poll the drive (setpoint reader and writer, scale
    // and dump readers) while they run: the link supervision sends no probe then.
    std::atomic<int> PollingOperations{0};
    // Counts the times a drive was reached anew (a serial identification, a
    // TCP link connected, a drive that falls silent and the one that answers
    // after, which may be another behind a gateway): what was read of a drive
    // before (its base table) belongs to the session it was read in.
    std::atomic<std::uint32_t> LinkSession{0};
    // Counts the writes of the drive's base table (file 14) this program
    // began or ended: a table read before a write is not what the drive holds.
    std::atomic<std::uint32_t> BaseTableWrites{0};
    // StatusText and the exchange counters belong to the main window's state.
};

// Counts a polling drive operation for as long as it lives (in its Execute).
class PollingOperationGuard {
public:
    PollingOperationGuard();
    ~PollingOperationGuard();
    PollingOperationGuard(const PollingOperationGuard&) = delete;
    PollingOperationGuard& operator=(const PollingOperationGuard&) = delete;
};

// Kept across projects on purpose: the connection to the drive does not
// belong to a project, and link threads may be using it.
LinkState& linkState();
// Back to the start-up values (tests start from here).
void resetLinkState();

// CheckEthernet: the check every drive window makes before it talks to the
// drive: true on a serial link type or with a TCP link connected; otherwise
// "Нет соединения по Ethernet!!" and false.
bool CheckEthernet();

}  // namespace movra
