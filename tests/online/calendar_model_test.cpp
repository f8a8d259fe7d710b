// The calendar model and its 94-byte file: day positions, weekends, the file
// of two years against Python's calendar module as an independent peer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "online/calendar_model.h"
#include "online/holiday_file.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

class CalendarModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetCalendarState(); }
    void TearDown() override {
        resetCalendarState();
        QFile::remove(stateHolidayPath());
    }
    QTemporaryDir dir;
};

std::uint8_t at(const QByteArray& b, int i) { return static_cast<std::uint8_t>(b[i]); }

TEST_F(CalendarModelTest, DaysAndPositions) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2025, 2), 28);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2025, 12), 31);
    EXPECT_EQ(dayMapPosition(1, 1), 1);
    EXPECT_EQ(dayMapPosition(1, 31), 31);
    EXPECT_EQ(dayMapPosition(2, 1), 32);
    EXPECT_EQ(dayMapPosition(2, 29), 60);
    EXPECT_EQ(dayMapPosition(3, 1), 61);
    EXPECT_EQ(dayMapPosition(12, 31), 366);
    EXPECT_EQ(weekdayOfFirst(2024, 1), 2);  // Monday
    EXPECT_EQ(weekdayOfFirst(2023, 1), 1);  // Sunday
}

TEST_F(CalendarModelTest, New2024CalendarFile) {
    newCalendar(2024);
    const CalendarState& s = calendarState();
    EXPECT_TRUE(s.CalendarModified);
    EXPECT_EQ(s.CalendarDays[0][0][6], 1);
    EXPECT_EQ(s.CalendarDays[0][0][7], 1);
    EXPECT_EQ(s.CalendarDays[0][0][8], 0);
    ToggleDayOff(0, 2, 29);  // a Thursday
    ToggleDayOff(1, 3, 1);   // 1 March 2025, a Saturday: now working
    const QByteArray f = calendarFileBytes(s);
    ASSERT_EQ(f.size(), kCalendarFileBytes);
    EXPECT_EQ(at(f, 0), 0xE8);
    EXPECT_EQ(at(f, 1), 0x07);
    EXPECT_EQ(at(f, 2), 0xC0);              // 6 and 7 January; bit 0 always clear
    EXPECT_EQ(at(f, 2 + 7) & 0x10, 0x10);   // position 60: 29 February 2024
    EXPECT_EQ(at(f, 48 + 7) & 0x10, 0);     // no 29 February in 2025
    EXPECT_EQ(at(f, 48 + 7) & 0x20, 0);     // 1 March 2025 toggled to working
    EXPECT_EQ(at(f, 48 + 7) & 0x40, 0x40);  // 2 March 2025, a Sunday
    EXPECT_EQ(at(f, 47) & 0x80, 0);         // position 367 always 0
}

TEST_F(CalendarModelTest, NewYearsDayOffIsBitOneOfByteTwo) {
    newCalendar(2023);  // 1 January 2023 is a Sunday
    EXPECT_EQ(at(calendarFileBytes(calendarState()), 2) & 0x03, 0x02);
}

TEST_F(CalendarModelTest, SaveOpenRoundTrip) {
    newCalendar(2025);
    ToggleDayOff(0, 5, 9);
    ToggleDayOff(1, 12, 31);
    const QString written = saveCalendarFile(dir.filePath(QStringLiteral("cal")));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("cal.dta")));
    const CalendarState saved = calendarState();
    resetCalendarState();
    ASSERT_TRUE(openCalendarFile(written));
    EXPECT_EQ(calendarState().CalendarYear, 2025);
    EXPECT_EQ(calendarState().CalendarDays, saved.CalendarDays);
    EXPECT_TRUE(calendarState().CalendarFileKnown);
    EXPECT_FALSE(calendarState().CalendarModified);
    EXPECT_FALSE(openCalendarFile(dir.filePath(QStringLiteral("missing.dta"))));
}

