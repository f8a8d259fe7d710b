// StateHoliday.ini: genitive month names, the load, and the save with names
// that cannot be section names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include "online/holiday_file.h"
#include "online/setpoint_list_file.h"
#include "platform/cp1251.h"
#include "platform/file_access.h"
#include "platform/file_guard.h"
#include "platform/ini_file.h"
#include "platform/strict_field.h"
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

TEST_F(HolidayFileTest, LoadShowsSectionsInOrderAndNamesABadMonth) {
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=1\r\nMonth=1\r\n[B]\r\nDay=9\r\nMonth=5\r\n"
                                            "[C]\r\nDay=3\r\n[D]\r\nDay=4\r\nMonth=4\r\n[E]\r\nDay=32\r\nMonth=4\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[0].name, QStringLiteral("A"));
    EXPECT_EQ(l.rows[0].date, QStringLiteral(u"1 Января"));
    EXPECT_EQ(l.rows[1].date, QStringLiteral(u"9 Мая"));
    EXPECT_EQ(l.rows[2].name, QStringLiteral("D"));
    // Each names the entry, the key, the value as it stands and what it takes.
    EXPECT_EQ(l.error, QStringLiteral(u"Неверный месяц праздника \"C\" в файле ") + stateHolidayPath() +
                           QStringLiteral(u": [C] Month = \"\": ") + fieldFaultText(FieldFault::NotANumber) +
                           QStringLiteral(u", ") + fieldRangeText(FieldRange{1, 12}) + QStringLiteral(u"!\n") +
                           QStringLiteral(u"Неверный день праздника \"E\" в файле ") + stateHolidayPath() +
                           QStringLiteral(u": [E] Day = \"32\": ") + fieldFaultText(FieldFault::OutOfRange) +
                           QStringLiteral(u", ") + fieldRangeText(FieldRange{1, 31}) + QStringLiteral(u"!\n") +
                           holidayKeptText());
    EXPECT_EQ(l.sections, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_TRUE(loadStateHolidays(stateHolidayPath() + QStringLiteral(".none")).rows.empty());
}

// A holiday given twice with other dates, or a key given twice with two
// values, is not the program's guess: named, not loaded, kept in the file.
// The same key twice with one value is taken.
TEST_F(HolidayFileTest, AHolidayOrAKeyGivenTwiceIsNamedAndKept) {
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=1\r\nMonth=1\r\n[B]\r\nDay=2\r\nMonth=2\r\nDay=3\r\n"
                                            "[C]\r\nDay=4\r\nDay=4\r\nMonth=4\r\n[a]\r\nDay=5\r\nMonth=5\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    EXPECT_EQ(l.sections, QStringList{QStringLiteral("C")});
    EXPECT_TRUE(l.error.contains(QStringLiteral(u"[A] = \"\": недопустимо (секция повторяется в строке 12 (первая — в строке 1)")))
        << l.error.toStdString();
    EXPECT_TRUE(l.error.contains(QStringLiteral(u"[B] Day = \"3\": недопустимо (ключ повторяется с другим значением: «2» в строке 5, "
                                                u"«3» в строке 7)")))
        << l.error.toStdString();
}

// A day past its month's end is no date in any year: refused at the load
// like any bad row (and kept in the file), and refused at the save; 29
// February is a date.
TEST_F(HolidayFileTest, ADateNoYearHasIsRefused) {
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=31\r\nMonth=2\r\n[B]\r\nDay=29\r\nMonth=2\r\n"
                                            "[C]\r\nDay=31\r\nMonth=4\r\n[D]\r\nDay=31\r\nMonth=12\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].date, QStringLiteral(u"29 Февраля"));
    EXPECT_EQ(l.rows[1].date, QStringLiteral(u"31 Декабря"));
    EXPECT_EQ(l.sections, (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(l.error, QStringLiteral(u"Неверная дата праздника \"A\" в файле %1: [A] Day = \"31\", Month = \"2\": "
                                      u"в месяце Февраль дней не больше 29!\n"
                                      u"Неверная дата праздника \"C\" в файле %1: [C] Day = \"31\", Month = \"4\": "
                                      u"в месяце Апрель дней не больше 30!\n")
                           .arg(stateHolidayPath()) +
                           holidayKeptText());

    int day = 0, month = 0;
    EXPECT_FALSE(holidayRowDate({QStringLiteral("X"), QStringLiteral(u"31 Февраля")}, day, month));
    EXPECT_FALSE(holidayRowDate({QStringLiteral("X"), QStringLiteral(u"31 Июня")}, day, month));
    EXPECT_TRUE(holidayRowDate({QStringLiteral("X"), QStringLiteral(u"29 Февраля")}, day, month));
    const QString fault = holidayRowsFault({{QStringLiteral("X"), QStringLiteral(u"31 Февраля")}});
    EXPECT_TRUE(fault.contains(QStringLiteral(u"Строка 1 \"X\": нет такой даты \"31 Февраля\"."))) << fault.toStdString();
    QString error;
    EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, {{QStringLiteral("X"), QStringLiteral(u"31 Февраля")}},
                                   &error));
    EXPECT_FALSE(readAll(stateHolidayPath()).contains("[X]"));
}

// A file saved in UTF-8 (Cyrillic names) or UTF-16 loads nothing, says so,
// and a save leaves it as it is on disk.
TEST_F(HolidayFileTest, AFileInAnotherEncodingIsRefusedAndKept) {
    const QString text = QStringLiteral(u"[День Победы]\r\nDay=9\r\nMonth=5\r\n");
    QByteArray utf16;
    for (const QChar c : text) utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const struct {
        const char* encoding;
        QByteArray bytes;
    } cases[] = {{"UTF-8", text.toUtf8()}, {"UTF-16", QByteArray("\xFF\xFE") + utf16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        writeAll(stateHolidayPath(), c.bytes);
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        EXPECT_TRUE(l.rows.empty());
        EXPECT_TRUE(l.sections.isEmpty());
        EXPECT_EQ(l.error, QStringLiteral(u"Файл StateHoliday.ini сохранен в кодировке %1, а читается в Windows-1251: "
                                          u"сохраните его в кодировке Windows-1251 (ANSI) и повторите.\n")
                                   .arg(QLatin1String(c.encoding)) +
                               holidayKeptText());
        QString error;
        EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, {{QStringLiteral("A"), QStringLiteral(u"1 Мая")}},
                                       &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readAll(stateHolidayPath()), c.bytes);
    }
}

// StateHoliday.ini as a link, a FIFO or a folder: said naming it and what it
// is, nothing loaded, nothing blocks, and a save never writes through it.
TEST_F(HolidayFileTest, AStateHolidayThatIsNotARegularFileIsSaidAndNeverWritten) {
    const QTemporaryDir elsewhere;
    const QString notes = elsewhere.filePath(QStringLiteral("notes.ini"));
    writeAll(notes, toCp1251(QStringLiteral(u"[День Победы]\r\nDay=9\r\nMonth=5\r\n")));
    const QString p = stateHolidayPath();
    struct Shape {
        const char* name;
        std::function<bool()> make;
        QString told;
    };
    const Shape shapes[] = {
        {"link", [&] { return QFile::link(notes, p); }, QStringLiteral(u"символическая ссылка на ") + notes},
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }, QStringLiteral(u"канал (FIFO)")},
        {"folder", [&] { return QDir().mkdir(p); }, QStringLiteral(u"папка")},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        QFile::remove(p);
        QDir().rmdir(p);
        ASSERT_TRUE(shape.make());
        const HolidayList l = withoutBlocking("loadStateHolidays", [&] { return loadStateHolidays(p); });
        EXPECT_TRUE(l.refused);
        EXPECT_TRUE(l.rows.empty());
        EXPECT_TRUE(l.error.contains(p) && l.error.contains(shape.told)) << l.error.toStdString();
        QString error;
        EXPECT_FALSE(withoutBlocking("saveStateHolidays", [&] {
            return saveStateHolidays(p, l.sections, {{QStringLiteral("A"), QStringLiteral(u"1 Мая")}}, &error);
        }));
        EXPECT_EQ(readAll(notes), toCp1251(QStringLiteral(u"[День Победы]\r\nDay=9\r\nMonth=5\r\n")));
        EXPECT_EQ(pathKind(p) == PathKind::Regular, false);
    }
    QDir().rmdir(p);
}

