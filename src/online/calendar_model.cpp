#include "online/calendar_model.h"
#include "core/project_session.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "online/holiday_file.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
#include "platform/text_file.h"

namespace movra {

CalendarState& calendarState() {
    static CalendarState s;
    return s;
}

void resetCalendarState() { calendarState() = CalendarState{}; }

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

int weekdayOfFirst(int year, int month) {
    const int iso = QDate(year, month, 1).dayOfWeek();  // 1 Monday .. 7 Sunday
    return iso == 7 ? 1 : iso + 1;
}

void FillDefaultDaysOff(CalendarTable& table, int year) {
    for (int m = 1; m <= 12; ++m) {
        CalendarMonth& row = table[static_cast<std::size_t>(m - 1)];
        row.fill(0);
        const int first = weekdayOfFirst(year, m);
        row[0] = first;
        for (int d = 1; d <= DaysInMonth(year, m); ++d) {
            const int wd = (first - 1 + d - 1) % 7 + 1;  // 1 Sunday .. 7 Saturday
            row[static_cast<std::size_t>(d)] = (wd == 1 || wd == 7) ? 1 : 0;
        }
    }
}

int dayMapPosition(int month, int day) {
    int p = 0;
    for (int m = 1; m < month; ++m) p += DaysInMonth(2000, m);
    return p + day;
}

QByteArray dayMap(const CalendarTable& table, int year) {
    QByteArray map(kDayMapBytes, '\0');
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysInMonth(year, m); ++d)
            if (table[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(d)] == 1) {
                const int p = dayMapPosition(m, d);
                map[p / 8] = static_cast<char>(static_cast<std::uint8_t>(map[p / 8]) | (1u << (p % 8)));
            }
    return map;
}

void applyDayMap(CalendarTable& table, int year, const QByteArray& map) {
    FillDefaultDaysOff(table, year);
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= DaysInMonth(year, m); ++d) {
            const int p = dayMapPosition(m, d);
            const std::uint8_t byte = p / 8 < map.size() ? static_cast<std::uint8_t>(map[p / 8]) : 0;
            table[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(d)] = (byte >> (p % 8)) & 1;
        }
}

void newCalendar(int year) {
    CalendarState& s = calendarState();
    s.CalendarFileKnown = false;
    s.CalendarModified = true;
    s.CalendarYear = year;
    FillDefaultDaysOff(s.CalendarDays[0], year);
    FillDefaultDaysOff(s.CalendarDays[1], year + 1);
}

QByteArray calendarFileBytes(const CalendarState& s) {
    QByteArray out;
    out.reserve(kCalendarFileBytes);
    const auto y = static_cast<std::uint16_t>(s.CalendarYear);
    out.append(static_cast<char>(y & 0xFF));
    out.append(static_cast<char>(y >> 8));
    out += dayMap(s.CalendarDays[0], s.CalendarYear);
    out += dayMap(s.CalendarDays[1], s.CalendarYear + 1);
    return out;
}

namespace {
// What in 94 bytes with a sound year no calendar this program writes holds:
// bytes past the 94, or a day-off bit at a position that is no date of its
// year (0, 367, and 29 February of a common year). Such a file is refused
// whole: its days would show without the bit, and a save would drop it.
FieldReport calendarFileDamage(const QString& path, const QByteArray& bytes, int year) {
    FieldReport report(path);
    if (bytes.size() > kCalendarFileBytes)
        report.invalid(QStringLiteral(u"длина файла"), QString::number(bytes.size()),
                       QStringLiteral(u"файл календаря — ровно %1 байта").arg(kCalendarFileBytes));
    const int feb29 = dayMapPosition(2, 29);
    const int last = kDayMapBytes * 8 - 1;
    for (int y = 0; y < 2; ++y) {
        const int mapYear = year + y;
        const int start = 2 + y * kDayMapBytes;
        for (const int p : {0, feb29, last}) {
            if (p == feb29 && DaysInMonth(mapYear, 2) == 29) continue;
            const auto byte = static_cast<std::uint8_t>(bytes[start + p / 8]);
            if (!((byte >> (p % 8)) & 1u)) continue;
            const QString why = p == feb29 ? QStringLiteral(u"29 февраля в %1 году нет").arg(mapYear)
                                           : QStringLiteral(u"позиция %1 карты %2 года не обозначает дня")
                                                 .arg(p)
                                                 .arg(mapYear);
            report.invalid(QStringLiteral(u"байт %1, бит %2").arg(start + p / 8).arg(p % 8),
                           QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')),
                           why);
        }
    }
    return report;
}
}  // namespace

