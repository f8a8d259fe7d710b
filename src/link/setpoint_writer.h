#pragma once
// The setpoint writer: writes every marked parameter (Changed = 1) to the
// drive, one parameter per request: function 0x06 for a 16-bit value, 0x10
// with two registers for a 32-bit value, each followed by a read-back with
// 0x03. Its end handler copies the written values into the parameter table.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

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

protected:
    void Execute() override;

private:
    // One request and its answer; `values` receives the registers of a read.
    bool exchange(const DriveRequest& req, std::uint32_t* values);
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
};
// Every hook of SetpointWriterState by name, for the start-up check.
HookList hookList(const SetpointWriterState& s);
SetpointWriterState& setpointWriter();
void resetSetpointWriter();

// Writes the marked parameters and waits for the writer (keeping the main
// thread's messages flowing). True when every marked parameter was written,
// and at once when nothing is marked; false when a writer is registered, or
// when the write failed or was stopped (LastResultText says why), so that
// nothing that follows a write runs after a failed one.
bool StartWriteUstToControl(int mode);
// Asks a running writer to stop (it then reports "Запись прервана пользователем").
void StopWriteUstToControl();

}  // namespace movra