// A save that fails (a folder where the file would go) leaves the calendar's
// file name as it was: the next save offers the file the table came from,
// and nothing of the folder is touched.
TEST_F(CalendarModelTest, AFailedSaveKeepsTheFileNameItHad) {
    newCalendar(2025);
    const QString good = dir.filePath(QStringLiteral("good"));
    ASSERT_FALSE(saveCalendarFile(good).isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.dta/inside")));
    QString error;
    EXPECT_TRUE(saveCalendarFile(dir.filePath(QStringLiteral("taken")), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(calendarState().CalendarFileName, good + QStringLiteral(".dta"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.dta/inside"))).isDir());
}

// A file shorter than 94 bytes is refused as short whatever its year (a cut
// file would show every missing day, weekends included, as a working day);
// a full file with year 0 for its missing year; the calendar open before
// stays as it was.
TEST_F(CalendarModelTest, AShortFileOrOneWithoutAYearIsRefused) {
    newCalendar(2025);
    ToggleDayOff(0, 1, 2);
    const CalendarState before = calendarState();
    const QString shortText = QStringLiteral(u"Файл календаря короче 94 байт.");
    const QString noYear = QStringLiteral(u"В файле календаря не указан год (первые два байта равны 0).");
    const QByteArray zeroYear = QByteArray(2, '\0') + QByteArray(kDayMapBytes * 2, '\xFF');
    ASSERT_EQ(zeroYear.size(), 94);
    const QByteArray year2025("\xE9\x07", 2);
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), shortText},
        {QByteArray("\x07", 1), shortText},
        {QByteArray(2, '\0'), shortText},
        {year2025 + QByteArray(20, '\0'), shortText},  // 22 bytes
        {year2025 + QByteArray(91, '\xFF'), shortText},  // one byte short
        {zeroYear, noYear},
    };
    // A year the drive's calendar cannot hold: a flipped high byte (2026 as 1770), or past it.
    for (const int year : {1770, 1969, 2105, 0x07FF + 0x0100 * 0x20}) {
        const QString path = dir.filePath(QStringLiteral("year.dta"));
        const QByteArray bytes = QByteArray(1, char(year & 0xFF)) + char(year >> 8) + QByteArray(92, '\0');
        ASSERT_TRUE(writeFileAtomic(path, bytes));
        QString error;
        EXPECT_FALSE(openCalendarFile(path, &error)) << year;
        EXPECT_EQ(error, calendarYearOutsideText(path, year));
        EXPECT_TRUE(error.contains(QString::number(year)) && error.contains(QStringLiteral("year.dta")));
        EXPECT_EQ(calendarState().CalendarYear, 2025);
        EXPECT_EQ(calendarState().CalendarDays, before.CalendarDays);
    }
    for (const auto& [bytes, text] : cases) {
        const QString path = dir.filePath(QStringLiteral("bad.dta"));
        ASSERT_TRUE(writeFileAtomic(path, bytes));
        QString error;
        EXPECT_FALSE(openCalendarFile(path, &error)) << bytes.size();
        EXPECT_EQ(error, text) << bytes.size();
        EXPECT_EQ(calendarState().CalendarYear, 2025);
        EXPECT_EQ(calendarState().CalendarDays, before.CalendarDays);
        EXPECT_TRUE(calendarState().CalendarModified);
        EXPECT_FALSE(calendarState().CalendarFileKnown);
    }
    // Exactly 94 bytes open.
    const QString path = dir.filePath(QStringLiteral("full.dta"));
    ASSERT_TRUE(writeFileAtomic(path, year2025 + QByteArray(92, '\0')));
    EXPECT_TRUE(openCalendarFile(path));
    EXPECT_EQ(calendarState().CalendarYear, 2025);
}

// A good file with one mutation each: bytes past the 94, or a day off marked
// where its year has no date. The file is refused whole with byte, bit and
// value named, the calendar open before stays, the file stays as it is.
TEST_F(CalendarModelTest, BitsNoDateHasAndBytesPastTheFileAreDamage) {
    newCalendar(2024);  // 2024 leap, 2025 common
    const QByteArray good = calendarFileBytes(calendarState());
    ASSERT_EQ(good.size(), 94);
    newCalendar(2030);
    const CalendarState before = calendarState();
    const auto withBit = [&](int offset, int bit) {
        QByteArray b = good;
        b[offset] = char(std::uint8_t(b[offset]) | (1u << bit));
        return b;
    };
    const QString kept = QStringLiteral(u"\nКалендарь не открыт: файл поврежден и остается как есть.");
    // 29 February is position 60: byte 7, bit 4 of a map; the second map starts at byte 48.
    const struct {
        const char* what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"three bytes more", good + QByteArray("\0\0\x01", 3),
         QStringLiteral(u"Файл cal.dta: длина файла = \"97\": недопустимо (файл календаря — ровно 94 байта)")},
        {"29 February 2025", withBit(48 + 7, 4),
         QStringLiteral(u"Файл cal.dta: байт 55, бит 4 = \"0x%1\": недопустимо (29 февраля в 2025 году нет)")
             .arg(QString::number(std::uint8_t(good[55]) | 0x10, 16).toUpper().rightJustified(2, QLatin1Char('0')))},
        {"position 0 of 2024", withBit(2, 0),
         QStringLiteral(u"Файл cal.dta: байт 2, бит 0 = \"0x%1\": недопустимо (позиция 0 карты 2024 года не обозначает дня)")
             .arg(QString::number(std::uint8_t(good[2]) | 0x01, 16).toUpper().rightJustified(2, QLatin1Char('0')))},
        {"position 367 of 2025", withBit(93, 7),
         QStringLiteral(u"Файл cal.dta: байт 93, бит 7 = \"0x%1\": недопустимо (позиция 367 карты 2025 года не обозначает дня)")
             .arg(QString::number(std::uint8_t(good[93]) | 0x80, 16).toUpper().rightJustified(2, QLatin1Char('0')))},
    };
    const QString path = dir.filePath(QStringLiteral("cal.dta"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileAtomic(path, c.bytes));
        QString error;
        EXPECT_FALSE(openCalendarFile(path, &error));
        EXPECT_EQ(error, c.error + kept);
        EXPECT_EQ(calendarState().CalendarYear, 2030);
        EXPECT_EQ(calendarState().CalendarDays, before.CalendarDays);
        EXPECT_EQ(readAll(path), c.bytes);
    }
    // 29 February of the leap year is a date: the good file opens with it.
    ASSERT_TRUE(writeFileAtomic(path, withBit(2 + 7, 4)));
    ASSERT_TRUE(openCalendarFile(path));
    EXPECT_EQ(calendarState().CalendarDays[0][1][29], 1);
}

TEST_F(CalendarModelTest, StateHolidaysMarkBothYearsAndNameEveryBadEntry) {
    // A good file, then each entry damaged in turn: the damaged one is named
    // and marks nothing, every other one is marked, the file is untouched.
    const QByteArray good("[New year]\r\nDay=1\r\nMonth=1\r\n[Victory]\r\nDay=8\r\nMonth=5\r\n"
                          "[Late]\r\nDay=4\r\nMonth=11\r\n");
    const struct {
        const char* what;
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"none", "", "", nullptr},
        {"month past 12", "Month=5", "Month=13", "Victory"},
        {"month not a number", "Month=5", "Month=May", "Victory"},
        {"month a fraction", "Month=5", "Month=5.0", "Victory"},
        {"month missing", "Month=5\r\n", "", "Victory"},
        {"day not a number", "Day=8", "Day=8x", "Victory"},
        {"day negative", "Day=8", "Day=-8", "Victory"},
        {"day past every month", "Day=8", "Day=32", "Victory"},
        {"day past its month", "Day=4\r\nMonth=11", "Day=31\r\nMonth=11", "Late"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        newCalendar(2025);
        calendarState().CalendarModified = false;
        QByteArray bytes = good;
        if (*c.from) bytes.replace(QByteArray(c.from), QByteArray(c.to));
        writeAll(stateHolidayPath(), bytes);
        QString error;
        EXPECT_EQ(applyStateHolidays(&error), c.named == nullptr);
        const CalendarState& s = calendarState();
        const bool victory = c.named == nullptr || QByteArray(c.named) != "Victory";
        const bool late = c.named == nullptr || QByteArray(c.named) != "Late";
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(s.CalendarDays[y][0][1], 1);
            EXPECT_EQ(s.CalendarDays[y][4][8], victory ? 1 : 0);  // 8 May 2025 and 2026: working days
            EXPECT_EQ(s.CalendarDays[y][10][4], late ? 1 : 0);
        }
        EXPECT_EQ(s.CalendarDays[0][10][31], 0);
        if (c.named) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.named))) << error.toStdString();
            EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
        }
        // 1 January 2025 was a working day: the calendar is changed.
        EXPECT_TRUE(s.CalendarModified);
        EXPECT_EQ(readAll(stateHolidayPath()), bytes);
    }
}