bool openCalendarFile(const QString& path, QString* error) {
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    const auto byteAt = [&](int i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
    const int year = byteAt(0) | (byteAt(1) << 8);
    // A cut file would show its missing days, weekends included, as working
    // days, and a drive sent it would have no day off: it is refused whole.
    if (bytes.size() < kCalendarFileBytes) {
        if (error) *error = calendarFileShortText();
        return false;
    }
    // Without a year there are no dates to lay the maps on (year 0 has no valid day at all).
    if (year == 0) {
        if (error) *error = calendarFileNoYearText();
        return false;
    }
    if (!calendarYearHeld(year)) {
        if (error) *error = calendarYearOutsideText(path, year);
        return false;
    }
    if (const FieldReport damage = calendarFileDamage(path, bytes, year); !damage.clean()) {
        if (error) *error = damage.summary() + QLatin1Char('\n') + calendarFileDamagedText();
        return false;
    }
    noteFileLoaded(path, bytes);
    CalendarState& s = calendarState();
    s.CalendarFileKnown = true;
    s.CalendarModified = false;
    s.CalendarFileName = path;
    s.CalendarYear = year;
    applyDayMap(s.CalendarDays[0], s.CalendarYear, bytes.mid(2, kDayMapBytes));
    applyDayMap(s.CalendarDays[1], s.CalendarYear + 1, bytes.mid(2 + kDayMapBytes, kDayMapBytes));
    return true;
}

QString calendarFileDamagedText() {
    return QStringLiteral(u"Календарь не открыт: файл поврежден и остается как есть.");
}

QString calendarFileNoYearText() {
    return QStringLiteral(u"В файле календаря не указан год (первые два байта равны 0).");
}

QString calendarYearOutsideText(const QString& path, int year) {
    return QStringLiteral(u"Год %1 в файле календаря %2 вне пределов, которые хранит календарь привода (%3..%4): "
                          u"файл поврежден.")
        .arg(year)
        .arg(QDir::toNativeSeparators(path))
        .arg(kCalendarFirstYear)
        .arg(kCalendarLastYear);
}

QString calendarFileShortText() {
    return QStringLiteral(u"Файл календаря короче ") + QString::number(kCalendarFileBytes) + QStringLiteral(u" байт.");
}

QString saveCalendarFile(const QString& path, QString* error) {
    CalendarState& s = calendarState();
    const QString target = completeSaveName(path, QStringLiteral("dta"));
    if (!writeFileAtomic(target, calendarFileBytes(s), error)) return QString();
    // Only a file that was written becomes the calendar's file: a failed save
    // keeps the name of the one the table still matches. It is the name
    // written, which a later write to the drive reads.
    s.CalendarFileName = target;
    return target;
}

void ToggleDayOff(int yearIndex, int month, int day) {
    CalendarState& s = calendarState();
    if (yearIndex < 0 || yearIndex > 1 || month < 1 || month > 12 || day < 1 || day > 31) return;
    std::int32_t& v = s.CalendarDays[static_cast<std::size_t>(yearIndex)][static_cast<std::size_t>(month - 1)]
                                    [static_cast<std::size_t>(day)];
    v = v == 1 ? 0 : 1;
    s.CalendarModified = true;
}

bool applyStateHolidays(QString* error) {
    // The same strict reading as the holiday window's: an entry that is not
    // a date is named and left out, every other one is applied.
    const HolidayList list = loadStateHolidays(stateHolidayPath());
    CalendarState& s = calendarState();
    QStringList bad;
    if (!list.error.isEmpty()) bad = list.error.split(QLatin1Char('\n')).mid(0, list.error.count(QLatin1Char('\n')));
    for (const HolidayRow& row : list.rows) {
        int day = 0, month = 0;
        // A day past its month in every year ("31 Апреля") marks nothing.
        if (!holidayRowDate(row, day, month) || day > DaysInMonth(2000, month)) {
            bad << QStringLiteral(u"Неверный день праздника \"") + row.name + QStringLiteral(u"\" (") + row.date +
                       QStringLiteral(u") в файле ") + stateHolidayPath() + QLatin1Char('!');
            continue;
        }
        // 29 February is marked in a leap year only. A holiday that turns a
        // working day off is a change of the calendar: it is saved and sent as shown.
        for (int y = 0; y < 2; ++y) {
            if (day > DaysInMonth(s.CalendarYear + y, month)) continue;
            std::int32_t& flag = s.CalendarDays[std::size_t(y)][static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(day)];
            if (flag != 1) s.CalendarModified = true;
            flag = 1;
        }
    }
    if (bad.isEmpty()) return true;
    if (error) *error = bad.join(QLatin1Char('\n')) + QLatin1Char('\n') + holidaySkippedText();
    return false;
}

QString monthName(int month) { return nominativeMonths().value(month - 1); }

namespace {
const ProjectStateRegistrar kCalendarUnit{"online.calendar", session_order::Calendar, resetCalendarState, [] {
    const CalendarState& s = calendarState();
    return s.CalendarYear == 0 && s.CalendarDays == CalendarState{}.CalendarDays && s.CalendarFileName.isEmpty() &&
           !s.CalendarFileKnown && !s.CalendarModified;
}};
}  // namespace

}  // namespace movra
