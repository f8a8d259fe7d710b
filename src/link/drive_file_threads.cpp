/*
 * Runs four kinds of drive file transfer on worker threads and keeps each one registered in a
 * main-thread slot of driveFileThreads() until it is reaped. A starter refuses while its slot
 * holds a thread. Otherwise it stores the thread and its end handler and hooks AfterEnd, so that
 * the thread's end posts a reap to the main thread. The reap joins the thread, copies its Failure
 * into LastFailure, frees it and runs the handler with the final Status. Wait...() and
 * resetDriveFileThreads reap at once instead, and the posted reap then finds the slot empty. The
 * user-file helpers build and recognise the 16-byte header put in front of file 8.
 */
#include "link/drive_file_threads.h"

#include <algorithm>
#include "core/project_session.h"

#include <QFileInfo>

#include "consoleimage/pult_image.h"
#include "core/project_file.h"
#include "link/block_transfer.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "platform/modbus_crc.h"
#include "link/request_pool.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// Appends v low byte first: 0x12345678 goes out as 78 56 34 12.
void putLe32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads the two bytes at `at` as a little-endian 16-bit number, so bytes 34 12 give 0x1234; the
// caller keeps at + 1 inside b.
std::uint16_t le16(const QByteArray& b, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// The end handlers of the starters, by thread kind (main thread only).
struct EndHandlers {
    // One pending handler per thread kind: start() moves it in and reap() takes it out, so each
    // handler runs at most once.
    std::function<void(int)> readFile, writeFile, writeFunctional, writeForPult;
};
EndHandlers& endHandlers() {
    static EndHandlers h;
    return h;
}

// Reaps the registered thread `which` (once: a second call for the same thread
// finds it gone) and runs the end handler with its status.
template <class T>
void reap(std::unique_ptr<T>& slot, T* which, std::function<void(int)>& handler) {
    // Only the thread still registered in this slot is reaped; a posted reap that arrives after
    // Wait...() already reaped the thread returns here.
    if (!slot || slot.get() != which) return;
    // Taken out of the registration before waiting: waiting on the main thread
    // handles events, among them this thread's own posted end, which then
    // finds nothing to reap.
    std::unique_ptr<T> thread = std::move(slot);
    thread->WaitFor();
    const int status = thread->Status;
    // Set before the handler runs, so the handler can read why the thread ended short; a status of
    // 0 clears it.
    driveFileThreads().LastFailure = status == 0 ? QString() : thread->Failure;
    thread.reset();
    // The slot and the handler are both cleared before the handler is called, so a handler that
    // starts the next thread of the same kind finds both free.
    std::function<void(int)> done = std::move(handler);
    handler = nullptr;
    if (done) done(status);
}

template <class T>
bool start(std::unique_ptr<T>& slot, std::unique_ptr<T> thread, std::function<void(int)>& handler,
           std::function<void(int)> done) {
    // One thread per kind: while the slot holds one, the new thread is dropped unstarted and the
    // caller gets false.
    if (slot) return false;
    T* t = thread.get();
    slot = std::move(thread);
    handler = std::move(done);
    // AfterEnd runs on the worker thread at its end and only posts the reap, so joining, freeing
    // and the handler all happen on the main thread; slot and handler are captured as references
    // into the function-local statics.
    t->AfterEnd = [t, &slot, &handler] { postToMainThread([t, &slot, &handler] { reap(slot, t, handler); }); };
    // Started only after the slot and AfterEnd are set, so even a thread that ends at once finds
    // its registration in place.
    t->Start();
    return true;
}

template <class T>
void waitFor(std::unique_ptr<T>& slot, std::function<void(int)>& handler) {
    // Reaps at once whatever thread the slot holds, running its handler now rather than from the
    // posted event.
    if (slot) reap(slot, slot.get(), handler);
}

}  // namespace

// --- user files ------------------------------------------------------------------

