#pragma once
// The setpoint writer: writes every marked parameter (Changed = 1) to the
// drive, one parameter per request: function 0x06 for a 16-bit value, 0x10
// with two registers for a 32-bit value, each followed by a read-back with
// 0x03. Its end handler copies into the parameter table only the values the
// drive confirmed; an edit marked while a write runs is written after it.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/drive_frames.h"
#include "link/serial_link.h"
#include "platform/hook_list.h"

namespace movra {

class TThreadWriteUstToControl : public DriveThread {
public:
    // Builds the work list from the marked parameters of the table.
    TThreadWriteUstToControl(bool byGroups, bool verify);

    // One line per marked parameter, "index;value", followed by "+high" for the
    // high word of a 32-bit pair. Written lines are taken off.
    QStringList WorkList;
    bool ByGroups = false;
    bool Verify = true;
    // What the user is told; read after the thread ended.
    QString ResultText;

    // One value of the work list: the record, its low word and, for a 32-bit
    // pair, the high word of the next record.
    struct Value {
        std::size_t index = 0;
        std::uint16_t lo = 0;
        bool pair = false;
        std::uint16_t hi = 0;
    };
    // Every value the writer took, in order, and those the drive confirmed
    // (its write answered and, with Verify, read back equal). Read after the
    // thread ended.
    std::vector<Value> Taken;
    std::vector<Value> Confirmed;
    // The value whose write was sent but not confirmed (its answer did not
    // come, or its read-back failed): the drive may have carried it out, so
    // its value is unknown. Empty when the round ended otherwise.
    std::vector<Value> Unconfirmed;
    // A read-back that answered with another value than the one written:
    // the value the drive holds.
    std::vector<Value> ReadBack;

protected:
    void Execute() override;

private:
    // How a request ended.
    enum class Outcome { Answered, NotSent, Refused, NoAnswer };
    // One request and its answer; `values` receives the registers of a read.
    Outcome exchange(const DriveRequest& req, std::uint32_t* values);
};

struct SetpointWriterState {
    // ThreadWriteUstToControl: the registered writer, or none (main thread).
    std::unique_ptr<TThreadWriteUstToControl> thread;
    // The mode of the last StartWriteUstToControl: 0 the setpoint window, else
    // the setpoint-file windows.
    std::atomic<int> WriteUstMode{0};
    // Shows the outcome in the status bar of the setpoint (or setpoint-file)
    // window; may be empty.
    std::function<void(const QString&)> ShowResult;
    // The outcome of the last write.
    QString LastResultText;
    // An edit was marked while a write ran: it is written after the running
    // one, in this mode.
    bool Queued = false;
    int QueuedMode = 0;
};
// Every hook of SetpointWriterState by name, for the start-up check.
HookList hookList(const SetpointWriterState& s);
SetpointWriterState& setpointWriter();
// Everything back to the start, the hook too (tests). A project reset keeps the
// hook: the window installs it once at start-up.
void resetSetpointWriter();

// Writes the marked parameters and waits for the writer (keeping the main
// thread's messages flowing). A value counts as written (ValDrive, or ValFile
// for mode != 0, takes it and its mark goes) only when the drive confirmed
// that very value; an edit marked while the write ran keeps its mark and is
// written by the next round, after the running one. True when every marked
// parameter was written, and at once when nothing is marked; false when the
// write failed or was stopped (LastResultText says why, and names the edits
// then left unwritten), so that nothing that follows a write runs after a
// failed one. Called while a write runs (from the message loop of its wait),
// it queues the marks for the running call and returns false at once:
// setpointWriteRunning() tells the caller so.
bool StartWriteUstToControl(int mode);
// A write runs (the marks are being written or wait for the running round).
bool setpointWriteRunning();
// The text shown for an edit that waits for the running write.
QString setpointWriteQueuedText();
// Asks a running writer to stop (it then reports "Запись прервана пользователем").
void StopWriteUstToControl();

}  // namespace movra
