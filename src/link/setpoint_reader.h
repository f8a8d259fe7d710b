#pragma once
// The setpoint reader: a worker thread that reads the drive's current values
// of all parameters with function 0x03, once or periodically, and stores them
// into the parameter table (ValDrive) for the setpoint window. It reads the
// whole table by linear register (0x4000 + index) or group by group
// (group * 128 + number in group).
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/serial_link.h"
#include "platform/sync.h"
#include "platform/hook_list.h"

namespace movra {

// One parameter in its group's list: its number as "%2.2d" text, its index in
// the parameter table and the registers it contributes to a read.
struct ReadGroupEntry {
    QString number;
    int index = 0;
    int words = 0;
};
constexpr int kReadGroups = 100;
using ReadGroupLists = std::array<std::vector<ReadGroupEntry>, kReadGroups>;

// The group lists of the current parameter table: every parameter but those
// with group 99 and number 99, per group sorted by the number's text (so "100"
// follows "10"). A 32-bit parameter contributes 2 registers when its high word
// record follows (else 0); a high-word record 0; any other parameter 1.
ReadGroupLists buildReadGroupLists();

// One 0x03 request of a cycle: register, count and the answer length expected.
struct ReadBatch {
    std::uint16_t reg = 0;
    std::uint8_t count = 0;
    std::uint32_t rxExpected = 0;
};
// The group runs of a group list: consecutive numbers are read together.
std::vector<ReadBatch> groupReadBatches(int group, const std::vector<ReadGroupEntry>& list);

class TTreadReadUstFromControll : public DriveThread {
public:
    TTreadReadUstFromControll(int count, bool byGroups, int periodMs);
    const ReadGroupLists& groupLists() const { return groups_; }

    // Cooperative pause: the reader ends its round (every slot of it freed)
    // and then waits at the round boundary, holding no lock and no slot, until
    // resumed or told to stop.
    void RequestPause() { pauseRequested_ = true; }
    void Resume() { pauseRequested_ = false; }
    bool PauseRequested() const { return pauseRequested_; }
    // The reader waits at a round boundary (or has ended).
    bool Parked() const { return parked_ || Finished(); }

protected:
    void Execute() override;

private:
    struct Outstanding {
        std::unique_ptr<movra::Event> event;
        int slot = 0;
        std::uint16_t reg = 0;
        std::uint8_t count = 0;
    };
    // Queues one read; false when the pool refused it.
    bool queueRead(std::uint16_t reg, std::uint8_t count, std::uint32_t rxExpected);
    // The pool refused because no link is up and no simulation runs: the
    // cycle can not be served now.
    static bool noLinkToServe();
    // Marks the parameters of one read refreshed or not (the answer came or not).
    void markRead(std::uint16_t reg, std::uint8_t count, bool refreshed, const QString& refusal = QString());
    // Ends a cycle the link can not serve: what was queued is waited for, the
    // rest is marked not refreshed, and the window is told.
    void endUnserved(const std::vector<ReadBatch>& rest);
    void linearCycle();
    void groupCycle();
    // Waits for every outstanding answer, stores them (unless told to stop),
    // frees every slot and forgets the list.
    void flush();
    void store();
    // After a refusal: frees the pool of this reader's own answered requests, or waits a little.
    void afterRefusal();
    // The pool has refused this cycle's requests, with none of its own to
    // free, for as long as SetpointReaderState::giveUpAfterRefusalsMs: the
    // cycle ends unserved rather than asking for ever (a full pool, or no
    // link and no simulation to take them).
    bool refusalsOutlasted() const;

    // Waits while a pause is requested; false when told to stop meanwhile.
    bool holdWhilePaused();

