/*
 * Runs a background thread that writes one year's day map from a calendar file to the drive and
 * reads it back to compare. StartCalendarWrite creates the thread, registers it in
 * calendarWriter() and keeps the done callback. When the thread ends, its AfterEnd posts reap to
 * the main thread. reap takes the thread out of the state, waits for it, shows CalendarWriteDone's
 * message and then runs the callback. Only one writer is held at a time, and resetCalendarWriter
 * terminates and waits for it.
 */
#include "online/calendar_writer.h"
#include "core/project_session.h"

#include <QFileInfo>

#include <cstring>

#include "link/block_transfer.h"
#include "link/drive_file_threads.h"
#include "link/drive_frames.h"
#include "link/link_state.h"
#include "online/calendar_model.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

namespace {

// The completion callback that StartCalendarWrite sets; it is held until reap or
// resetCalendarWriter clears it.
std::function<void(int)>& doneHandler() {
    static std::function<void(int)> h;
    return h;
}

// Does nothing unless `which` is the registered writer, so a posted reap that arrives after
// WaitCalendarWrite or a reset has already taken the thread returns at once.
void reap(TTreadCalendar* which) {
    CalendarWriterState& s = calendarWriter();
    if (!s.TreadCalendar || s.TreadCalendar.get() != which) return;
    // Out of the registration before waiting (the wait handles events, the
    // thread's own posted end among them).
    std::unique_ptr<TTreadCalendar> thread = std::move(s.TreadCalendar);
    thread->WaitFor();
    const int status = thread->Status;
    const QString detail = thread->Detail;
    // Status and Detail are copied out first because the thread object is destroyed before the
    // message is shown.
    thread.reset();
    CalendarWriteDone(status, detail);
    // The handler is taken and cleared before it runs, and the registration is already empty. A
    // callback that calls StartCalendarWrite is therefore neither refused nor has its new handler
    // wiped.
    std::function<void(int)> done = std::move(doneHandler());
    doneHandler() = nullptr;
    if (done) done(status);
}

}  // namespace

// The drive file is chosen by the parity of the year: 2025 gives CalendarA and 2026 gives
// CalendarB.
int calendarDriveFile(int year) { return (year % 2 != 0) ? drivefile::CalendarA : drivefile::CalendarB; }

// Swaps the two bytes of each pair, so bytes 0x01 0x80 become 0x80 0x01. The result is always 46
// bytes. A shorter input leaves zeros, and an odd last byte is dropped: with 45 input bytes, byte
// 44 is not copied.
QByteArray swappedDayMap(const QByteArray& map) {
    QByteArray out(kDayMapBytes, '\0');
    for (int k = 0; k < kDayMapWords && 2 * k + 1 < map.size(); ++k) {
        out[2 * k] = map[2 * k + 1];
        out[2 * k + 1] = map[2 * k];
    }
    return out;
}

TTreadCalendar::TTreadCalendar(const QString& path, bool nextYear) : Path(path), NextYear(nextYear) {}

