#pragma once
// The scale readers: the decimal power and unit of every parameter the drive
// may change at run time (0x67, TThreadReadVariableParams), and the drive's
// table of 15 base values (file 14, TThread_ReadBase), whose end handler puts
// the bases into the project model (BaseSpoValue) and rescales the
// setpoint-image value ZavSet (ValFile) of every setpoint.
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "link/dump_thread_slot.h"
#include "link/serial_link.h"
#include "platform/sync.h"
#include "platform/hook_list.h"

namespace movra {

constexpr int kBaseCount = 15;
struct TParam;

// --- power and unit reader -------------------------------------------------

// One 0x67 request of a cycle: the first parameter and the count.
struct PowUnitBatch {
    std::uint16_t first = 0;
    std::uint8_t count = 0;
};
// The batches over `length` parameters with at most `maxPerRead` each; a batch
// that would end just before the high word of a pair (a record of display
// format 0) is one shorter, so a pair is never split.
std::vector<PowUnitBatch> powUnitBatches(int length, int maxPerRead, const std::function<int(int)>& formatOf);

// Stores one 0x67 answer into TblPrmUnitPow for the parameters of the batch
// whose format word has the run-time power and unit bit set. Stops at the
// first power above 15 or unit above the unit table's length and returns the
// message text for it; empty when all was stored.
QString storePowersUnits(const PowUnitBatch& batch, const std::uint8_t* answer, std::uint32_t answerLen);

class TThreadReadVariableParams : public DriveThread {
public:
    explicit TThreadReadVariableParams(int periodMs) : periodMs_(periodMs) {}
    // Whether the reader ended because nothing would take its requests (no
    // link and no simulation, or the request pool stayed full): the powers
    // and units were not read. Read by the end handler, on the main thread.
    bool refused() const { return refused_; }

protected:
    void Execute() override;

private:
    // One cycle; false when the thread must end (bad data, or refused).
    bool cycle();
    int periodMs_ = 0;
    std::atomic<bool> refused_{false};
};
// What the end handler says when the reader was refused.
QString powersUnitsNotReadText();

// --- base reader -----------------------------------------------------------

class TThread_ReadBase : public DriveThread {
public:
    // Whether the last run took the bases from a complete answer, and those
    // bases (base i is entry i - 1); the end handler, on the main thread,
    // hands them to the project model.
    bool complete() const { return complete_; }
    const std::array<std::uint16_t, kBaseCount>& bases() const { return bases_; }
    // Why the bases were not taken (no answer, the drive's refusal, a short
    // answer); read after the end.
    const QString& failure() const { return failure_; }

protected:
    void Execute() override;

private:
    std::atomic<bool> complete_{false};
    std::array<std::uint16_t, kBaseCount> bases_{};
    QString failure_;
};

// Takes the 15 bases from a 0x68 answer of file 14 (bytes 8..37, each high
// byte first). False, with `bases` unchanged, when the answer is shorter.
bool takeBaseValues(const std::uint8_t* answer, std::uint32_t answerLen, std::array<std::uint16_t, kBaseCount>& bases);

// ZavSet of one setpoint from its current value and its base value:
// T(R(curr / base * 4096 * 10) / 10), curr taken as unsigned; values above
// 65535 are held at 65535.
std::uint16_t scaledZavSet(std::uint16_t curr, std::uint16_t base);

// The image value ValFile of a setpoint (kind containing "UST") whose
// register holds `word`: the word itself without a base index, scaled by its
// base value in BaseSpoValue; none (the image is kept) for any other
// parameter, a base index out of the table or a base value of 0.
std::optional<std::uint16_t> zavSetImage(const TParam& p, std::uint16_t word);

// The base end handler's rescale, on the project model: every setpoint (kind
// containing "UST") gets its image value ValFile from its current value
// (ValDrive): unchanged without a base index, scaled by its base value in
// BaseSpoValue, or kept when that base value is 0.
void rescaleZavSet();

// --- state and starters ----------------------------------------------------

struct ScaleState {
    DriveThreadSlot<TThreadReadVariableParams> powersReader;  // ThreadReadVariableParams
    DriveThreadSlot<TThread_ReadBase> baseReader;             // Thread_ReadBase

    // Link checks of the main window; empty ones agree / do nothing.
    std::function<bool()> CheckEthernet;
    std::function<void()> CheckConcurrentPolling;
    // The pause of a cycle before its first request.
    int cyclePauseMs = 50;
    // The drive's own base table as the last complete read took it, and the
    // link session it was read in (main thread only).
    std::optional<std::array<std::uint16_t, kBaseCount>> driveBases;
    std::uint32_t driveBasesSession = 0;
    // LinkState::BaseTableWrites when it was read.
    std::uint32_t driveBasesWrites = 0;
    // Why the last read of the table failed (empty after a complete one).
    QString driveBasesFailure;
    // Tests without a drive: the table ReadDriveBases then gives without a request.
    std::optional<std::array<std::uint16_t, kBaseCount>> basesAnswerOverride;
};
// Every hook of ScaleState by name, for the start-up check.
HookList hookList(const ScaleState& s);
ScaleState& scaleState();
// Stops the readers and empties the state (tests, project reset).
void resetScaleState();

// StartReadVariableParams: false (nothing done) while the reader runs.
bool StartReadVariableParams(int periodMs);
void StopReadVariableParams();
void WaitReadVariableParams();
bool variableParamsReaderRegistered();

// Reads the drive's table of bases once and waits for it (the main thread
// keeps its messages flowing meanwhile): the 15 bases, or nothing when no
// complete answer came. Only the caller learns them; nothing else changes.
std::optional<std::array<std::uint16_t, kBaseCount>> ReadDriveBases(QString* failure = nullptr);
// Tests without a drive: the base table a drive would answer (none: read it).
void overrideDriveBaseAnswer(const std::optional<std::array<std::uint16_t, kBaseCount>>& bases);

// The drive's base table, when it was read from the drive reached now (in
// this link session) and the read was complete; none before the first read,
// after a failed one, once the link reached a drive anew and once this
// program wrote the drive's base table since. A value typed
// in a view that converts by a base is written by this table only: never by
// the netlist's bases, nor by BaseSpoValue, which offline tools also set.
std::optional<std::array<std::uint16_t, kBaseCount>> driveBaseTable();
// Takes a complete table as the drive's, for the link session now: the
// table and BaseSpoValue (the caller rescales).
void takeDriveBaseTable(const std::array<std::uint16_t, kBaseCount>& bases);
// A read of the table got no complete answer: the table read before may no
// longer be the drive's, so none is known until a read takes one (`failure`
// says why). BaseSpoValue stays: what it shows is marked as by an unread base.
void forgetDriveBaseTable(const QString& failure);
// Why the table is not known, for the message where a value is refused.
QString driveBaseTableMissingText();
// Reads the drive's base table through the base reader (its end handler
// rescales as after every read) and waits for it; true when the table is
// then known. False at once while another base read runs.
bool readDriveBaseTable();

bool StartReadBase();
void StopReadBase();
void WaitReadBase();
bool baseReaderRegistered();


}  // namespace movra
