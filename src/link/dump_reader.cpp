/*
 * Reads drive memory with function 0x66 on a drive thread, once or once per period, into a fresh
 * scratch buffer each cycle. Only a whole read is handed to the main thread, which copies it into
 * the caller's target, updates that kind's DumpReport and posts WM_RefreshDebugGrid. A LOG cycle
 * first asks for the layout with 0x72 command 2, reads the entries after the 10-byte header, and
 * releases the LOG with command 3 whenever the layout was given. It then turns the ring so the
 * oldest entry comes first and saves the header and entries as the project's _Dump.bin. Watch
 * reads cover either a byte count or only given chunks, and never touch the file; one reader at a
 * time lives in the DumpReaderState slot.
 */
#include "link/dump_reader.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/project_file.h"
#include "link/block_transfer.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "platform/file_access.h"
#include "platform/main_sink.h"
#include "platform/sync.h"

namespace movra {

namespace {

// be16 decodes the drive's answer fields; le16 and putLe16 handle the LOG header, which the buffer
// keeps in PC byte order.
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
void putLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

// A null or short buffer gives the default header, whose kind 0 has 0-byte entries, so
// dumpRowsShown reports no rows for it.
DumpHeader readDumpHeader(const std::uint8_t* buffer, std::size_t len) {
    DumpHeader h;
    if (!buffer || len < std::size_t(kDumpHeaderBytes)) return h;
    h.entryKind = le16(buffer);
    h.count = le16(buffer + 2);
    h.ringPosition = le16(buffer + 4);
    return h;
}

void writeDumpHeader(std::uint8_t* buffer, std::size_t len, const DumpHeader& h) {
    if (!buffer || len < std::size_t(kDumpHeaderBytes)) return;
    putLe16(buffer, h.entryKind);
    putLe16(buffer + 2, h.count);
    putLe16(buffer + 4, h.ringPosition);
}

int dumpEntryBytes(int entryKind) { return entryKind == 1 ? 2 : entryKind == 4 ? 8 : 0; }

// Example: count 100 of kind 4 gives length 800 and ok; count 3000 of kind 4 gives 24000, above
// 16390, so ok is false. The product is taken in 32 bits, so 65535 * 8 cannot overflow.
LogLayout parseLogLayout(const std::uint8_t* answer, std::uint32_t answerLen) {
    LogLayout l;
    // Address, function, position, count, kind (each high byte first).
    if (!answer || answerLen < 8) return l;
    l.header.ringPosition = be16(answer + 2);
    l.header.count = be16(answer + 4);
    l.header.entryKind = be16(answer + 6);
    l.length = std::uint32_t(l.header.count) * std::uint32_t(dumpEntryBytes(l.header.entryKind));
    l.ok = l.length <= kMaxDumpBytes;
    return l;
}

// Example: with 800 bytes and positionBytes 40, bytes 40..799 move to the front and 0..39 go to
// the end. A position of 0 leaves the data as it is and returns true; a length of 0 always returns
// false.
bool turnLogRing(std::uint8_t* data, std::uint32_t length, std::uint32_t positionBytes) {
    if (positionBytes >= length) return false;
    std::rotate(data, data + positionBytes, data + length);
    return true;
}

// Example: a 810-byte buffer of kind 4 with count 120 holds (810 - 10) / 8 = 100 entries, so 100
// rows are shown.
int dumpRowsShown(const std::uint8_t* buffer, std::size_t len) {
    const DumpHeader h = readDumpHeader(buffer, len);
    const int entry = dumpEntryBytes(h.entryKind);
    if (entry == 0 || len < std::size_t(kDumpHeaderBytes)) return 0;
    const std::size_t fits = (len - kDumpHeaderBytes) / std::size_t(entry);
    return int(std::min<std::size_t>(h.count, fits));
}

// completeBaseName drops only the last suffix: "motor.prj" gives "motor_Dump.bin" in the same
// directory.
QString dumpFilePath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_Dump.bin"));
}

// ---------------------------------------------------------------------------

TTread_ReadDump::TTread_ReadDump(std::uint8_t kind, std::uint8_t* buffer, std::size_t bufferLen, int periodMs,
                                 int lengthOrLog)
    : kind_(kind), buffer_(buffer), bufferLen_(bufferLen), periodMs_(periodMs), lengthOrLog_(lengthOrLog) {}

TTread_ReadDump::TTread_ReadDump(std::uint8_t* buffer, std::size_t bufferLen, int periodMs,
                                 std::vector<MemoryChunk> chunks)
    : kind_(kDumpKindWatch), buffer_(buffer), bufferLen_(bufferLen), periodMs_(periodMs), lengthOrLog_(0),
      chunks_(std::move(chunks)) {}

// With periodMs of 0 or less there is no timer, and Execute returns after one cycle. A waitSlice
// result of 0 keeps waiting in 100 ms slices and checks for a stop between them. A negative result
// ends the reader; any other result starts the next cycle. Link types 1 and 2 get an extra 20 ms
// before the wait.
void TTread_ReadDump::Execute() {
    const PollingOperationGuard polling;  // the TCP link supervision waits meanwhile
    // The timer's first boundary is due at once: a cycle, then one per period.
    std::unique_ptr<PeriodicTimer> timer;
    if (periodMs_ > 0) timer = std::make_unique<PeriodicTimer>(Millis(periodMs_));
    while (!Terminated()) {
        cycle();
        if (!timer) return;
        const int link = linkState().TipProtocolConect;
        if (link == 1 || link == 2) Pause(20);
        int w = 0;
        while ((w = timer->waitSlice(Millis(100))) == 0)
            if (Terminated()) return;
        if (w < 0) return;
    }
}

// Example: failure text "no answer" before any good read gives ": no answer (показано прежнее
// чтение)".
QString dumpStaleText(const DumpReport& r) {
    QString text;
    if (!r.text.isEmpty()) text += QStringLiteral(u": ") + r.text;
    if (r.lastGood.isValid())
        text += QStringLiteral(u" (показано чтение ") + r.lastGood.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                QLatin1Char(')');
    else text += QStringLiteral(u" (показано прежнее чтение)");
    return text;
}

// An answer with zero received bytes counts as a failure. On a stop, false comes back with
// `failure` untouched, so callers must check Terminated rather than rely on the text.
bool TTread_ReadDump::ask(const DriveRequest& req, PoolAnswer& answer, QString& failure) {
    movra::Event event(false, false);
    const ExchangeOutcome o = exchangeRequest(req, linkRow(), event, answer, &terminateFlag());
    if (o == ExchangeOutcome::Stopped || Terminated()) return false;
    if (o == ExchangeOutcome::Answered && answer.RxLen != 0) return true;
    failure = exchangeFailureText(o, answer);
    return false;
}

// The lambda uses this function's locals and `scratch` by reference, so it must run before
// callOnMainThread returns.
bool TTread_ReadDump::finishCycle(const std::vector<std::uint8_t>& scratch, std::uint32_t shownBytes,
                                  const QString& failure) {
    const bool fresh = failure.isEmpty();
    const std::uint8_t kind = kind_;
    std::uint8_t* target = buffer_;
    const std::size_t targetLen = bufferLen_;
    // The target is copied on the main thread, which paints from it: the grid
    // never sees half of a read.
    return callOnMainThread(
        [&] {
            DumpReport& r = dumpReader().report(kind);
            ++r.reads;
            r.fresh = fresh;
            if (fresh) {
                // The copy is clamped to the smallest of the bytes read, the target and the
                // scratch buffer.
                const std::size_t n = std::min<std::size_t>(shownBytes, std::min(targetLen, scratch.size()));
                if (kind == kDumpKindLog && n >= std::size_t(kDumpHeaderBytes)) {
                    // The header's spare words (6..9) are not the reader's.
                    std::memcpy(target, scratch.data(), 6);
                    // Bytes 0..5 carry the three header words; the data starts after the full
                    // 10-byte header.
                    std::memcpy(target + kDumpHeaderBytes, scratch.data() + kDumpHeaderBytes, n - kDumpHeaderBytes);
                } else if (!chunks_.empty()) {
                    // Only the places read: the rest of the target is not this read's.
                    for (const MemoryChunk& c : chunks_) {
                        // Chunk byte offsets count from the start of scratch. A chunk that starts
                        // past n is skipped, and one that runs past n is cut at n.
                        if (c.byteOffset >= n) continue;
                        const std::size_t len = std::min<std::size_t>(2u * c.words, n - c.byteOffset);
                        std::memcpy(target + c.byteOffset, scratch.data() + c.byteOffset, len);
                    }
                } else if (kind != kDumpKindLog) {
                    std::memcpy(target, scratch.data(), n);
                }
                r.text.clear();
                r.lastGood = QDateTime::currentDateTime();
            } else {
                ++r.failures;
                r.text = failure;
            }
            // lParam is 0 for a refresh and kDumpNotRefreshed for a failed cycle, so the window
            // can mark the stale read.
            mainSink().send(WM_RefreshDebugGrid, kind, fresh ? 0 : kDumpNotRefreshed);
        },
        &terminateFlag());
}

void TTread_ReadDump::cycle() {
    // A false Pause means the reader was stopped during the pause, so the cycle ends without a
    // report.
    if (!Pause(dumpReader().cyclePauseMs)) return;
    const std::uint8_t addr = linkState().DevAddr;
    std::uint32_t length = 0, q = 0;
    PoolAnswer a;
    QString failure;
    DumpHeader header;
    // Scratch is zeroed, so places no request reaches hold 0 in a whole read.
    std::vector<std::uint8_t> scratch(bufferLen_, 0);
    bool logTaken = false;  // the drive gave its LOG's layout: it is released at the end
    if (kind_ == kDumpKindLog) {
        q = kDumpHeaderBytes;
        if (bufferLen_ < std::size_t(kDumpHeaderBytes)) return;
        // The header's spare words are saved as they stand in the target, which
        // only this reader's end of a cycle writes.
        std::memcpy(scratch.data() + 6, buffer_ + 6, 4);
        const DriveRequest req = logControlRequest(addr, std::uint8_t(lengthOrLog_), 2);
        if (ask(req, a, failure)) {
            logTaken = true;
            const LogLayout layout = parseLogLayout(a.Rx.data(), a.RxLen);
            // The count is taken only when the data it names fits the buffer:
            // the grid must never show rows past what was read.
            if (!layout.ok || layout.length + kDumpHeaderBytes > bufferLen_) {
                failure = QStringLiteral(u"Неверный ответ привода: LOG из %1 записей вида %2 не помещается в буфер")
                              .arg(layout.header.count)
                              .arg(layout.header.entryKind);
            } else {
                header = layout.header;
                length = layout.length;
            }
        }
    } else if (!chunks_.empty()) {
        // chunks_ are used directly by the loop below; this length only sets the bytes handed to
        // finishCycle.
        length = std::uint32_t(bufferLen_);
    } else {
        length = std::uint32_t(std::max(0, lengthOrLog_));
        if (length > kMaxDumpBytes || length > bufferLen_) return;
    }
    if (Terminated()) return;

    // A block that fails ends the read: the cycle shows nothing of it.
    if (failure.isEmpty()) {
        // For a LOG, q is 10, so each chunk lands after the header at its own byte offset within
        // the data.
        for (const MemoryChunk& c : chunks_.empty() ? memoryReadChunks(length) : chunks_) {
            const DriveRequest req = readMemoryRequest(addr, c.words, kind_, c.wordOffset);
            if (!ask(req, a, failure)) break;
            storeMemoryAnswer(scratch.data() + q, scratch.size() - q, c, a.Rx.data(), a.RxLen);
        }
    }
    // The release is queued even when a block read failed, as soon as the layout was given. It has
    // no wait target, so the cycle does not wait for its answer.
    if (logTaken) {
        const DriveRequest done = logControlRequest(addr, std::uint8_t(lengthOrLog_), 3);
        const LinkRow row = linkRow();
        QueueRequest(nullptr, done.txLen, done.rxExpected, done.bytes(), true, false, row.timeoutMs, row.addCRC);
    }
    if (Terminated()) return;

    if (kind_ == kDumpKindLog && failure.isEmpty()) {
        // Example: ringPosition 5 of kind 4 gives pos 40 bytes.
        const std::uint32_t pos = std::uint32_t(header.ringPosition) * std::uint32_t(dumpEntryBytes(header.entryKind));
        if (pos > 0 && length > 0 && !turnLogRing(scratch.data() + kDumpHeaderBytes, length, pos)) {
            // The drive named an entry outside its own LOG: nothing read can be ordered.
            failure = QStringLiteral(u"Неверный ответ привода: начало кольца LOG (запись %1) вне данных (%2 записей)")
                          .arg(header.ringPosition)
                          .arg(header.count);
        } else {
            // The header is stored with position 0 because the data is now oldest-first, including
            // when no turn was needed.
            header.ringPosition = 0;
            writeDumpHeader(scratch.data(), scratch.size(), header);
        }
    }

    // For a LOG this is 10 + length; for other kinds q is 0.
    const std::uint32_t shown = q + length;
    if (!finishCycle(scratch, shown, failure)) return;
    // Only a whole LOG read is saved, and all of it: the header and every entry
    // the grid shows. The watch's reads of the work memory are not a LOG and
    // leave the LOG's file alone.
    if (kind_ != kDumpKindLog || !failure.isEmpty()) return;
    const QString path = dumpFilePath(projectFileState().ProjectPath);
    const qint64 n = qint64(std::min<std::size_t>(shown, scratch.size()));
    QString why;
    // No question from the link thread: the file is written whole or not at all.
    if (!replaceFileBytes(path, QByteArray(reinterpret_cast<const char*>(scratch.data()), qsizetype(n)), &why))
        addLogLineFromAnyThread(notWrittenText(path, why), 0xFFFF0000u);
}

// ---------------------------------------------------------------------------

DumpReaderState& dumpReader() {
    // The state is a function-local static, created on first use and shared by every reader start.
    static DumpReaderState s;
    return s;
}

bool StartReadDump(std::uint8_t kind, std::uint8_t* buffer, std::size_t bufferLen, int periodMs, int lengthOrLog,
                   std::function<void()> onEnd) {
    if (!buffer) return false;
    return dumpReader().thread.start(
        std::make_unique<TTread_ReadDump>(kind, buffer, bufferLen, periodMs, lengthOrLog),
        [onEnd = std::move(onEnd)](TTread_ReadDump&) {
            if (onEnd) onEnd();
        });
}

bool StartReadWatchPlaces(std::uint8_t* vars, std::size_t varsLen, int periodMs, std::vector<MemoryChunk> chunks,
                          std::function<void()> onEnd) {
    if (!vars || chunks.empty()) return false;
    return dumpReader().thread.start(std::make_unique<TTread_ReadDump>(vars, varsLen, periodMs, std::move(chunks)),
                                     [onEnd = std::move(onEnd)](TTread_ReadDump&) {
                                         if (onEnd) onEnd();
                                     });
}

void RequestStopReadDump() { dumpReader().thread.requestStop(); }
void WaitReadDump() { dumpReader().thread.wait(); }
void StopReadDump() { dumpReader().thread.stop(); }

std::uint8_t dumpReaderKind() {
    const TTread_ReadDump* t = dumpReader().thread.get();
    return t ? t->kind() : 0;
}

// The thread is stopped first, and only then is the state replaced. Replacing it clears both
// reports and restores cyclePauseMs to 50.
void resetDumpReader() {
    StopReadDump();
    dumpReader() = DumpReaderState{};
}

bool ResetDriveLog(int logNumber) {
    const DriveRequest req = logControlRequest(linkState().DevAddr, std::uint8_t(logNumber), 1);
    const LinkRow row = linkRow(true);
    // A nonzero result from QueueRequest means the request was queued; no answer is awaited.
    return QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), true, false, row.timeoutMs, row.addCRC) != 0;
}

namespace {
// The session registry gets StopReadDump as the stop action, and treats the reader as idle when no
// reader kind is running.
const ProjectStateRegistrar kDumpReaderUnit{"link.dumpReader", session_order::DumpReader, StopReadDump,
                                            [] { return dumpReaderKind() == 0; }};
}  // namespace

}  // namespace movra
