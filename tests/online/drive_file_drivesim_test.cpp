// End to end over a pseudo-terminal: movra-drivesim serves the simulated
// firmware as a drive on RTU; the serial link identifies it and the drive file
// threads and the calendar writer read and write its files.
#include "../link/drive_file_fixture.h"
#include "../link/dump_drivesim_fixture.h"

#include <QFile>

#include "online/calendar_model.h"
#include "online/calendar_writer.h"
#include "platform/text_file.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class DriveFileSimTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        resetDriveFileThreads();
        resetCalendarWriter();
        resetCalendarState();
    }
    void TearDown() override {
        resetDriveFileThreads();
        resetCalendarWriter();
        resetCalendarState();
        sim.signal(SIGCONT);  // a drive the test silenced must hear the end
        DrivesimSerialTest::TearDown();
    }
    // Starts the simulator and the serial link to it.
    bool driveUp(const QStringList& extra = {}) { return startSim(extra) && linkUpOn(link); }
    template <class T>
    static int run(T& t) {
        t.Start();
        t.WaitFor();
        return t.Status;
    }
};

TEST_F(DriveFileSimTest, WritesAUserFileAndReadsItBackEqual) {
    ASSERT_TRUE(driveUp());
    QByteArray body(1000, '\0');
    for (int i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 13 + 1);
    TTread_WriteFile w(8, body, 0x0102, 0x0304);
    EXPECT_EQ(run(w), 0);

    // Read file 8 whole (508 words) the way the read window does, then undo the
    // reader's byte exchange: it is the header and the body as sent.
    const QString path = dir.filePath(QStringLiteral("User.bin"));
    TTread_ReadFile r(8, path, 508);
    EXPECT_EQ(run(r), 0);
    QByteArray got;
    ASSERT_TRUE(readFileBytes(path, got));
    ASSERT_EQ(got.size(), 1016);
    for (int i = 0; i + 1 < got.size(); i += 2) std::swap(got[i], got[i + 1]);
    EXPECT_EQ(got, userFileHeader(0x0304, 0x0102, body) + body);
    EXPECT_EQ(userFileBody(got), body);

    // Files 4, 5 and 6 keep the order received.
    TTread_WriteFile w4(4, QByteArray("\x0A\x0B\x0C\x0D", 4), 0, 0);
    EXPECT_EQ(run(w4), 0);
    TTread_ReadFile r4(4, dir.filePath(QStringLiteral("f4.bin")), 2);
    EXPECT_EQ(run(r4), 0);
    ASSERT_TRUE(readFileBytes(dir.filePath(QStringLiteral("f4.bin")), got));
    EXPECT_EQ(got, QByteArray("\x0A\x0B\x0C\x0D", 4));
}

TEST_F(DriveFileSimTest, FunctionalWordAndCalendarAreAcceptedByTheDrive) {
    ASSERT_TRUE(driveUp());
    // The drive checks the word's CRC itself and refuses a wrong one.
    TThread_WriteFunctional f(0x0102);
    EXPECT_EQ(run(f), 0);
    EXPECT_EQ(ui.dialogs.texts().last(), QStringLiteral(u"Файл успешно записан!"));

    newCalendar(2025);
    ToggleDayOff(0, 3, 8);
    const QString cal = dir.filePath(QStringLiteral("Drive_Calendar.dta"));
    ASSERT_FALSE(saveCalendarFile(cal).isEmpty());
    for (bool next : {false, true}) {
        int status = 99;
        ASSERT_TRUE(StartCalendarWrite(cal, next, [&](int s) { status = s; }));
        WaitCalendarWrite();
        EXPECT_EQ(status, 0) << next;
    }
    // The drive holds 2025 in file 12 as 23 words, each map byte pair exchanged.
    const QString path = dir.filePath(QStringLiteral("f12.bin"));
    TTread_ReadFile r(12, path, 23);
    EXPECT_EQ(run(r), 0);
    QByteArray got;
    ASSERT_TRUE(readFileBytes(path, got));
    EXPECT_EQ(got, calendarFileBytes(calendarState()).mid(2, 46));  // the reader swaps back
}

TEST_F(DriveFileSimTest, ARefusedWriteFails) {
    ASSERT_TRUE(driveUp({QStringLiteral("--exception"), QStringLiteral("69:04")}));
    TTread_WriteFile w(8, QByteArray(10, 'x'), 1, 1);
    EXPECT_EQ(run(w), -1);
    TThread_WriteFunctional f(1);
    EXPECT_EQ(run(f), -1);
    EXPECT_FALSE(ui.dialogs.texts().contains(QStringLiteral(u"Файл успешно записан!")));
}

TEST_F(DriveFileSimTest, ASilentDriveEndsTheThreadsWithNothingWritten) {
    ASSERT_TRUE(driveUp());
    sim.signal(SIGSTOP);
    const QString path = dir.filePath(QStringLiteral("silent.bin"));
    TTread_ReadFile r(3, path, 70);
    EXPECT_EQ(run(r), -1);
    EXPECT_FALSE(QFile::exists(path));
    TTread_WriteFile w(3, QByteArray(10, 'x'), 0, 0);
    EXPECT_EQ(run(w), -1);
}

}  // namespace
}  // namespace movra::test

#endif