// Each value of a good file mutated in turn: the entry is named and not
// loaded, and the next save of the window keeps it in the file as it stands.
TEST_F(HolidayFileTest, ABadEntryIsNamedAndKeptAtTheNextSave) {
    const QByteArray good("[A]\r\nDay=7\r\nMonth=1\r\n[B]\r\nDay=9\r\nMonth=5\r\n[C]\r\nDay=4\r\nMonth=4\r\n");
    const struct {
        QByteArray from, to;
        const char16_t* what;
    } cases[] = {
        {"Day=9", "Day=1 2", u"день"}, {"Day=9", "Day=0", u"день"},   {"Day=9", "Day=32", u"день"},
        {"Day=9", "Day=", u"день"},    {"Day=9", "Day=x", u"день"},   {"Day=9", "Day=9.5", u"день"},
        {"Month=5", "Month=13", u"месяц"}, {"Month=5", "Month=abc", u"месяц"}, {"Month=5", "Month=-5", u"месяц"},
        {"Day=9\r\n", "", u"день"},   {"Month=5\r\n", "", u"месяц"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        QByteArray mutated = good;
        mutated.replace(c.from, c.to);
        writeAll(stateHolidayPath(), mutated);
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_EQ(l.rows.size(), 2u);
        EXPECT_EQ(l.rows[0].date, QStringLiteral(u"7 Января"));
        EXPECT_EQ(l.rows[1].date, QStringLiteral(u"4 Апреля"));
        // Named with the key and its value as the file holds it.
        const QByteArray line = c.to.isEmpty() ? QByteArray(c.from.startsWith("Day") ? "Day=" : "Month=") : c.to;
        EXPECT_TRUE(l.error.startsWith(QStringLiteral(u"Неверный %1 праздника \"B\" в файле ").arg(QString::fromUtf16(c.what)) +
                                       stateHolidayPath() + QStringLiteral(": [B] ") +
                                       QString::fromLatin1(line).replace(QLatin1Char('='), QStringLiteral(" = \"")) +
                                       QStringLiteral("\": ")))
            << l.error.toStdString();
        EXPECT_TRUE(l.error.endsWith(QStringLiteral("!\n") + holidayKeptText())) << l.error.toStdString();
        // A save of the rows shown (one renamed) keeps B as it is.
        std::vector<HolidayRow> rows = l.rows;
        rows[0].name = QStringLiteral("A2");
        ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows));
        const QByteArray saved = readAll(stateHolidayPath());
        const qsizetype b = mutated.indexOf("[B]"), bEnd = mutated.indexOf("[C]");
        EXPECT_TRUE(saved.contains(mutated.mid(b, bEnd - b))) << saved.toStdString();
        EXPECT_TRUE(saved.contains("[A2]\r\nDay=7\r\nMonth=1\r\n"));
        EXPECT_FALSE(saved.contains("[A]\r\n"));
    }
}

