#pragma once
// TTreadCalendar: writes one year of a calendar file into drive file 12 (odd
// years) or 13 (even years) with one 0x69 request of 23 words and reads it
// back with 0x68. Status -1 started (or failed before the write was
// answered), -2 the write was answered, 0 the read-back matched.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "link/serial_link.h"

namespace movra {

class TTreadCalendar : public DriveThread {
public:
    TTreadCalendar(const QString& path, bool nextYear);
    const QString Path;
    const bool NextYear;
    std::atomic<int> Status{-1};
    // Why the thread stopped before writing, shown after the thread's own message
    // (pool refused, a short file); empty otherwise. Read after it ended.
    QString Detail;

protected:
    void Execute() override;
};

// The drive file of a calendar year: 12 for odd years, 13 for even ones.
int calendarDriveFile(int year);
// The 46 map bytes exchanged in pairs, as the drive receives them (23 words).
QByteArray swappedDayMap(const QByteArray& map);

struct CalendarWriterState {
    std::unique_ptr<TTreadCalendar> TreadCalendar;  // the running writer (main thread)
};
CalendarWriterState& calendarWriter();
void resetCalendarWriter();

// Starts the writer for the path (the current or the next year). Refused
// (false, no message) while a calendar writer or the console-image writer
// runs. `done` runs on the main thread after CalendarWriteDone.
bool StartCalendarWrite(const QString& path, bool nextYear, std::function<void(int)> done = {});
// CalendarWriteDone's messages for a final status.
void CalendarWriteDone(int status, const QString& detail);
// Waits for the writer and runs its end handler (tests).
void WaitCalendarWrite();

}  // namespace movra