std::uint16_t userFileCrc(const QByteArray& body) {
    return standardCrc16(ModbusCRC16(reinterpret_cast<const std::uint8_t*>(body.constData()),
                                     static_cast<std::size_t>(body.size())));
}

// Version, signature, body length and CRC each take four little-endian bytes, so the header is
// always 16 bytes; the 16-bit CRC fills the low two of its four.
QByteArray userFileHeader(std::uint32_t version, std::uint32_t signature, const QByteArray& body) {
    QByteArray h;
    h.reserve(kUserFileHeaderBytes);
    putLe32(h, version);
    putLe32(h, signature);
    putLe32(h, static_cast<std::uint32_t>(body.size()));
    putLe32(h, userFileCrc(body));
    return h;
}

QByteArray userFileBody(const QByteArray& file, bool* hadHeader) {
    bool header = false;
    // A file of 16 bytes or more counts as header plus body when bytes 12 and 13 match the CRC of
    // bytes 16..end; the length, version and signature fields are not checked, and a shorter or
    // non-matching file is all body.
    if (file.size() >= kUserFileHeaderBytes) {
        const QByteArray rest = file.mid(kUserFileHeaderBytes);
        header = userFileCrc(rest) == le16(file, 12);
    }
    if (hadHeader) *hadHeader = header;
    return header ? file.mid(kUserFileHeaderBytes) : file;
}

VersionHeader findVersionHeader(const QByteArray& body) {
    VersionHeader v;
    if (body.size() < 12) return v;
    const QByteArray window = body.mid(16, 16);
    // The marker is looked for in bytes 16..31 only; a body that ends inside them gives a shorter
    // window.
    if (!window.contains("VERSION HEADER")) return v;
    v.found = true;
    // Version from bytes 8-9 and signature from bytes 10-11, both little-endian.
    v.version = le16(body, 8);
    v.signature = le16(body, 10);
    return v;
}

QByteArray userFileSource(int fileNo, const QByteArray& body, std::uint32_t version, std::uint32_t signature) {
    // Only the user file gets the header; any other file number is sent as the body alone.
    if (fileNo != drivefile::UserFile) return body;
    return userFileHeader(version, signature, body) + body;
}

// --- threads -----------------------------------------------------------------------

TTread_ReadFile::TTread_ReadFile(int fileNo, const QString& path, std::uint32_t words)
    : FileNo(fileNo), Path(path), Words(words) {}

void TTread_ReadFile::Execute() {
    // Status stays -1 on every early return; only a read and a save that both succeed set it to 0.
    Status = -1;
    // The file is the drive's: without a drive on the link there is nothing
    // to read (the simulation's file is never saved as the drive's).
    if (!linkState().LinkUp) {
        Failure = QStringLiteral(u"Нет связи с приводом");
        return;
    }
    BlockTransferOptions opt;
    opt.file = static_cast<std::uint8_t>(FileNo);
    opt.progressBar = 1;
    opt.stop = &terminateFlag();
    opt.readSerialEverywhere = true;
    opt.failure = &Failure;
    QByteArray target;
    // The word count comes from the project file: room is taken for what a
    // drive file of a few megabytes holds, and more only as the drive answers.
    constexpr std::uint64_t kReserveCap = 4u << 20;
    // Two bytes per word, capped at 4 MiB: 1000 words reserve 2000 bytes, while 10,000,000 words
    // reserve only 4,194,304 and the array grows as blocks arrive.
    target.reserve(static_cast<qsizetype>(std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(Words), kReserveCap)));
    // A read that ends short writes nothing, so the .bin file on disk stays as it was.
    if (!readFileBlocks(Words, target, opt)) return;
    if (!writeFileAtomic(Path, target, &SaveError)) {
        Failure = SaveError;
        return;
    }
    Status = 0;
}

TTread_WriteFile::TTread_WriteFile(int fileNo, const QByteArray& body, std::uint32_t signature,
                                   std::uint32_t version)
    : FileNo(fileNo), Body(body), Signature(signature), Version(version) {}