// A loaded holiday renamed onto an entry the load did not take: the save is
// refused, naming it, and the file stays as it is.
TEST_F(HolidayFileTest, ARenameOntoAnUnloadedEntryIsRefusedNamingIt) {
    const QByteArray file("[NewYear]\r\nDay=abc\r\nMonth=1\r\n[Xmas]\r\nDay=7\r\nMonth=1\r\n");
    writeAll(stateHolidayPath(), file);
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 1u);
    std::vector<HolidayRow> rows = l.rows;
    rows[0].name = QStringLiteral("newyear");
    QString why;
    EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("[newyear]"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral(u"не загружена"))) << why.toStdString();
    EXPECT_EQ(readAll(stateHolidayPath()), file);

    // Another holiday renamed: only its entry changes; a comment in a holiday
    // not touched, the damaged entry (its line ends too) and the rest stay.
    const QByteArray own("; my holidays\n[NewYear]\nDay=abc\nMonth=1\n[Xmas]\n; orthodox\nDay=7\nMonth=1\nColor=red\n"
                         "[May]\nDay=1\nMonth=5\n[May]\nDay=1\nMonth=5\n");
    writeAll(stateHolidayPath(), own);
    const HolidayList l2 = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l2.rows.size(), 2u);
    rows = l2.rows;
    ASSERT_EQ(rows[1].name, QStringLiteral("May"));
    rows[1].name = QStringLiteral("Labour");
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l2.sections, rows, &why)) << why.toStdString();
    // Both copies of May take the new name: the file reads back as it did.
    EXPECT_EQ(readAll(stateHolidayPath()),
              QByteArray("; my holidays\n[NewYear]\nDay=abc\nMonth=1\n[Xmas]\n; orthodox\nDay=7\nMonth=1\nColor=red\n"
                         "[Labour]\nDay=1\nMonth=5\n[Labour]\nDay=1\nMonth=5\n"));
}

