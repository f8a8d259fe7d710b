#pragma once
// The one table of 200 request slots every exchange with the drive passes
// through. A requester queues a frame and waits on its event; the running link
// thread (or, without a link, the firmware plug-in) serves the slot, and
// CompleteRequest validates the answer, journals it and wakes the requester.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/main_state.h"
#include "platform/sync.h"
#include "platform/hook_list.h"

namespace movra {

constexpr int kPoolSlots = 200;
constexpr int kFrameMax = 256;

struct TPool {
    std::uint8_t Busy = 0;      // a requester owns the slot
    std::uint8_t Answered = 0;  // the link (or LocalExchange) finished the request
    movra::Event* Event = nullptr;  // the requester's event; none for a request nobody waits for
    std::uint8_t Signalled = 0;
    std::uint32_t TxLen = 0;
    std::array<std::uint8_t, kFrameMax> Tx{};
    std::uint32_t RxExpected = 0;  // expected RTU answer length with CRC; 255 any
    std::uint8_t ExactLen = 0;
    std::uint8_t AcceptErr = 0;
    std::uint32_t TimeoutMs = 0;
    std::uint8_t AddCRC = 0;
    std::uint32_t RxLen = 0;  // 0: no usable answer
    std::array<std::uint8_t, kFrameMax> Rx{};
    std::uint32_t ErrorCode = 0;
    QString ErrorText;

