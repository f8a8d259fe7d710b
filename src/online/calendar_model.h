#pragma once
// The drive calendar: two years of day-off flags, month by month, the
// 94-byte calendar file (<project>_Calendar.dta) and the state holidays
// taken over from StateHoliday.ini.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace movra {

// One month: element 0 the weekday of the 1st (1 Sunday, 2 Monday ... 7
// Saturday), element d (1..31) 1 for a day off, 0 for a working day.
using CalendarMonth = std::array<std::int32_t, 32>;
using CalendarTable = std::array<CalendarMonth, 12>;

constexpr int kCalendarFileBytes = 94;
constexpr int kDayMapBytes = 46;
constexpr int kDayMapWords = 23;

struct CalendarState {
    int CalendarYear = 0;
    // [0] CalendarYear, [1] CalendarYear + 1.
    std::array<CalendarTable, 2> CalendarDays{};
    QString CalendarFileName;
    bool CalendarFileKnown = false;
    bool CalendarModified = false;
};
CalendarState& calendarState();
void resetCalendarState();

// 28/29 days for February by the Gregorian rule; month 1..12.
int DaysInMonth(int year, int month);
// 1 Sunday, 2 Monday ... 7 Saturday.
int weekdayOfFirst(int year, int month);
// Weekends (Saturday and Sunday) off, every other day working.
void FillDefaultDaysOff(CalendarTable& table, int year);
// A date's bit position in a day map: its day number in a leap year (1 January 1,
// 29 February 60, 31 December 366).
int dayMapPosition(int month, int day);
// The 46-byte day map of one year of a table.
QByteArray dayMap(const CalendarTable& table, int year);
// Fills the table for the year with weekends, then takes every date's flag
// from the map (bytes past its end read as 0).
void applyDayMap(CalendarTable& table, int year, const QByteArray& map);

// A new calendar: both years with their weekends, nothing known on disk, modified.
void newCalendar(int year);
// The 94 bytes: the year (16-bit little-endian), the first year's map, the second's.
QByteArray calendarFileBytes(const CalendarState& s);
// Loads a calendar file into the state. False with *error, the state
// untouched, when the file cannot be read, is shorter than its 94 bytes or
// holds no calendar year (year 0) or a year the drive's calendar cannot hold
// (a flipped byte: 2026 read as 1770); and when it is damaged: longer than
// 94 bytes, or a day off marked where there is no date (29 February of a
// common year, the map's positions 0 and 367), each named with its byte and
// bit, then calendarFileDamagedText().
bool openCalendarFile(const QString& path, QString* error = nullptr);
// "Календарь не открыт: файл поврежден и остается как есть."
QString calendarFileDamagedText();
// "Файл календаря короче 94 байт.": a file too short for what is asked of it.
QString calendarFileShortText();
// A calendar file whose year (its first two bytes) is 0.
QString calendarFileNoYearText();
// The first years a calendar can start with: the drive keeps its dates as
// unsigned 32-bit seconds since 1970 (to February 2106), and a calendar
// holds its year and the next one whole.
inline constexpr int kCalendarFirstYear = 1970;
inline constexpr int kCalendarLastYear = 2104;
constexpr bool calendarYearHeld(int year) { return year >= kCalendarFirstYear && year <= kCalendarLastYear; }
// "Год 1770 в файле календаря X вне пределов ..."
QString calendarYearOutsideText(const QString& path, int year);
// Saves the state's calendar: ".dta" is appended when the path does not hold
// it. Returns the written path, or empty with *error.
QString saveCalendarFile(const QString& path, QString* error = nullptr);
// Flips a day of the table of year index 0 or 1; sets CalendarModified.
void ToggleDayOff(int yearIndex, int month, int day);

// StateHoliday.ini beside the program: every section's Month and Day marks a
// day off in both tables. A section whose month is not a number 1..12 or
// whose day is not a number 1..31 is not applied: false, each such section
// named in *error, every other holiday applied. CalendarModified is set when
// a day was working before.
bool applyStateHolidays(QString* error = nullptr);

// "Январь" ... "Декабрь", month 1..12.
QString monthName(int month);

}  // namespace movra