// A holiday deleted goes with its whole section, its comment with it (left
// alone under the header it would read back as a damaged holiday); a
// renamed one keeps its place, its comment and its own keys; two holidays
// may swap names. Bytes worked out by hand, LF and a CP1251 comment kept.
TEST_F(HolidayFileTest, ADeletedHolidayGoesWholeAndARenamedOneKeepsItsPlaceAndKeys) {
    const QByteArray file = "; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Xmas]\n; orthodox \xf0\xee\xe6\xe4\n"
                            "Day=7\nMonth=1\nColor=red\n[May]\nDay=01\nMonth=5\n";
    const struct {
        const char* name;
        std::function<void(std::vector<HolidayRow>&)> edit;
        QByteArray after;
    } cases[] = {
        {"Xmas deleted", [](std::vector<HolidayRow>& r) { r.erase(r.begin() + 1); },
         "; my holidays\n[NewYear]\nDay=1\nMonth=1\n[May]\nDay=01\nMonth=5\n"},
        {"Xmas renamed", [](std::vector<HolidayRow>& r) { r[1].name = QStringLiteral("Rozhdestvo"); },
         "; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Rozhdestvo]\n; orthodox \xf0\xee\xe6\xe4\n"
         "Day=7\nMonth=1\nColor=red\n[May]\nDay=01\nMonth=5\n"},
        {"Xmas renamed and its date changed, NewYear deleted, one added",
         [](std::vector<HolidayRow>& r) {
             r[1].name = QStringLiteral("Rozhdestvo");
             r[1].date = QStringLiteral(u"8 Января");
             r.erase(r.begin());
             r.push_back({QStringLiteral("Victory"), QStringLiteral(u"9 Мая")});
         },
         "; my holidays\n[Rozhdestvo]\n; orthodox \xf0\xee\xe6\xe4\nDay=8\nMonth=1\nColor=red\n"
         "[May]\nDay=01\nMonth=5\n[Victory]\nDay=9\nMonth=5\n"},
        {"NewYear and May swap names",
         [](std::vector<HolidayRow>& r) {
             r[0].name = QStringLiteral("May");
             r[2].name = QStringLiteral("NewYear");
         },
         "; my holidays\n[May]\nDay=1\nMonth=1\n[Xmas]\n; orthodox \xf0\xee\xe6\xe4\n"
         "Day=7\nMonth=1\nColor=red\n[NewYear]\nDay=01\nMonth=5\n"},
        {"NewYear deleted, Xmas renamed onto its name",
         [](std::vector<HolidayRow>& r) {
             r.erase(r.begin());
             r[0].name = QStringLiteral("NewYear");
         },
         "; my holidays\n[NewYear]\n; orthodox \xf0\xee\xe6\xe4\nDay=7\nMonth=1\nColor=red\n"
         "[May]\nDay=01\nMonth=5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(stateHolidayPath(), file);
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
        ASSERT_EQ(l.rows.size(), 3u);
        std::vector<HolidayRow> rows = l.rows;
        c.edit(rows);
        QString why;
        ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &why)) << why.toStdString();
        EXPECT_EQ(readAll(stateHolidayPath()), c.after);
        // Its own reader takes the file whole.
        const HolidayList back = loadStateHolidays(stateHolidayPath());
        EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    }
}

// A comment right above a holiday's header is its note: deleting the
// holiday before it leaves it (a blank line parts it from that one).
TEST_F(HolidayFileTest, ADeletedHolidayLeavesTheNoteAboveTheNextOne) {
    writeAll(stateHolidayPath(), "; my holidays\n[NewYear]\nDay=1\nMonth=1\n[Xmas]\nDay=7\nMonth=1\nMyKey=5\n"
                                 "; xmas end\n\n; -- May day --\n[May]\nDay=1\nMonth=5\n");
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 3u);
    std::vector<HolidayRow> rows = l.rows;
    rows.erase(rows.begin() + 1);
    QString why;
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &why)) << why.toStdString();
    EXPECT_EQ(readAll(stateHolidayPath()),
              QByteArray("; my holidays\n[NewYear]\nDay=1\nMonth=1\n; -- May day --\n[May]\nDay=1\nMonth=5\n"));
}

