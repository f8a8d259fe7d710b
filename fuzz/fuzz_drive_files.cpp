// The readers of drive and calendar files on arbitrary bytes: a calendar file
// opens to tables that save to 94 bytes and read back the same; a chosen file
// for the drive splits into a body that, behind a fresh user-file header, is
// found again; StateHoliday.ini loads and its rows save and load back.
#include "fuzz_support.h"

#include "link/drive_file_threads.h"
#include "online/calendar_model.h"
#include "online/holiday_file.h"

using namespace movra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::init();
    fuzz::clearRecords();
    const QByteArray bytes = fuzz::bytesOf(data, size);

    resetCalendarState();
    if (openCalendarFile(fuzz::writeScratch(QStringLiteral("c.dta"), bytes))) {
        const QByteArray saved = calendarFileBytes(calendarState());
        FUZZ_CHECK(saved.size() == kCalendarFileBytes);
        const auto tables = calendarState().CalendarDays;
        FUZZ_CHECK(openCalendarFile(fuzz::writeScratch(QStringLiteral("d.dta"), saved)));
        FUZZ_CHECK(calendarState().CalendarDays == tables);
        FUZZ_CHECK(calendarFileBytes(calendarState()) == saved);
    }

    bool had = false;
    const QByteArray body = userFileBody(bytes, &had);
    FUZZ_CHECK(had ? body.size() == bytes.size() - kUserFileHeaderBytes : body == bytes);
    findVersionHeader(body);
    bool again = false;
    FUZZ_CHECK(userFileBody(userFileHeader(1, 2, body) + body, &again) == body && again);

    const QString ini = fuzz::writeScratch(QStringLiteral("StateHoliday.ini"), bytes);
    const HolidayList list = loadStateHolidays(ini);
    if (list.error.isEmpty() && saveStateHolidays(ini, list.sections, list.rows)) {
        // Every row read had a valid month, so it comes back (a name the save
        // refuses writes nothing at all).
        FUZZ_CHECK(loadStateHolidays(ini).error.isEmpty());
    }
    return 0;
}
