#pragma once
// The drive file threads: a drive file read into a .bin file, a PC file written
// into a drive file (file 8 with the 16-byte user-file header) and read back,
// the functional word written into file 18, and the console image written into
// file 1 and read back. Each runs the block transfers of block_transfer.h on
// its own thread and reports through its status; each is registered while it
// runs, and its starter refuses while it is.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "link/serial_link.h"

namespace movra {

// --- user files (drive file 8, .SCP files) ------------------------------------

constexpr int kUserFileHeaderBytes = 16;

// The 16-byte header: version, signature, body length and the body's
// CRC-16/MODBUS value (low 16 bits), each a little-endian 32-bit number.
QByteArray userFileHeader(std::uint32_t version, std::uint32_t signature, const QByteArray& body);
// The standard CRC-16/MODBUS value of the bytes (the header's CRC field).
std::uint16_t userFileCrc(const QByteArray& body);
// The body of a chosen file: bytes 16..end when the CRC of those bytes equals
// the 16-bit number at offset 12 (the file carries a user-file header), else
// the whole file. *hadHeader tells which.
QByteArray userFileBody(const QByteArray& file, bool* hadHeader = nullptr);
// Version and signature of a body that carries "VERSION HEADER" within the 16
// characters at offset 16: the 16-bit little-endian numbers at offsets 8 and 10.
struct VersionHeader {
    bool found = false;
    std::uint16_t version = 0;
    std::uint16_t signature = 0;
};
VersionHeader findVersionHeader(const QByteArray& body);
// The source the file writer sends: for file 8 the header and the body, else the body.
QByteArray userFileSource(int fileNo, const QByteArray& body, std::uint32_t version, std::uint32_t signature);

// --- the threads -------------------------------------------------------------------

// TTread_ReadFile: `words` words of drive file `fileNo` into `path` (saved only
// when every block was read). Status -1 running or failed, 0 read and saved.
class TTread_ReadFile : public DriveThread {
public:
    TTread_ReadFile(int fileNo, const QString& path, std::uint32_t words);
    const int FileNo;
    const QString Path;
    const std::uint32_t Words;
    std::atomic<int> Status{-1};
    QString Failure;  // why it ended short; set by the thread, read once it was joined
    QString SaveError;  // set when the blocks came but the file could not be written

protected:
    void Execute() override;
};

// TTread_WriteFile: writes `body` (file 8 behind its header) and reads it back.
// Status -1 running or the write pass failed, -2 written but the read-back
// failed, 0 written and verified.
class TTread_WriteFile : public DriveThread {
public:
    TTread_WriteFile(int fileNo, const QByteArray& body, std::uint32_t signature, std::uint32_t version);
    const int FileNo;
    const QByteArray Body;
    const std::uint32_t Signature;
    const std::uint32_t Version;
    std::atomic<int> Status{-1};
    QString Failure;  // why it ended short; set by the thread, read once it was joined

protected:
    void Execute() override;
};

// TThread_WriteFunctional: the functional word and its CRC into file 18.
// Status -1 not written (no link, refused, unanswered, or an answer that is not
// the write's acknowledgement), 0 acknowledged.
class TThread_WriteFunctional : public DriveThread {
public:
    explicit TThread_WriteFunctional(std::uint16_t word);
    const std::uint16_t Word;
    std::atomic<int> Status{-1};
    QString Failure;  // why it ended short; set by the thread, read once it was joined
    std::atomic<bool> Queued{false};  // the request reached the pool

protected:
    void Execute() override;
};

// TTread_WriteForPult: the console image into file 1, read back on the same row.
class TTread_WriteForPult : public DriveThread {
public:
    explicit TTread_WriteForPult(const QString& path);
    const QString Path;
    std::atomic<int> Status{-1};
    QString Failure;  // why it ended short; set by the thread, read once it was joined

protected:
    void Execute() override;
};

struct DriveFileThreadsState {
    // The registered threads (main thread only): set by the starters, cleared
    // by the end handlers.
    std::unique_ptr<TTread_ReadFile> Tread_ReadFile;
    std::unique_ptr<TTread_WriteFile> Tread_WriteFile;
    std::unique_ptr<TThread_WriteFunctional> Thread_WriteFunctional;
    std::unique_ptr<TTread_WriteForPult> Tread_WriteForPult;
    // Why the last drive-file thread whose end handler runs ended short (empty
    // when it did not, or did not say); set just before the end handler.
    QString LastFailure;
    // Read by the calendar writer, which refuses while the console image goes out.
    std::atomic<bool> WriteForPultRunning{false};
};
DriveFileThreadsState& driveFileThreads();
// Stops and joins every registered thread (tests, the orderly stop).
void resetDriveFileThreads();

// The starters. Each refuses (false) while its thread is registered; `done`
// runs on the main thread with the final status once the thread was reaped.
// Without an application event loop the caller reaps with Wait...().
bool StartReadFile(int fileNo, const QString& path, std::uint32_t words, std::function<void(int)> done);
bool StartWriteFile(int fileNo, const QByteArray& body, std::uint32_t signature, std::uint32_t version,
                    std::function<void(int)> done);
// The thread shows "Файл успешно записан!" when the drive acknowledged the
// write; any other end is status -1, for the command's end handler to report
// ("Записать функционал в привод" shows "Файл в привод не записан!").
bool StartWriteFunctional(std::uint16_t word, std::function<void(int)> done = {});
// The console image `<project>_Pult.mem` of the open project (the generic target's).
QString pultImagePath();
// The console image: refused with a message when the file is missing.
bool StartWriteForPult(const QString& path, std::function<void(int)> done);
void StopReadFile();
void StopWriteFile();
void StopWriteForPult();
// Waits for the registered thread and runs its end handler now (tests, headless tools).
void WaitReadFile();
void WaitWriteFile();
void WaitWriteFunctional();
void WaitWriteForPult();

// The texts of the file windows and threads.
namespace drivefiletext {
inline QString written() { return QStringLiteral(u"Файл успешно записан!"); }
inline QString notWritten() { return QStringLiteral(u"Файл в привод не записан!"); }
inline QString verifyFailed() { return QStringLiteral(u"Не прошло контроль чтением!"); }
inline QString writtenToDrive() { return QStringLiteral(u"Файл в привод  записан!"); }
inline QString errorTitle() { return QStringLiteral(u"Ошибка"); }
// A file with nothing to write (0 bytes, or a user-file header alone): no
// request is sent, the drive's file stays as it is.
inline QString emptyFile() { return QStringLiteral(u"Файл пуст: в привод ничего не отправлено."); }
}  // namespace drivefiletext

}  // namespace movra