// A name is compared and written as the file holds it: blanks at its ends
// make no other holiday. A rename onto a name with a blank is the clash of
// two rows (no holiday lost), an untrimmed name is refused before anything
// is written, and a damaged entry of that name stays.
TEST_F(HolidayFileTest, ANameWithBlanksAtItsEndsIsNoOtherHoliday) {
    const QByteArray file = "[NewYear]\nDay=1\nMonth=1\n[May]\nDay=1\nMonth=5\n[Bad]\nDay=abc\nMonth=5\n";
    const struct {
        const char* name;
        std::function<void(std::vector<HolidayRow>&)> edit;
        const char16_t* why;
    } cases[] = {
        {"rename onto a loaded name with a trailing blank",
         [](std::vector<HolidayRow>& r) { r[0].name = QStringLiteral("May "); }, u"Строки 1 и 2: одно название"},
        {"a new row with the name of a loaded one and a blank",
         [](std::vector<HolidayRow>& r) { r.push_back({QStringLiteral(" may"), QStringLiteral(u"4 Марта"), {}}); },
         u"Строки 2 и 3: одно название"},
        {"a new name ending in a blank",
         [](std::vector<HolidayRow>& r) { r.push_back({QStringLiteral("Den "), QStringLiteral(u"4 Марта"), {}}); },
         u"пробелы в начале и в конце"},
        {"rename onto a damaged entry with a blank",
         [](std::vector<HolidayRow>& r) { r[0].name = QStringLiteral("Bad "); }, u"пробелы в начале и в конце"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(stateHolidayPath(), file);
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_EQ(l.rows.size(), 2u);
        std::vector<HolidayRow> rows = l.rows;
        c.edit(rows);
        QString why;
        EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf16(c.why))) << why.toStdString();
        EXPECT_EQ(readAll(stateHolidayPath()), file);
    }
}