    std::atomic<bool> pauseRequested_{false};
    std::atomic<bool> parked_{false};
    int count_ = 0;
    bool byGroups_ = false;
    int periodMs_ = 0;
    ReadGroupLists groups_;
    std::vector<Outstanding> outstanding_;
    int refusedMs_ = 0;  // time spent waiting out refusals since the last accepted request
};

struct SetpointReaderState {
    // TreadReadUstFromControll: the registered reader, or none (main thread).
    std::unique_ptr<TTreadReadUstFromControll> thread;
    // Called by the end handler (the link's concurrent-polling check); may be empty.
    std::function<void()> CheckConcurrentPolling;
    // Set while the main thread waits for the reader itself; the end handler
    // queued by the thread's end then leaves the reaping to that wait.
    bool waiting = false;
    // Pause after a refused request before it is queued again.
    int refusalPauseMs = 10;
    // How long refusals may last before a cycle gives up on them.
    int giveUpAfterRefusalsMs = 5000;

    // Which values the last read of each parameter left unrefreshed (no
    // answer, or no link): by index into the parameter table. The reader
    // writes, the window reads; both under refreshMutex.
    std::mutex refreshMutex;
    std::vector<std::uint8_t> notRefreshed;
    // Parameters the current (or last) cycle could not refresh.
    int cycleNotRefreshed = 0;
    // Of those, the ones the drive refused with an exception answer, and the
    // last refusal's text (the exception code).
    int cycleRefused = 0;
    QString refusalText;
    // The values the last read left old because the drive refused it, with
    // the refusal's text (the exception code), by index.
    std::map<int, QString> refusedValues;
    // The values some read answered for since the project was loaded.
    std::vector<std::uint8_t> everRead;
    // The values whose write was sent but not confirmed (no answer, or the
    // read-back failed): the drive may hold the new value or the old one
    // until a read answers for it. By index, with the reason.
    std::map<int, QString> unconfirmed;
};
// Every hook of SetpointReaderState by name, for the start-up check.
HookList hookList(const SetpointReaderState& s);
SetpointReaderState& setpointReader();
void resetSetpointReader();

// Starts a reader over the whole parameter table (period 0: one cycle).
// False when a reader is registered.
bool StartReadUstFromControll(int periodMs);
// Asks the registered reader to stop, waits for it and runs its end handler.
void StopReadUstFromControll();
// Waits for a registered reader to end by itself and runs its end handler.
void WaitReadUstFromControll();
bool setpointReaderRegistered();

// False when the last read of the parameter got no answer: its value is an
// old one. True for a value that was never asked for.
bool setpointValueRefreshed(int index);
// The refusal that left the value old ("Отказ привода: исключение N"); empty
// when it is fresh or old for another reason (no answer, no link).
QString setpointValueRefusal(int index);
// What the program knows of the drive's value of a parameter.
enum class DriveValueState {
    Fresh,        // the last read answered for it
    NeverRead,    // no read has answered for it yet
    Old,          // the last read got no answer or a refusal: an old value
    Unconfirmed,  // a write was sent and not confirmed: the drive's value is unknown
};
// The state and, unless Fresh, the reason the user is shown.
DriveValueState setpointValueState(int index, QString* why = nullptr);
// A write of the value was sent and not confirmed (`why` says how it failed):
// the value counts as unknown until a read answers for it.
void markSetpointValueUnconfirmed(int index, const QString& why);
// A write of the value was confirmed by the drive: its value is known.
void markSetpointValueConfirmed(int index);
// Parameters the reader's current or last cycle could not refresh (0: all came).
int setpointValuesNotRefreshed();
// Of the values not refreshed, how many the drive refused (an exception answer)
// in the current or last cycle, and the last refusal's text.
int setpointValuesRefused(QString* refusalText = nullptr);
// The link to the drive was lost: every value read before is an old one now.
// The setpoint window is told with WM_RefreshDebugGrid (wParam 1, lParam
// kSetpointValuesLeftOld), which repaints without counting as a read.
void markSetpointValuesOld();
constexpr int kSetpointValuesLeftOld = 1;

// Pauses a running reader (see RequestPause); true when one was asked to
// pause, and only then must ResumeSetpointReader follow.
bool PauseSetpointReader();
// Waits on the main thread (its messages flowing) until a paused reader holds
// nothing of the pool or has ended, up to timeoutMs (negative: without limit).
bool WaitSetpointReaderParked(int timeoutMs);
void ResumeSetpointReader();

}  // namespace movra