// Status stays -1 through every check. Path, existence, link and read failures return with no
// Detail.
void TTreadCalendar::Execute() {
    Status = -1;
    if (Path.isEmpty() || !QFileInfo::exists(Path) || !linkState().LinkUp) return;
    QByteArray file;
    if (!readFileBytes(Path, file)) return;
    // The map of the year asked for must be there whole.
    if (file.size() < kCalendarFileBytes) {
        Detail = calendarFileShortText();
        return;
    }
    // The year is read as 16-bit little-endian: bytes 0xEA 0x07 give 2026.
    int year = static_cast<std::uint8_t>(file[0]) | (static_cast<std::uint8_t>(file[1]) << 8);
    if (year == 0) {
        Detail = calendarFileNoYearText();
        return;
    }
    if (!calendarYearHeld(year)) {
        Detail = calendarYearOutsideText(Path, year);
        return;
    }
    // The drive file follows the incremented year. For a file of 2025, the next year 2026 goes to
    // CalendarB, and its map is taken from offset 48 (2 + 46).
    if (NextYear) year += 1;
    const auto driveFile = static_cast<std::uint8_t>(calendarDriveFile(year));
    const QByteArray swapped = swappedDayMap(file.mid(NextYear ? 2 + kDayMapBytes : 2, kDayMapBytes));
    const std::uint8_t addr = linkState().DevAddr;
    movra::Event event(false, false);

    const DriveRequest write = writeFileRequest(addr, driveFile, 0,
                                                reinterpret_cast<const std::uint8_t*>(swapped.constData()),
                                                kDayMapWords);
    PoolAnswer answer;
    // Without a slot there is nothing to wait for.
    if (exchangeRequest(write, linkRow(), event, answer, nullptr) != ExchangeOutcome::Answered) {
        Detail = QStringLiteral(u"Проблемы сетевой службы");
        return;
    }
    // A write the drive refused or never answered is not written: said so, with why.
    if (answer.RxLen == 0) {
        Detail = exchangeFailureText(ExchangeOutcome::Answered, answer);
        return;
    }
    // From here a failure reports a failed verification rather than a write that was not made.
    Status = -2;

    const DriveRequest read = readFileRequest(addr, driveFile, 0, kDayMapWords);
    const ExchangeOutcome readOutcome = exchangeRequest(read, linkRow(), event, answer, nullptr);
    if (readOutcome != ExchangeOutcome::Answered || answer.RxLen == 0) {
        Detail = exchangeFailureText(readOutcome, answer);
        return;
    }
    // A reply shorter than 54 bytes, or map bytes from offset 8 that differ, leaves -2 with no
    // Detail.
    if (answer.RxLen < 8u + kDayMapBytes) return;
    if (std::memcmp(answer.Rx.data() + 8, swapped.constData(), kDayMapBytes) != 0) return;
    Status = 0;
    // Shown by the main thread while this thread waits.
    messageBoxFromAnyThread(drivefiletext::written(), mainCaption(), mb::Ok | mb::IconInformation, &terminateFlag());
}

CalendarWriterState& calendarWriter() {
    static CalendarWriterState s;
    return s;
}

// Clears the callback first, so a posted reap for this thread finds no registration and no
// callback runs.
void resetCalendarWriter() {
    CalendarWriterState& s = calendarWriter();
    doneHandler() = nullptr;
    if (std::unique_ptr<TTreadCalendar> thread = std::move(s.TreadCalendar)) {
        thread->Terminate();
        thread->WaitFor();
    }
}

bool StartCalendarWrite(const QString& path, bool nextYear, std::function<void(int)> done) {
    CalendarWriterState& s = calendarWriter();
    // Refused while a writer is held or WriteForPultRunning is set, so two writes never run at
    // once.
    if (s.TreadCalendar || driveFileThreads().WriteForPultRunning) return false;
    auto t = std::make_unique<TTreadCalendar>(path, nextYear);
    TTreadCalendar* raw = t.get();
    // The raw pointer is captured because the unique_ptr moves into the state. Reaping and its
    // messages happen on the main thread.
    raw->AfterEnd = [raw] { postToMainThread([raw] { reap(raw); }); };
    // Registration and handler are set before Start, so a reap posted by a quickly ending thread
    // finds both.
    s.TreadCalendar = std::move(t);
    doneHandler() = std::move(done);
    raw->Start();
    return true;
}

// Status -1 and -2 each get an error box with Detail on a new line. Any other status shows nothing
// here, since the thread itself showed success.
void CalendarWriteDone(int status, const QString& detail) {
    QString text;
    if (status == -1) text = drivefiletext::notWritten();
    else if (status == -2) text = drivefiletext::verifyFailed();
    else return;
    if (!detail.isEmpty()) text += QLatin1Char('\n') + detail;
    dialogs().messageBox(text, drivefiletext::errorTitle(), mb::IconError);
}

// Reaps the held writer directly, waiting for it. The post it made later finds nothing registered.
void WaitCalendarWrite() {
    CalendarWriterState& s = calendarWriter();
    if (s.TreadCalendar) reap(s.TreadCalendar.get());
}

namespace {
// Registers the reset, together with a check that reports true only when no writer is held.
const ProjectStateRegistrar kCalendarWriterUnit{"online.calendarWriter", session_order::CalendarWriter,
                                                resetCalendarWriter, [] { return !calendarWriter().TreadCalendar; }};
}  // namespace

}  // namespace movra
