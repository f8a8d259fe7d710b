/*
 * Moves a setpoint file between a disk file and a drive file on worker threads, keeping both
 * threads and their last results in one shared state that the end handlers and the session
 * registrar read. A write looks synchronous to its caller: StartWriteUstFile pauses the periodic
 * setpoint reader, starts the writer, joins it and calls UstFileWritten, which resumes the reader
 * before any message box. A read is asynchronous: StartReadUstFile starts the reader, whose
 * AfterEnd posts UstFileRead to the main thread to join it and report a failure. WaitReadUstFile
 * runs that same end on demand.
 */
#include "link/ust_transfer.h"
#include "core/project_session.h"

#include <QByteArray>

#include "link/block_transfer.h"
#include "link/drive_file_threads.h"
#include "link/setpoint_reader.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

// Status is set to -1 before anything else, so a run that stops early (file unreadable or empty)
// ends in the "not written" branch of UstFileWritten.
void TTread_WriteUst::Execute() {
    Status = -1;
    QByteArray source;
    // An empty file is refused like an unreadable one: it gives the block writer nothing to send.
    if (!readFileBytes(FileName, source) || source.isEmpty()) {
        Failure = QStringLiteral(u"файл %1 не прочитан или пуст").arg(FileName);
        return;
    }
    // The block writer gets the thread's terminate flag as its stop signal and the Status and
    // Failure fields to fill; its return value is the final status (0, -1 or -2).
    BlockTransferOptions opt;
    opt.file = static_cast<std::uint8_t>(UstFileNo);
    opt.stop = &terminateFlag();
    opt.status = &Status;
    opt.failure = &Failure;
    Status = writeFileBlocks(source, opt);
}

// Status stays -1 unless the image is both read from the drive and saved to disk; only the final
// assignment sets 0.
void TTread_ReadUst::Execute() {
    Status = -1;
    BlockTransferOptions opt;
    opt.file = static_cast<std::uint8_t>(UstFileNo);
    opt.stop = &terminateFlag();
    opt.failure = &Failure;
    QByteArray image;
    image.reserve(static_cast<qsizetype>(ImageBytes));
    // Files 4, 5 and 6 are kept in the order received.
    if (!readFileBlocks(ImageBytes / 2, image, opt)) return;
    QString error;
    if (!writeFileAtomic(FileName, image, &error)) {
        // An empty error text is replaced by the file name, so SaveError is never empty after a
        // failed save; UstFileRead relies on that to tell a save failure from a read failure.
        SaveError = error.isEmpty() ? FileName : error;
        return;
    }
    Status = 0;
}

// Function-local static: one state for the whole program, built on first use.
UstTransferState& ustTransfer() {
    static UstTransferState s;
    return s;
}

void resetUstTransfer() {
    UstTransferState& s = ustTransfer();
    // Each live thread is stopped and joined before its unique_ptr is reset, so no thread object
    // is destroyed while its Execute still runs.
    for (DriveThread* t : {static_cast<DriveThread*>(s.Tread_WriteUst.get()), static_cast<DriveThread*>(s.Tread_ReadUst.get())}) {
        if (!t) continue;
        t->Terminate();
        t->WaitFor();
    }
    s.Tread_WriteUst.reset();
    s.Tread_ReadUst.reset();
    // Zeroed statuses let the registrar's idle check pass after a reset.
    s.lastWriteStatus = 0;
    s.lastReadStatus = 0;
}

namespace {
const QString kError = QStringLiteral(u"Ошибка");
// True only while a pause made by StartWriteUstFile is still to be undone, so a reader this unit
// did not pause is never resumed here.
bool g_readerPaused = false;
}  // namespace

void UstFileWritten() {
    UstTransferState& s = ustTransfer();
    if (!s.Tread_WriteUst) return;
    // Status and Failure are copied first: resetting the pointer destroys the thread object that
    // holds them.
    const int status = s.Tread_WriteUst->Status;
    // The reason, when there is one, goes on its own line under the standard message.
    const QString why = s.Tread_WriteUst->Failure.isEmpty() ? QString() : QLatin1Char('\n') + s.Tread_WriteUst->Failure;
    s.lastWriteStatus = status;
    s.Tread_WriteUst.reset();
    // The reader goes on before any box waits for the user.
    if (g_readerPaused) {
        ResumeSetpointReader();
        g_readerPaused = false;
    }
    // Each end is told: the success as the other file writers tell it, a
    // failure with why.
    if (status == 0) dialogs().messageBox(drivefiletext::written(), mainCaption(), mb::Ok | mb::IconInformation);
    else if (status == -1) dialogs().messageBox(drivefiletext::notWritten() + why, kError, mb::IconError);
    else if (status == -2) dialogs().messageBox(drivefiletext::verifyFailed() + why, kError, mb::IconError);
}

