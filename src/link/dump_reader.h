#pragma once
// The memory-dump reader (TTread_ReadDump): copies a block of the drive's
// memory into a PC buffer with the drive's function 0x66, once or
// periodically, and asks the owning window to repaint (WM_RefreshDebugGrid
// with the dump kind). A LOG read is saved as <project>_Dump.bin. A cycle
// reads into a buffer of its own: only a whole read replaces what the window
// shows and saves; a refused, unanswered or bad one leaves the last good read
// and the last good file, and the window is told it was not refreshed.
//
// Kind 33 reads a LOG: the drive first gives the LOG's layout (0x72 command
// 2), the LOG is read, released (command 3), and the ring is turned so that
// the oldest entry comes first. Kind 32 reads the firmware's work memory for
// the watch window.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/drive_frames.h"
#include "link/dump_thread_slot.h"
#include "link/request_pool.h"
#include "link/serial_link.h"

namespace movra {

constexpr std::uint8_t kDumpKindWatch = 32;
constexpr std::uint8_t kDumpKindLog = 33;
constexpr int kDumpHeaderBytes = 10;

// The LOG layout at the start of a LOG dump buffer (PC byte order).
struct DumpHeader {
    std::uint16_t entryKind = 0;  // 1: 16-bit entries, 4: entries of four words
    std::uint16_t count = 0;
    std::uint16_t ringPosition = 0;
};
DumpHeader readDumpHeader(const std::uint8_t* buffer, std::size_t len);
void writeDumpHeader(std::uint8_t* buffer, std::size_t len, const DumpHeader& h);
// Bytes of one entry: 2 (kind 1), 8 (kind 4), 0 for any other kind.
int dumpEntryBytes(int entryKind);

// What a 0x72 command-2 answer says, checked: the header and the data length
// L; ok is false when the answer is short or L exceeds the largest dump.
struct LogLayout {
    DumpHeader header;
    std::uint32_t length = 0;
    bool ok = false;
};
LogLayout parseLogLayout(const std::uint8_t* answer, std::uint32_t answerLen);

// Turns the ring of L data bytes so that entry `position` comes first. False,
// with the data untouched, when the position lies outside the data.
bool turnLogRing(std::uint8_t* data, std::uint32_t length, std::uint32_t positionBytes);

// The number of grid rows a LOG buffer can show: its entry count, but never
// more entries than the data area holds.
int dumpRowsShown(const std::uint8_t* buffer, std::size_t len);

// <project>_Dump.bin beside the project file.
QString dumpFilePath(const QString& projectPath);

// lParam of WM_RefreshDebugGrid when the cycle did not refresh what the
// window shows: the target keeps the last good read, which the window marks.
constexpr std::intptr_t kDumpNotRefreshed = 1;

// What the reads of one dump kind gave, for the window that shows them (main
// thread only: the reader sets it there with its refresh message).
struct DumpReport {
    int reads = 0;      // cycles that ended (read or failed)
    int failures = 0;   // cycles that were refused, unanswered or bad
    bool fresh = false; // the target holds the last cycle's read
    QString text;       // why the last cycle did not refresh; empty when it did
    QDateTime lastGood; // when the target was last refreshed (invalid: never)
};
// What a window says after "not refreshed" when the last cycle failed: why
// (": <text>", when known), then which read is shown (" (показано чтение
// <date time>)", or " (показано прежнее чтение)" before any good one).
QString dumpStaleText(const DumpReport& r);

class TTread_ReadDump : public DriveThread {
public:
    // kind 33: lengthOrLog is the LOG number; kind 32: the byte count.
    TTread_ReadDump(std::uint8_t kind, std::uint8_t* buffer, std::size_t bufferLen, int periodMs, int lengthOrLog);
    // Kind 32 reading only the given requests (the places of the watched
    // variables); a cycle replaces only what they read.
    TTread_ReadDump(std::uint8_t* buffer, std::size_t bufferLen, int periodMs, std::vector<MemoryChunk> chunks);
    std::uint8_t kind() const { return kind_; }

protected:
    void Execute() override;

private:
    void cycle();
    // Queues one request and waits for it: true with the answer in `answer`;
    // false when stopped, or with `failure` set when refused or unanswered.
    bool ask(const DriveRequest& req, PoolAnswer& answer, QString& failure);
    // Ends a cycle on the main thread: a whole read (empty `failure`) replaces
    // the target's [0, shownBytes) from `scratch` (the LOG header's spare words
    // excepted); a failed one leaves the target alone. Either way the report
    // and the window are told. False when stopped before that.
    bool finishCycle(const std::vector<std::uint8_t>& scratch, std::uint32_t shownBytes, const QString& failure);

    std::uint8_t kind_;
    std::uint8_t* buffer_;
    std::size_t bufferLen_;
    int periodMs_;
    int lengthOrLog_;
    std::vector<MemoryChunk> chunks_;
};

struct DumpReaderState {
    DriveThreadSlot<TTread_ReadDump> thread;  // Tread_ReadDump
    // The pause of a cycle before its first request.
    int cyclePauseMs = 50;
    // Main thread: what the LOG reads and the watch's reads gave.
    DumpReport logReport;
    DumpReport watchReport;
    DumpReport& report(std::uint8_t kind) { return kind == kDumpKindLog ? logReport : watchReport; }
};
DumpReaderState& dumpReader();

// Starts a reader; false while one runs. onEnd runs on the main thread after it ended.
bool StartReadDump(std::uint8_t kind, std::uint8_t* buffer, std::size_t bufferLen, int periodMs, int lengthOrLog,
                   std::function<void()> onEnd = {});
// The watch's reader of the drive's variables: kind 32, only `chunks` (word
// offsets from the variable area's start `vars`, `varsLen` bytes). False
// while a reader runs or when there is nothing to read.
bool StartReadWatchPlaces(std::uint8_t* vars, std::size_t varsLen, int periodMs, std::vector<MemoryChunk> chunks,
                          std::function<void()> onEnd = {});
void RequestStopReadDump();
void StopReadDump();
void WaitReadDump();
// The running reader's kind, or 0 when none.
std::uint8_t dumpReaderKind();
void resetDumpReader();

// "Сбросить LOG": 0x72 command 1 for the LOG, on the serial row, nobody waits.
bool ResetDriveLog(int logNumber);

}  // namespace movra