void TTread_WriteFile::Execute() {
    Status = -1;
    if (!linkState().LinkUp) {
        Failure = QStringLiteral(u"Нет связи с приводом");
        return;
    }
    // An empty body is no file: the user file's header put in front of it
    // would replace the drive's file with nothing.
    if (Body.isEmpty()) {
        Failure = drivefiletext::emptyFile();
        return;
    }
    // For file 8 the header is built from the whole body, so its length and CRC describe exactly
    // the bytes that follow it.
    const QByteArray source = userFileSource(FileNo, Body, Version, Signature);
    BlockTransferOptions opt;
    opt.file = static_cast<std::uint8_t>(FileNo);
    opt.progressBar = 2;
    opt.stop = &terminateFlag();
    opt.readSerialEverywhere = true;
    opt.pauseAfterVerifyMs = fileWriterPauseMs();
    opt.status = &Status;
    opt.failure = &Failure;
    // The final Status is what writeFileBlocks returns, one of the -1, -2 or 0 the class lists.
    Status = writeFileBlocks(source, opt);
}

TThread_WriteFunctional::TThread_WriteFunctional(std::uint16_t word) : Word(word) {}

void TThread_WriteFunctional::Execute() {
    Status = -1;
    // Without a link the thread ends at -1 with no Failure text, for the command's end handler to
    // report.
    if (!linkState().LinkUp) return;
    // Four bytes, two words: the functional word and its CRC.
    const std::array<std::uint8_t, 4> payload = functionalWordPayload(Word);
    const DriveRequest req = writeFileRequest(linkState().DevAddr, drivefile::Functional, 0, payload.data(), 2);
    movra::Event event(false, false);
    PoolAnswer answer;
    const ExchangeOutcome outcome = exchangeRequest(req, linkRow(), event, answer, nullptr);
    if (outcome != ExchangeOutcome::Answered) return;
    // Set once the exchange got any answer, whether or not that answer acknowledges the write.
    Queued = true;
    // Only the drive's acknowledgement of the write counts: an exception answer
    // (0xE9) or nothing at all leaves the file unwritten.
    if (answer.RxLen >= 2 && answer.Rx[1] == fn::WriteFile) Status = 0;
    // A failure is told by the end handler of the command (status -1); the
    // success box is shown by the main thread while this thread waits.
    if (Status == 0) messageBoxFromAnyThread(drivefiletext::written(), mainCaption(), mb::Ok | mb::IconInformation, &terminateFlag());
}

TTread_WriteForPult::TTread_WriteForPult(const QString& path) : Path(path) {}

void TTread_WriteForPult::Execute() {
    Status = -1;
    if (!linkState().LinkUp) {
        Failure = QStringLiteral(u"Нет связи с приводом");
        return;
    }
    // Checked again here because the file may be gone since StartWriteForPult looked; a missing or
    // unreadable image ends at -1 with no Failure text.
    if (!QFileInfo::exists(Path)) return;
    QByteArray image;
    if (!readFileBytes(Path, image)) return;
    BlockTransferOptions opt;
    opt.file = drivefile::ConsoleImage;
    opt.progressBar = 0;
    opt.stop = &terminateFlag();
    opt.status = &Status;
    opt.failure = &Failure;
    Status = writeFileBlocks(image, opt);
}

// --- registration --------------------------------------------------------------------

DriveFileThreadsState& driveFileThreads() {
    static DriveFileThreadsState s;
    return s;
}

void resetDriveFileThreads() {
    DriveFileThreadsState& s = driveFileThreads();
    EndHandlers& h = endHandlers();
    // Termination is asked of the read, write and console threads; the functional-word write is
    // only waited for.
    if (s.Tread_ReadFile) s.Tread_ReadFile->Terminate();
    if (s.Tread_WriteFile) s.Tread_WriteFile->Terminate();
    if (s.Tread_WriteForPult) s.Tread_WriteForPult->Terminate();
    // The handlers are cleared before the waits, so none of them runs during the reaps below.
    h = EndHandlers{};
    waitFor(s.Tread_ReadFile, h.readFile);
    waitFor(s.Tread_WriteFile, h.writeFile);
    waitFor(s.Thread_WriteFunctional, h.writeFunctional);
    waitFor(s.Tread_WriteForPult, h.writeForPult);
    // Cleared here because the wrapped handler that would clear it was dropped with the others.
    s.WriteForPultRunning = false;
}

