#pragma once
// Setpoint file transfer: a setpoint file moved byte for byte between a disk
// file and one of the drive's setpoint files (4 factory, 5 and 6 user sets).
// TTread_WriteUst writes the file with 0x69 in blocks of 66 words and reads
// every block back with 0x68; TTread_ReadUst reads an image of the size the
// firmware's setpoint count gives and saves it as received.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/serial_link.h"

namespace movra {

// Drive files of the three setpoint sets.
namespace ustfile {
constexpr int Factory = 4;
constexpr int User1 = 5;
constexpr int User2 = 6;
}  // namespace ustfile

// Bytes of a setpoint image for a firmware with `setpointCount` descriptors.
constexpr std::uint32_t ustImageBytes(std::uint32_t setpointCount) { return 4 * setpointCount + 128; }

class TTread_WriteUst : public DriveThread {
public:
    TTread_WriteUst(int fileNo, const QString& fileName) : FileName(fileName), UstFileNo(fileNo) {}
    const QString FileName;
    const int UstFileNo;
    // -1 running or the write pass did not complete; -2 written but not
    // verified; 0 written and verified.
    std::atomic<int> Status{-1};
    QString Failure;  // why it ended short (read once the thread was joined)

protected:
    void Execute() override;
};

class TTread_ReadUst : public DriveThread {
public:
    TTread_ReadUst(int fileNo, const QString& fileName, std::uint32_t imageBytes)
        : FileName(fileName), UstFileNo(fileNo), ImageBytes(imageBytes) {}
    const QString FileName;
    const int UstFileNo;
    const std::uint32_t ImageBytes;
    // -1 running or failed; 0 read and saved.
    std::atomic<int> Status{-1};
    // Why the disk file was not written (read on the main thread after the end).
    QString SaveError;
    // Why the drive's file was not read: no answer, or the drive's refusal.
    QString Failure;

protected:
    void Execute() override;
};

struct UstTransferState {
    std::unique_ptr<TTread_WriteUst> Tread_WriteUst;
    std::unique_ptr<TTread_ReadUst> Tread_ReadUst;
    // Status of the last transfer of each kind (tests, callers).
    int lastWriteStatus = 0;
    int lastReadStatus = 0;
};
UstTransferState& ustTransfer();
// Stops and forgets running transfers (tests start from here).
void resetUstTransfer();

// Writes a setpoint file into drive file `fileNo` and returns when the
// transfer is over (its end handler has run). A periodic setpoint reader is
// paused for the transfer, only while it runs, and always resumed. False when
// a writer already runs (nothing is paused then).
bool StartWriteUstFile(int fileNo, const QString& fileName);
// Starts reading `imageBytes` of drive file `fileNo` into a disk file and
// returns at once; the end handler reports a failure. False when a transfer of
// either kind runs.
bool StartReadUstFile(int fileNo, const QString& fileName, std::uint32_t imageBytes);
// Waits for a running reader to end and runs its end handler (tests, closing).
void WaitReadUstFile();

// End handlers (main thread).
void UstFileWritten();
void UstFileRead();

}  // namespace movra
