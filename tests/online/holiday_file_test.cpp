// StateHoliday.ini: genitive month names, the load, and the save with names
// that cannot be section names.
#include <gtest/gtest.h>

#include <QFile>

#include "online/holiday_file.h"
#include "platform/ini_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

class HolidayFileTest : public ::testing::Test {
protected:
    void TearDown() override { QFile::remove(stateHolidayPath()); }
};

TEST(HolidayMonths, GenitiveBothWays) {
    const char16_t* genitive[12] = {u"Января", u"Февраля", u"Марта",    u"Апреля",  u"Мая",    u"Июня",
                                    u"Июля",   u"Августа", u"Сентября", u"Октября", u"Ноября", u"Декабря"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(genitiveMonth(m), QString::fromUtf16(genitive[m - 1])) << m;
        EXPECT_EQ(monthFromGenitive(QString::fromUtf16(genitive[m - 1])), m) << m;
    }
    EXPECT_EQ(monthFromGenitive(QStringLiteral(u"Мартобря")), 0);
    EXPECT_EQ(monthFromGenitive(QString()), 0);
    EXPECT_EQ(genitiveMonth(0), QString());
    EXPECT_EQ(holidayMonthLength(2), 28);
    EXPECT_EQ(holidayMonthLength(4), 30);
}

TEST_F(HolidayFileTest, LoadShowsSectionsInOrderAndStopsAtABadMonth) {
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=1\r\nMonth=1\r\n[B]\r\nDay=9\r\nMonth=5\r\n"
                                            "[C]\r\nDay=3\r\n[D]\r\nDay=4\r\nMonth=4\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(l.rows[0].date, QStringLiteral(u"1 Января"));
    EXPECT_EQ(l.rows[1].date, QStringLiteral(u"9 Мая"));
    EXPECT_FALSE(l.error.isEmpty());
    EXPECT_EQ(l.sections.size(), 4);
    EXPECT_TRUE(loadStateHolidays(stateHolidayPath() + QStringLiteral(".none")).rows.empty());
}

// A day that is not a number 1..31 stops the load at its section, as a bad
// month does: "1 2" would load as a date the next save writes as Month=0.
TEST_F(HolidayFileTest, LoadStopsAtADayThatIsNoDayOfAMonth) {
    for (const char* day : {"1 2", "0", "32", "", "x"}) {
        SCOPED_TRACE(day);
        writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=7\r\nMonth=1\r\n[B]\r\nDay=") + day +
                                         QByteArray("\r\nMonth=5\r\n[C]\r\nDay=4\r\nMonth=4\r\n"));
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_EQ(l.rows.size(), 1u);
        EXPECT_EQ(l.rows[0].date, QStringLiteral(u"7 Января"));
        EXPECT_EQ(l.error, QStringLiteral(u"Неверный день праздника \"B\" в файле ") + stateHolidayPath() +
                               QLatin1Char('!'));
    }
}

TEST_F(HolidayFileTest, SaveRenamesSkipsIncompleteRowsAndLastRowWins) {
    writeAll(stateHolidayPath(), QByteArray("[Old]\r\nDay=1\r\nMonth=1\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    const std::vector<HolidayRow> rows = {{QStringLiteral(u"Новый год"), QStringLiteral(u"1 Января")},
                                          {QStringLiteral(u"Пусто"), QString()},
                                          {QString(), QStringLiteral(u"2 Мая")},
                                          {QStringLiteral(u"Женский день"), QStringLiteral(u"7 Марта")},
                                          {QStringLiteral(u"Женский день"), QStringLiteral(u"8 Марта")}};
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows));
    const IniFile ini(stateHolidayPath());
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral(u"Новый год"), QStringLiteral(u"Женский день")}));
    EXPECT_EQ(ini.readInteger(QStringLiteral(u"Женский день"), QStringLiteral("Day"), 0), 8);
    EXPECT_EQ(ini.readInteger(QStringLiteral(u"Женский день"), QStringLiteral("Month"), 0), 3);
}

TEST_F(HolidayFileTest, NamesThatCannotBeSectionsAreRefusedAndNothingIsWritten) {
    const QByteArray before("[Old]\r\nDay=1\r\nMonth=1\r\n");
    writeAll(stateHolidayPath(), before);
    for (const QString& bad : {QStringLiteral("a]b"), QStringLiteral("[x"), QStringLiteral("a\r\nb"),
                               QStringLiteral(u"Праздник ☃"), QStringLiteral("  ")}) {
        QString error;
        EXPECT_FALSE(isValidHolidayName(bad));
        EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), {QStringLiteral("Old")},
                                       {{bad, QStringLiteral(u"1 Мая")}}, &error))
            << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        QFile f(stateHolidayPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    EXPECT_TRUE(isValidHolidayName(QStringLiteral(u"День «Победы» 1945")));
}

}  // namespace
}  // namespace movra::test
