// The calendar writer: one year into drive file 12 or 13 with its 23 words
// swapped in pairs, read back; and the ways it ends without writing.
#include "../link/drive_file_fixture.h"

#include "online/calendar_model.h"
#include "online/calendar_writer.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class CalendarWriterTest : public DriveFileTest {
protected:
    // The base fixture's SetUp runs first, then both the writer and the calendar are reset. The
    // 2025 calendar is written as a 94-byte file, so each test starts from one known file that the
    // writer reads from path.
    void SetUp() override {
        DriveFileTest::SetUp();
        resetCalendarWriter();
        resetCalendarState();
        path = dir.filePath(QStringLiteral("Drive_Calendar.dta"));
        newCalendar(2025);
        file = calendarFileBytes(calendarState());
        ASSERT_TRUE(writeFileAtomic(path, file));
    }
    void TearDown() override {
        resetCalendarWriter();
        resetCalendarState();
        DriveFileTest::TearDown();
    }
    int write(const QString& p, bool next) {
        // Starts at 99, which no outcome here yields, so a callback that never fires shows as 99
        // and not as the 0 of success.
        int status = 99;
        EXPECT_TRUE(StartCalendarWrite(p, next, [&](int s) { status = s; }));
        // Blocks until the write ends, so status holds what the callback reported before it is
        // returned.
        WaitCalendarWrite();
        return status;
    }
    QString path;
    QByteArray file;
};

TEST_F(CalendarWriterTest, YearsGoToFiles12And13SwappedInPairs) {
    FakeDrive drive;
    EXPECT_EQ(write(path, false), 0);
    EXPECT_EQ(write(path, true), 0);
    const std::vector<Bytes> f = drive.frames();
    ASSERT_EQ(f.size(), 4u);
    // The write frame's header: function 0x69 to drive file 12, then 23 words. Those 23 words are
    // the 46 bytes of the 2025 map, which runs from byte 2 through byte 47 of the file.
    Bytes expected = bytesOf({1, 0x69, 12, 0, 0, 0, 0, 23});
    for (int k = 0; k < 23; ++k) {
        // Each word goes high byte first: for k = 0 the frame carries file[3] then file[2], so 8
        // header bytes plus 46 give 54.
        expected.push_back(static_cast<std::uint8_t>(file[2 + 2 * k + 1]));
        expected.push_back(static_cast<std::uint8_t>(file[2 + 2 * k]));
    }
    EXPECT_EQ(f[0], expected);
    EXPECT_EQ(f[0].size(), 54u);
    EXPECT_EQ(f[1], bytesOf({1, 0x68, 12, 0, 0, 0, 0, 23}));
    EXPECT_EQ(f[2][2], 13);  // 2026
    // Byte 8 is the first data byte; the 2026 map starts at file byte 48, so swapping puts
    // file[49] first.
    EXPECT_EQ(f[2][8], static_cast<std::uint8_t>(file[48 + 1]));
    EXPECT_EQ(f[3], bytesOf({1, 0x68, 13, 0, 0, 0, 0, 23}));
    EXPECT_EQ(ui.dialogs.texts(), (QStringList{QStringLiteral(u"Файл успешно записан!"),
                                               QStringLiteral(u"Файл успешно записан!")}));
}

TEST_F(CalendarWriterTest, FailedReadBackAndNoWrite) {
    {
        FakeDrive drive;
        drive.answerOverride = [](const Bytes& f) -> Bytes {
            // Echoing the function and the count 23 counts as an accepted write; an empty answer
            // stands for silence, so only the read-back goes unanswered.
            if (f[1] == 0x69) return {f[0], 0x69, 23};
            return {};  // the read-back is not answered
        };
        EXPECT_EQ(write(path, false), -2);
    }
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Не прошло контроль чтением!\nПривод не ответил"));
    EXPECT_EQ(ui.dialogs.records().back().caption, QStringLiteral(u"Ошибка"));

    // With the link down, the write ends with -1 and the "not written" box.
    linkState().LinkUp = 0;  // no link
    EXPECT_EQ(write(path, false), -1);
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Файл в привод не записан!"));
    linkState().LinkUp = 1;
    // An empty path ends with -1, as a cancelled save dialog would.
    EXPECT_EQ(write(QString(), false), -1);  // a cancelled save gives no path
}

// A drive that refuses the write or the read-back answered: the box says
// "Отказ привода" with the exception code, not that the drive was silent.
TEST_F(CalendarWriterTest, RefusalsAreToldWithTheirException) {
    const struct Case {
        const char* name;
        std::uint8_t refusedFunction;
        int status;
        const char16_t* text;
    } cases[] = {
        {"write refused", 0x69, -1, u"Файл в привод не записан!\nОтказ привода: исключение 4"},
        {"read-back refused", 0x68, -2, u"Не прошло контроль чтением!\nОтказ привода: исключение 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        drive.answerOverride = [&c](const Bytes& f) -> Bytes {
            // An exception reply sets bit 7 of the function and carries code 4, which the box
            // names.
            if (f[1] == c.refusedFunction) return {f[0], std::uint8_t(f[1] | 0x80), 0x04};
            if (f[1] == 0x69) return {f[0], 0x69, 23};
            return {};
        };
        EXPECT_EQ(write(path, false), c.status);
        ASSERT_FALSE(ui.dialogs.records().empty());
        EXPECT_EQ(ui.dialogs.records().back().text, QString::fromUtf16(c.text));
    }
}

TEST_F(CalendarWriterTest, ShortFileAndFullPoolEndWithoutWaiting) {
    linkState().LinkUp = 1;
    // Only the first 60 of the 94 bytes are left, so the text must name 94.
    ASSERT_TRUE(writeFileAtomic(path, file.left(60)));
    EXPECT_EQ(write(path, true), -1);
    EXPECT_TRUE(ui.dialogs.records().back().text.startsWith(QStringLiteral(u"Файл в привод не записан!")));
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral("94")));

    ASSERT_TRUE(writeFileAtomic(path, file));
    const Bytes req = {1, 3, 0, 0, 0, 1};
    // Each slot of the request pool is taken first, so the writer cannot queue its frame and
    // reports a network service problem.
    for (int i = 0; i < kPoolSlots; ++i)
        ASSERT_NE(QueueRequest(nullptr, 6, 7, req.data(), true, false, 5000, true), 0);
    EXPECT_EQ(write(path, false), -1);
    EXPECT_TRUE(ui.dialogs.records().back().text.contains(QStringLiteral(u"Проблемы сетевой службы")));
}

TEST_F(CalendarWriterTest, RefusedWhileAnotherWriterRuns) {
    // While this flag is set, the start is refused at once and no box is shown.
    driveFileThreads().WriteForPultRunning = true;
    EXPECT_FALSE(StartCalendarWrite(path, false));
    driveFileThreads().WriteForPultRunning = false;
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(calendarDriveFile(2025), 12);
    EXPECT_EQ(calendarDriveFile(2026), 13);
}

}  // namespace
}  // namespace movra::test
