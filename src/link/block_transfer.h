#pragma once
// The requester's round trip through the pool and the block transfers of drive
// files: a whole file written with 0x69 in blocks of 66 words and verified by
// reading each block back with 0x68; and a file read with 0x68.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

#include "link/drive_frames.h"
#include "link/request_pool.h"
#include "platform/sync.h"

namespace movra {

enum class ExchangeOutcome {
    Answered,  // the event came; the answer (RxLen 0: none) is in PoolAnswer
    Refused,   // the pool queued nothing
    Stopped,   // the thread was asked to stop while waiting
};

// Queues `req` on the given link row, waits for the event (in 100 ms slices,
// leaving when `stop` is set; without `stop` without limit), copies the answer
// out and frees the slot on every path.
ExchangeOutcome exchangeRequest(const DriveRequest& req, const LinkRow& row, movra::Event& event,
                                PoolAnswer& answer, const std::atomic<bool>* stop = nullptr);

struct BlockTransferOptions {
    std::uint8_t file = 0;
    // Progress bar of WM_ProgressStep (0 console tree, 1 file reading, 2 file
    // writing window); -1 for a writer without one.
    int progressBar = -1;
    const std::atomic<bool>* stop = nullptr;
    // The read-back (and a read) on the serial row whatever the link.
    bool readSerialEverywhere = false;
    // Pause after each verified block (the file writer), in ms.
    int pauseAfterVerifyMs = 0;
    // Receives the status as it moves: -1 writing, -2 verifying, 0 done.
    std::atomic<int>* status = nullptr;
    // Receives why the transfer ended short (no link, the drive's refusal, no
    // answer, a block read back different); set by the transfer's own thread,
    // read once it was joined.
    QString* failure = nullptr;
};

// Why one exchange gave no usable answer, for a transfer's failure text.
QString exchangeFailureText(ExchangeOutcome outcome, const PoolAnswer& answer);

// How far a write pass got that ended at block `confirmed` (0-based) of
// `blocks`: the drive's file is then partly new. `unknownBlock`: the block that
// failed got no answer the drive refused it with, so it may still have been
// carried out.
QString partialWriteText(std::size_t confirmed, std::size_t blocks, std::size_t confirmedBytes, std::size_t bytes,
                         bool unknownBlock = false);

// Writes `source` into the drive file and reads it back. Result: 0 written and
// verified; -2 written but the read-back failed or stopped; -1 the write pass did
// not complete.
int writeFileBlocks(const QByteArray& source, const BlockTransferOptions& opt);

// Reads `words` words of the drive file with 0x68, appending them to `target` in
// the file reader's byte order. False when a block was refused, unanswered or stopped.
bool readFileBlocks(std::uint32_t words, QByteArray& target, const BlockTransferOptions& opt);

// The file writer's pause after a verified block: 20 ms on the TCP link types, else 15 ms.
int fileWriterPauseMs();

}  // namespace movra