void UstFileRead() {
    UstTransferState& s = ustTransfer();
    // Does nothing until the reader has finished, so a post that arrives after WaitReadUstFile
    // already handled the end, or a call made too early, is harmless; WaitFor then joins the
    // finished thread before it is destroyed.
    if (!s.Tread_ReadUst || !s.Tread_ReadUst->Finished()) return;
    s.Tread_ReadUst->WaitFor();
    const int status = s.Tread_ReadUst->Status;
    const QString saveError = s.Tread_ReadUst->SaveError;
    const QString failure = s.Tread_ReadUst->Failure;
    s.lastReadStatus = status;
    s.Tread_ReadUst.reset();
    // A successful read shows nothing.
    if (status == 0) return;
    if (!saveError.isEmpty())
        dialogs().messageBox(QStringLiteral(u"Файл уставок прочитан с привода, но не записан на диск: ") + saveError,
                             kError, mb::IconError);
    else
        dialogs().messageBox(QStringLiteral(u"Файл уставок с привода не прочитан!") +
                                 (failure.isEmpty() ? QString() : QLatin1Char('\n') + failure),
                             kError, mb::IconError);
}

bool StartWriteUstFile(int fileNo, const QString& fileName) {
    UstTransferState& s = ustTransfer();
    // Only a live writer refuses the call; no pause has been made at this point.
    if (s.Tread_WriteUst) return false;
    // The periodic reader's requests must not interleave with the blocks: it
    // ends its round, frees its slots and waits until the transfer is over.
    g_readerPaused = PauseSetpointReader();
    // Waits for the paused reader to park before the first block goes out.
    if (g_readerPaused) WaitSetpointReaderParked(-1);
    s.Tread_WriteUst = std::make_unique<TTread_WriteUst>(fileNo, fileName);
    s.Tread_WriteUst->Start();
    // Joined on the calling thread and ended directly, so on return the writer is gone, its result
    // reported and the reader resumed.
    s.Tread_WriteUst->WaitFor();
    UstFileWritten();
    return true;
}

bool StartReadUstFile(int fileNo, const QString& fileName, std::uint32_t bytes) {
    UstTransferState& s = ustTransfer();
    // A write or a read in progress refuses a new read.
    if (s.Tread_WriteUst || s.Tread_ReadUst) return false;
    s.Tread_ReadUst = std::make_unique<TTread_ReadUst>(fileNo, fileName, bytes);
    // The end handler is posted to the main thread instead of being called where AfterEnd runs.
    s.Tread_ReadUst->AfterEnd = [] { postToMainThread(&UstFileRead); };
    s.Tread_ReadUst->Start();
    return true;
}

void WaitReadUstFile() {
    UstTransferState& s = ustTransfer();
    if (!s.Tread_ReadUst) return;
    // Joins the reader, then runs the end handler here instead of waiting for the posted one.
    s.Tread_ReadUst->WaitFor();
    UstFileRead();
}

namespace {
// Transfers first, then the pause flag they leave behind.
const ProjectStateRegistrar kUstTransferUnit{"link.ustTransfer", session_order::UstTransfer,
                                             [] {
                                                 // Threads are stopped first so that no transfer can
                                                 // still reach the pause flag when it is cleared.
                                                 resetUstTransfer();
                                                 g_readerPaused = false;
                                             },
                                             [] {
                                                 // Idle means no thread object left, both last
                                                 // statuses 0 and no pause outstanding.
                                                 const UstTransferState& s = ustTransfer();
                                                 return !s.Tread_WriteUst && !s.Tread_ReadUst && s.lastWriteStatus == 0 &&
                                                        s.lastReadStatus == 0 && !g_readerPaused;
                                             }};
}  // namespace

}  // namespace movra
