#include "link/dump_reader.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/project_file.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"
#include "platform/sync.h"

namespace movra {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
void putLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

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

bool turnLogRing(std::uint8_t* data, std::uint32_t length, std::uint32_t positionBytes) {
    if (positionBytes >= length) return false;
    std::rotate(data, data + positionBytes, data + length);
    return true;
}

int dumpRowsShown(const std::uint8_t* buffer, std::size_t len) {
    const DumpHeader h = readDumpHeader(buffer, len);
    const int entry = dumpEntryBytes(h.entryKind);
    if (entry == 0 || len < std::size_t(kDumpHeaderBytes)) return 0;
    const std::size_t fits = (len - kDumpHeaderBytes) / std::size_t(entry);
    return int(std::min<std::size_t>(h.count, fits));
}

QString dumpFilePath(const QString& projectPath) {
    const QFileInfo fi(projectPath);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_Dump.bin"));
}

// ---------------------------------------------------------------------------

TTread_ReadDump::TTread_ReadDump(std::uint8_t kind, std::uint8_t* buffer, std::size_t bufferLen, int periodMs,
                                 int lengthOrLog)
    : kind_(kind), buffer_(buffer), bufferLen_(bufferLen), periodMs_(periodMs), lengthOrLog_(lengthOrLog) {}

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

bool TTread_ReadDump::ask(const DriveRequest& req, std::uint32_t& rxLen, std::uint8_t* rx) {
    rxLen = 0;
    movra::Event event(false, false);
    const LinkRow row = linkRow();
    const int slot = QueueRequest(&event, req.txLen, req.rxExpected, req.bytes(), true, false, row.timeoutMs, row.addCRC);
    if (slot == 0) return false;
    bool answered = false;
    while (!(answered = event.wait(Millis(100))))
        if (Terminated()) break;
    if (answered) {
        const PoolAnswer a = ReadAnswer(slot);
        rxLen = a.RxLen;
        std::memcpy(rx, a.Rx.data(), a.Rx.size());
    }
    std::lock_guard lock(requestPool().PoolLock);
    ReleaseRequest(slot);
    return answered && rxLen != 0;
}

void TTread_ReadDump::cycle() {
    if (!Pause(dumpReader().cyclePauseMs)) return;
    const std::uint8_t addr = linkState().DevAddr;
    std::uint32_t length = 0, q = 0;
    std::uint8_t rx[kFrameMax] = {};
    std::uint32_t rxLen = 0;
    DumpHeader header;
    if (kind_ == kDumpKindLog) {
        const DriveRequest req = logControlRequest(addr, std::uint8_t(lengthOrLog_), 2);
        if (ask(req, rxLen, rx)) {
            const LogLayout layout = parseLogLayout(rx, rxLen);
            // The count is taken only when the data it names fits the buffer:
            // the grid must never show rows past what was read.
            if (!layout.ok || layout.length + kDumpHeaderBytes > bufferLen_) {
                writeDumpHeader(buffer_, bufferLen_, DumpHeader{layout.header.entryKind, 0, 0});
                return;
            }
            header = layout.header;
            writeDumpHeader(buffer_, bufferLen_, header);
            length = layout.length;
        }
        q = kDumpHeaderBytes;
    } else {
        length = std::uint32_t(std::max(0, lengthOrLog_));
        if (length > kMaxDumpBytes) return;
    }
    if (Terminated()) return;

    for (const MemoryChunk& c : memoryReadChunks(length)) {
        if (Terminated()) break;
        const DriveRequest req = readMemoryRequest(addr, c.words, kind_, c.wordOffset);
        if (ask(req, rxLen, rx) && q < bufferLen_) storeMemoryAnswer(buffer_ + q, bufferLen_ - q, c, rx, rxLen);
        if (Terminated()) break;
    }

    if (kind_ == kDumpKindLog) {
        const DriveRequest done = logControlRequest(addr, std::uint8_t(lengthOrLog_), 3);
        const LinkRow row = linkRow();
        QueueRequest(nullptr, done.txLen, done.rxExpected, done.bytes(), true, false, row.timeoutMs, row.addCRC);
        const std::uint32_t pos = std::uint32_t(header.ringPosition) * std::uint32_t(dumpEntryBytes(header.entryKind));
        if (pos > 0 && length > 0) {
            if (turnLogRing(buffer_ + kDumpHeaderBytes, length, pos)) {
                header.ringPosition = 0;
                writeDumpHeader(buffer_, bufferLen_, header);
            } else {
                // The drive named an entry outside its own LOG: nothing read can be ordered.
                writeDumpHeader(buffer_, bufferLen_, DumpHeader{header.entryKind, 0, 0});
                dialogs().messageBox(QStringLiteral(u"Неверный ответ привода: начало кольца LOG (запись %1) "
                                                    u"вне данных (%2 записей). Данные LOG не показаны.")
                                         .arg(header.ringPosition)
                                         .arg(header.count),
                                     QStringLiteral(u"Ошибка"), mb::IconError);
            }
        }
    }

    mainSink().send(WM_RefreshDebugGrid, kind_, 0);

    // The first L bytes of the buffer: for a LOG the header and L - 10 data bytes.
    QSaveFile f(dumpFilePath(projectFileState().ProjectPath));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(reinterpret_cast<const char*>(buffer_), qint64(std::min<std::size_t>(length, bufferLen_)));
        f.commit();
    }
}

// ---------------------------------------------------------------------------

DumpReaderState& dumpReader() {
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

void RequestStopReadDump() { dumpReader().thread.requestStop(); }
void WaitReadDump() { dumpReader().thread.wait(); }
void StopReadDump() { dumpReader().thread.stop(); }

std::uint8_t dumpReaderKind() {
    const TTread_ReadDump* t = dumpReader().thread.get();
    return t ? t->kind() : 0;
}

void resetDumpReader() {
    StopReadDump();
    dumpReader() = DumpReaderState{};
}

bool ResetDriveLog(int logNumber) {
    const DriveRequest req = logControlRequest(linkState().DevAddr, std::uint8_t(logNumber), 1);
    const LinkRow row = linkRow(true);
    return QueueRequest(nullptr, req.txLen, req.rxExpected, req.bytes(), true, false, row.timeoutMs, row.addCRC) != 0;
}

namespace {
const ProjectStateRegistrar kDumpReaderUnit{"link.dumpReader", session_order::DumpReader, StopReadDump,
                                            [] { return dumpReaderKind() == 0; }};
}  // namespace

}  // namespace movra