TEST_F(CalendarModelTest, StateHolidayOnTwentyNinthFebruaryMarksTheLeapYearOnly) {
    newCalendar(2027);  // 2027, 2028
    writeAll(stateHolidayPath(), QByteArray("[Leap]\r\nDay=29\r\nMonth=2\r\n"));
    EXPECT_TRUE(applyStateHolidays());
    EXPECT_EQ(calendarState().CalendarDays[0][1][29], 0);
    EXPECT_EQ(calendarState().CalendarDays[1][1][29], 1);
}

// Python's calendar module gives the weekends of a year; the script lays them
// out in the file's bit positions on its own.
TEST_F(CalendarModelTest, FileOfTwoYearsMatchesPythonCalendar) {
    const QString python = python3Path();
    if (python.isEmpty()) GTEST_SKIP() << "python3 missing";
    const char* script = R"(
import calendar, datetime, sys
y = int(sys.argv[1])
out = bytearray([y & 0xFF, y >> 8])
for year in (y, y + 1):
    m = bytearray(46)
    for month in range(1, 13):
        for day in range(1, calendar.monthrange(year, month)[1] + 1):
            if calendar.weekday(year, month, day) >= 5:
                p = datetime.date(2000, month, day).timetuple().tm_yday
                m[p // 8] |= 1 << (p % 8)
    out += m
print(out.hex())
)";
    for (int year : {2024, 2027}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), QString::number(year)});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QByteArray expected = QByteArray::fromHex(p.readAllStandardOutput().trimmed());
        newCalendar(year);
        EXPECT_EQ(calendarFileBytes(calendarState()).toHex(), expected.toHex()) << year;
    }
}

}  // namespace
}  // namespace movra::test