bool StartReadFile(int fileNo, const QString& path, std::uint32_t words, std::function<void(int)> done) {
    return start(driveFileThreads().Tread_ReadFile, std::make_unique<TTread_ReadFile>(fileNo, path, words),
                 endHandlers().readFile, std::move(done));
}

bool StartWriteFile(int fileNo, const QByteArray& body, std::uint32_t signature, std::uint32_t version,
                    std::function<void(int)> done) {
    return start(driveFileThreads().Tread_WriteFile,
                 std::make_unique<TTread_WriteFile>(fileNo, body, signature, version), endHandlers().writeFile,
                 std::move(done));
}

bool StartWriteFunctional(std::uint16_t word, std::function<void(int)> done) {
    return start(driveFileThreads().Thread_WriteFunctional, std::make_unique<TThread_WriteFunctional>(word),
                 endHandlers().writeFunctional, std::move(done));
}

QString pultImagePath() { return pultImagePath(1); }

bool StartWriteForPult(const QString& path, std::function<void(int)> done) {
    DriveFileThreadsState& s = driveFileThreads();
    // Checked before the file test and the flag, so a second request while one runs neither shows
    // a message nor touches WriteForPultRunning.
    if (s.Tread_WriteForPult) return false;
    if (!QFileInfo::exists(path)) {
        dialogs().messageBox(QStringLiteral(u"Нет файла образа пульта ") + path +
                                 QStringLiteral(u"! Соберите проект с образом пульта."),
                             drivefiletext::errorTitle(), mb::IconError);
        return false;
    }
    // Set before the thread starts and cleared by the wrapped handler at the reap, so the calendar
    // writer sees it for the whole transfer.
    s.WriteForPultRunning = true;
    auto finished = [done = std::move(done)](int status) {
        driveFileThreads().WriteForPultRunning = false;
        if (done) done(status);
    };
    return start(s.Tread_WriteForPult, std::make_unique<TTread_WriteForPult>(path), endHandlers().writeForPult,
                 std::move(finished));
}

void StopReadFile() {
    // Only asks the thread to stop; it stays registered until its end is reaped.
    if (auto& t = driveFileThreads().Tread_ReadFile) t->Terminate();
}
void StopWriteFile() {
    if (auto& t = driveFileThreads().Tread_WriteFile) t->Terminate();
}
void StopWriteForPult() {
    if (auto& t = driveFileThreads().Tread_WriteForPult) t->Terminate();
}

void WaitReadFile() { waitFor(driveFileThreads().Tread_ReadFile, endHandlers().readFile); }
void WaitWriteFile() { waitFor(driveFileThreads().Tread_WriteFile, endHandlers().writeFile); }
void WaitWriteFunctional() { waitFor(driveFileThreads().Thread_WriteFunctional, endHandlers().writeFunctional); }
void WaitWriteForPult() { waitFor(driveFileThreads().Tread_WriteForPult, endHandlers().writeForPult); }

namespace {
// The second function reports this unit empty only while none of the four slots holds a thread.
const ProjectStateRegistrar kDriveFileThreadsUnit{"link.driveFileThreads", session_order::DriveFileThreads,
                                                  resetDriveFileThreads, [] {
                                                      const DriveFileThreadsState& s = driveFileThreads();
                                                      return !s.Tread_ReadFile && !s.Tread_WriteFile &&
                                                             !s.Thread_WriteFunctional && !s.Tread_WriteForPult;
                                                  }};
}  // namespace

}  // namespace movra