// A save writes the user's changes since the read into the file as it is
// now: a holiday another program changed, added or took out, and the user
// did not touch, stays as that program left it; a holiday taken out here
// that the other program changed keeps its keys and is named in the question.
TEST_F(HolidayFileTest, ASaveWritesOnlyTheUsersChangesSinceTheReadIntoTheFileAsItIsNow) {
    test::ScopedUi ui;
    const QByteArray read = "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=1\r\nMonth=5\r\n";
    const struct {
        const char* name;
        QByteArray theirs;
        std::function<void(std::vector<HolidayRow>&)> edit;
        QByteArray after;
        const char16_t* asked;
    } cases[] = {
        {"Maj's date changed there, NewYear renamed here",
         "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=2\r\nMonth=5\r\n",
         [](std::vector<HolidayRow>& r) { r[0].name = QStringLiteral("NY"); },
         "[NY]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=2\r\nMonth=5\r\n", u"изменения другой программы останутся"},
        {"Maj taken out there, NewYear renamed here", "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Easter]\r\nDay=5\r\nMonth=4\r\n",
         [](std::vector<HolidayRow>& r) { r[0].name = QStringLiteral("NY"); },
         "[NY]\r\nDay=1\r\nMonth=1\r\n[Easter]\r\nDay=5\r\nMonth=4\r\n", u"изменения другой программы останутся"},
        {"Maj changed there, taken out here",
         "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=2\r\nMonth=5\r\nNote=moved\r\n",
         [](std::vector<HolidayRow>& r) { r.erase(r.begin() + 1); },
         "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=2\r\nNote=moved\r\n",
         u"удалила ключи, которые другая изменила: [Maj] Day"},
        {"Maj's date changed in both", "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=2\r\nMonth=5\r\n",
         [](std::vector<HolidayRow>& r) { r[1].date = QStringLiteral(u"3 Мая"); },
         "[NewYear]\r\nDay=1\r\nMonth=1\r\n[Maj]\r\nDay=3\r\nMonth=5\r\n", u"те же ключи, что и другая: [Maj] Day"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFileGuard();
        ui.dialogs.clear();
        writeAll(stateHolidayPath(), read);
        HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_EQ(l.rows.size(), 2u);
        writeAll(stateHolidayPath(), c.theirs);
        std::vector<HolidayRow> rows = l.rows;
        c.edit(rows);
        ui.dialogs.queue(id::Yes);
        QString why;
        ASSERT_TRUE(saveStateHolidays(l.read, l.sections, rows, &why)) << why.toStdString();
        EXPECT_EQ(readAll(stateHolidayPath()), c.after);
        ASSERT_FALSE(ui.dialogs.records().empty());
        const QString asked = ui.dialogs.records().back().text;
        EXPECT_TRUE(asked.contains(QString::fromUtf16(c.asked))) << asked.toStdString();
    }
    clearFileGuard();
}

// The shape of a good file mutated: a holiday given twice, or a key of it
// given twice, is named and not loaded, and the next save keeps it in the
// file as it stands (both dates); keys the program does not know stay with
// their holiday through a save.
TEST_F(HolidayFileTest, AHolidayGivenTwiceIsNamedAndKeptAndUnknownKeysStay) {
    const QByteArray good("[A]\r\nDay=7\r\nMonth=1\r\nNote=x\r\n[B]\r\nDay=9\r\nMonth=5\r\n[C]\r\nDay=4\r\nMonth=4\r\n");
    const struct {
        const char* what;
        QByteArray from, to;
        const char16_t* told;
    } cases[] = {
        {"section twice", "[C]", "[B]\r\nDay=1\r\nMonth=6\r\n[C]", u"[B] = \"\": недопустимо (секция повторяется"},
        {"section twice, other case", "[C]", "[b]\r\nDay=1\r\nMonth=6\r\n[C]", u"[B] = \"\": недопустимо (секция повторяется"},
        {"key twice", "Month=5\r\n", "Month=5\r\nDay=10\r\n", u"[B] Day = \"10\": недопустимо (ключ повторяется с другим значением"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray mutated = good;
        mutated.replace(c.from, c.to);
        writeAll(stateHolidayPath(), mutated);
        const HolidayList l = loadStateHolidays(stateHolidayPath());
        ASSERT_EQ(l.rows.size(), 2u);
        EXPECT_EQ(l.rows[0].name, QStringLiteral("A"));
        EXPECT_EQ(l.rows[1].name, QStringLiteral("C"));
        EXPECT_TRUE(l.error.contains(QString::fromUtf16(c.told))) << l.error.toStdString();
        EXPECT_TRUE(l.error.endsWith(holidayKeptText())) << l.error.toStdString();
        std::vector<HolidayRow> rows = l.rows;
        rows[0].date = QStringLiteral(u"8 Января");
        ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows));
        const QByteArray saved = readAll(stateHolidayPath());
        const qsizetype b = mutated.indexOf("[B]"), bEnd = mutated.indexOf("[C]");
        EXPECT_TRUE(saved.contains(mutated.mid(b, bEnd - b))) << saved.toStdString();
        // A's own key stays beside its new date.
        EXPECT_TRUE(saved.contains("[A]\r\nDay=8\r\nMonth=1\r\nNote=x\r\n")) << saved.toStdString();
    }
}

// The fuzzer's case: a holiday named with Windows-1251 bytes that also read
// as UTF-8 ("Рё" is D0 B8, UTF-8 "и"). The save never writes a file its next
// load would refuse as another encoding: it says which name to change.
TEST_F(HolidayFileTest, ASaveNeverWritesAFileTheLoadWouldTakeForUtf8) {
    writeAll(stateHolidayPath(), QByteArray("[A]\r\nDay=7\r\nMonth=1\r\n"));
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 1u);
    std::vector<HolidayRow> rows = l.rows;
    rows.push_back({QStringLiteral(u"Рё"), QStringLiteral(u"1 Мая")});
    QString error;
    EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral(u"Праздники не сохранены: в кодировке Windows-1251 файл читался бы как текст UTF-8")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral(u"\"Рё\""))) << error.toStdString();
    EXPECT_EQ(readAll(stateHolidayPath()), QByteArray("[A]\r\nDay=7\r\nMonth=1\r\n"));
    // Beside a name whose letters stand alone in Windows-1251 the file is no UTF-8: saved, and loaded back.
    rows.push_back({QStringLiteral(u"День"), QStringLiteral(u"9 Мая")});
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, rows, &error)) << error.toStdString();
    const HolidayList back = loadStateHolidays(stateHolidayPath());
    EXPECT_FALSE(back.refused) << back.error.toStdString();
    ASSERT_EQ(back.rows.size(), 3u);
    EXPECT_EQ(back.rows[1].name, QStringLiteral(u"Рё"));
}