    // Bookkeeping that keeps a late answer away from a re-used slot.
    std::uint32_t Seq = 0;         // changes with every QueueRequest into the slot
    std::uint8_t HeaderLen = 0;    // 6 when queued with the Modbus TCP header
    std::uint8_t InService = 0;    // the link thread took the request and has not finished it
    std::uint8_t Abandoned = 0;    // the requester gave the slot up while the link served it
    std::uint8_t Simulated = 0;    // answered by the firmware simulation, not by a drive
    // For the exchange journal: when the answer's bytes came in, and the
    // journal entry of the transmission it answers (null / 0: now, the latest).
    QDateTime AnswerTime;
    std::uint64_t JournalEntry = 0;
};

// Runs one RTU frame on the firmware plug-in's exchange entry: `buf` (256 bytes)
// holds the frame and receives the answer; the result is the answer length, or a
// negative value when the entry failed (the plug-in reported an error).
using LocalExchangeEntry = std::function<int(std::uint8_t* buf, std::uint8_t len, std::uint8_t addr)>;

struct RequestPool {
    // Slots 1..200; element 0 is never used.
    std::array<TPool, kPoolSlots + 1> slots{};
    // PoolLock (made by the main window): every field of every slot. Re-entrant,
    // because the link threads and LocalExchange call CompleteRequest while
    // holding it. Taken before ExchJournalLock.
    std::recursive_mutex& PoolLock = shellLocks().PoolLock;
    std::uint32_t nextSeq = 0;
    // Replaces the loaded plug-in's exchange entry (tests, tools); empty: the
    // plug-in loader's pluginExchange, under the plug-in lock.
    LocalExchangeEntry localEntry;
};
// Every hook of RequestPool by name, for the start-up check.
HookList hookList(const RequestPool& s);

// Kept across projects on purpose: requests of the running link threads.
RequestPool& requestPool();
// Frees every slot and forgets the local entry (tests start from here).
void resetRequestPool();
void setLocalExchangeEntry(LocalExchangeEntry entry);

// ErrorCode of a request the drive refused with an exception answer when the
// requester did not ask for exception answers; ErrorText says "отказ" and the code.
constexpr std::uint32_t kRefusedErrorCode = 129;
QString refusalText(int exceptionCode);
// ErrorText of a request that got an answer which is not its own (another
// unit, another function, a wrong length, another request's echo).
QString badAnswerText(const QString& fault);
// ErrorCode of a request whose answer came damaged (its CRC does not hold, or
// it was cut short).
constexpr std::uint32_t kDamagedAnswerErrorCode = 65;

// Queues a request (Data: unit address, function code, fields; TxLen bytes, no
// header and no CRC). Returns the slot 1..200, or 0 when nothing was queued
// (no link and no simulation, pool full, or a frame that would not fit).
// Without a link the simulation answers at once; with a link switched on that
// does not reach the drive the request ends at once without an answer
// (ErrorCode 255): the simulation never stands in for the drive.
int QueueRequest(movra::Event* event, std::uint32_t TxLen, std::uint32_t RxExpected, const std::uint8_t* Data,
                 bool ExactLen, bool AcceptErr, std::uint32_t TimeoutMs, bool AddCRC);

// Validates and journals the stored answer, then wakes the requester (or frees a
// slot nobody waits for). Called with the slot answered, by the link thread or LocalExchange.
void CompleteRequest(int slot);
// Wakes (or frees) every busy slot but the spared one (0: all).
void CancelAllRequests(int spare);
// Runs the slot's request on the plug-in at once; called by QueueRequest.
void LocalExchange(int slot);
// The three objects of a Read Device Identification answer (0x2B/0x0E).
struct DeviceIdent {
    QString vendor, product, version;
    int revision = 0;
    std::uint8_t unit = 0;  // the answer's first byte
};
// Decodes an answer of `len` bytes ending in `crcLen` CRC bytes (0 or 2):
// empty when it reads, else what is wrong with it.
QString decodeDeviceIdent(const std::uint8_t* answer, std::uint32_t len, std::uint32_t crcLen, DeviceIdent& out);
// Decodes the answer (with a CRC unless the link type is Modbus TCP): sets
// DevAddr, DevRevision and StatusText and posts WM_StatusText. A bad answer
// clears StatusText, leaves the rest and says why in `why`.
bool ParseDeviceIdent(const std::uint8_t* answer, std::uint32_t len, QString* why = nullptr);
// Every identification starts from nothing: the configured unit address, no
// revision, no drive named on the status bar.
void beginIdentification();

// --- The link thread's side of the serving contract ---------------------------

struct ServedRequest {
    int slot = 0;
    std::uint32_t seq = 0;
    std::uint32_t TxLen = 0;
    std::array<std::uint8_t, kFrameMax> Tx{};
    std::uint32_t RxExpected = 0;
    bool ExactLen = false;
    bool AcceptErr = false;
    std::uint32_t TimeoutMs = 0;
    bool AddCRC = false;
    std::uint8_t HeaderLen = 0;
    // Set by the link before it finishes the request: see TPool.
    QDateTime AnswerTime;
    std::uint64_t JournalEntry = 0;
};
// Takes the pending request with the lowest slot number (copying its frame out)
// and marks it in service. False when nothing is pending.
bool TakePendingRequest(ServedRequest& out);
// Stores the answer (rxLen 0: nothing usable) or the failure of a request taken
// by TakePendingRequest and completes it. A slot that was given up meanwhile is
// freed; a slot that was re-queued since is left alone.
void FinishServedRequest(const ServedRequest& req, const std::uint8_t* rx, std::uint32_t rxLen,
                         std::uint32_t errorCode, const QString& errorText);

// --- The requester's side -------------------------------------------------------

struct PoolAnswer {
    std::uint32_t RxLen = 0;
    std::array<std::uint8_t, kFrameMax> Rx{};
    std::uint32_t ErrorCode = 0;
    QString ErrorText;
    // The firmware simulation answered (no link to a drive was up): whoever
    // shows the answer says it is the simulation's.
    bool simulated = false;

    bool refused() const { return ErrorCode == kRefusedErrorCode; }
    // What came back instead of the answer, in words: the drive's refusal, or
    // an answer that is damaged or not this request's. Empty when the answer
    // is good or nothing came (a silence).
    QString answerFault() const;

    // Register j of a read-registers answer (high byte first, after the unit,
    // function and byte-count bytes). The caller checks RxLen.
    std::uint16_t word(int j) const {
        return static_cast<std::uint16_t>((Rx[static_cast<std::size_t>(3 + 2 * j)] << 8) |
                                          Rx[static_cast<std::size_t>(4 + 2 * j)]);
    }
};
// Copies the slot's answer out under PoolLock.
PoolAnswer ReadAnswer(int slot);
// Gives the slot back (Busy := 0). A slot the link still serves is freed by the
// link once it is done with it, so its late answer never reaches a new request.
void ReleaseRequest(int slot);

// How the link thread reads a Modbus TCP answer: the 6-byte header (any
// transaction identifier, protocol identifier 0) and its length (1..254)
// followed by that many bytes.
enum class TcpAnswerState { NeedMore, Complete, Bad };
TcpAnswerState checkModbusTcpAnswer(const std::uint8_t* buf, std::size_t got, std::size_t& frameLen);

}  // namespace movra