// Every filled-in row reaches the file or nothing is written: a row missing
// its date or its name, and two holidays of one name, are refused by row.
TEST_F(HolidayFileTest, SaveRefusesIncompleteRowsAndRepeatedNamesByRow) {
    const QByteArray before("[Old]\r\nDay=1\r\nMonth=1\r\n");
    writeAll(stateHolidayPath(), before);
    const HolidayList l = loadStateHolidays(stateHolidayPath());
    const HolidayRow newYear{QStringLiteral(u"Новый год"), QStringLiteral(u"1 Января")};
    const struct {
        std::vector<HolidayRow> rows;
        const char16_t* named;
    } refused[] = {
        {{newYear, {QStringLiteral(u"Пусто"), QString()}}, u"Строка 2 \"Пусто\": нет даты."},
        {{newYear, {QString(), QStringLiteral(u"2 Мая")}}, u"Строка 2 (2 Мая): нет названия."},
        {{newYear,
          {QStringLiteral(u"Женский день"), QStringLiteral(u"7 Марта")},
          {QStringLiteral(u"женский день"), QStringLiteral(u"8 Марта")}},
         u"Строки 2 и 3: одно название \"женский день\" у двух праздников."},
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(saveStateHolidays(stateHolidayPath(), l.sections, c.rows, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.named))) << error.toStdString();
        EXPECT_EQ(readAll(stateHolidayPath()), before);
    }
    // Empty rows are no rows; the rest is written and the old name goes.
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections,
                                  {newYear, {}, {QStringLiteral(u"Женский день"), QStringLiteral(u"8 Марта")}}));
    EXPECT_EQ(readAll(stateHolidayPath()),
              toCp1251(QStringLiteral(u"[Новый год]\r\nDay=1\r\nMonth=1\r\n[Женский день]\r\nDay=8\r\nMonth=3\r\n")));
}

// A section with a blank name is named and kept by the next save; a file with
// NUL bytes is not loaded and never written over.
TEST_F(HolidayFileTest, BlankSectionNamesAndNulBytesAreKept) {
    const QByteArray blank("[ ]\r\nDay=2\r\nMonth=2\r\n[A]\r\nDay=1\r\nMonth=1\r\n");
    writeAll(stateHolidayPath(), blank);
    HolidayList l = loadStateHolidays(stateHolidayPath());
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_TRUE(l.error.contains(QStringLiteral(u"Праздник без названия"))) << l.error.toStdString();
    EXPECT_FALSE(l.refused);
    ASSERT_TRUE(saveStateHolidays(stateHolidayPath(), l.sections, {{QStringLiteral("B"), QStringLiteral(u"3 Марта")}}));
    EXPECT_EQ(readAll(stateHolidayPath()), QByteArray("[ ]\r\nDay=2\r\nMonth=2\r\n[B]\r\nDay=3\r\nMonth=3\r\n"));

    static const char raw[] = "[A]\r\nDay=1\x00\r\nMonth=1\r\n";
    const QByteArray nul(raw, sizeof(raw) - 1);
    writeAll(stateHolidayPath(), nul);
    l = loadStateHolidays(stateHolidayPath());
    EXPECT_TRUE(l.rows.empty());
    EXPECT_TRUE(l.refused);
    EXPECT_TRUE(l.error.contains(QStringLiteral(u"нулевые байты"))) << l.error.toStdString();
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

TEST(ColumnWidthsTest, AWidthIsReadByItsOwnKeyAndAnotherKeyStaysOnSave) {
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("p.ini"));
    movra::test::writeAll(p, "[W]\n; widths note\nMyW=9\n0=70\n1=71\n3=0\n5=8\n");
    const std::vector<int> read = movra::readColumnWidths(p, QStringLiteral("W"), 4);
    EXPECT_EQ(read, (std::vector<int>{70, 71, -1, 0}));
    movra::writeColumnWidths(p, QStringLiteral("W"), {70, 72, 5, 0});
    // Column 5 is past the table and goes; the new column 2 follows the last key the object holds.
    EXPECT_EQ(movra::test::readAll(p).toStdString(), std::string("[W]\n; widths note\nMyW=9\n0=70\n1=72\n3=0\n2=5\n"));
}
