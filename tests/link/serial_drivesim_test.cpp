// End to end over a pseudo-terminal: movra-drivesim serves the simulated
// firmware as a drive on RTU; the serial link identifies it, the setpoint
// reader reads its parameters and the setpoint writer changes one.
#include "dump_drivesim_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

TEST_F(DrivesimSerialTest, IdentifiesReadsAndWritesSetpoints) {
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(linkUpOn(link));
    EXPECT_EQ(mainState().statusText(), QStringLiteral(u"Movra DRIVESIM ver 1.00, адрес 1"));
    EXPECT_EQ(linkState().DevAddr, 1);
    EXPECT_EQ(linkState().DevRevision, 100);

    demoParams();
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model().TblParam[static_cast<std::size_t>(i)].ValDrive, 1000 * (i + 1)) << i;
    EXPECT_EQ(model().TblParam[9].ValDrive, 0);

    model().TblParam[2].Changed = 1;
    model().TblParam[2].ValNew = 4321;
    ASSERT_TRUE(StartWriteUstToControl(0));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));

    model().TblParam[2].ValDrive = 0;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(model().TblParam[2].ValDrive, 4321);

    // A current value is read-only on the drive: it refuses with "wrong address".
    model().TblParam[9].Changed = 1;
    model().TblParam[9].ValNew = 5;
    EXPECT_FALSE(StartWriteUstToControl(0));
    EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Неверный адрес"));
    EXPECT_EQ(counter(2), 1u);  // the refusal is counted as an error of the exchange
}

TEST_F(DrivesimSerialTest, AnswersSplitInTwoAreJoined) {
    // Pieces closer than the pause allowed between two bytes (41 ms at 115200)
    // make one answer; the identification has no second read, so it needs that.
    ASSERT_TRUE(startSim({QStringLiteral("--split"), QStringLiteral("--split-pause"), QStringLiteral("20")}));
    ASSERT_TRUE(linkUpOn(link));
    demoParams();
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(model().TblParam[7].ValDrive, 8000);
    EXPECT_EQ(counter(2), 0u);
}

TEST_F(DrivesimSerialTest, ASpeedOutsideTheFixedTableOpensThePort) {
    // 250000, offered by the link settings, has no constant of its own.
    ASSERT_TRUE(startSim());
    serialLink().BaudText = QStringLiteral("250000");
    ASSERT_TRUE(linkUpOn(link));
    EXPECT_EQ(serialLink().BaudRate, 250000);
}

TEST_F(DrivesimSerialTest, ASilentDriveIsNeverIdentified) {
    ASSERT_TRUE(startSim({QStringLiteral("--silence")}));
    serialLink().ComPortName = link;
    StartSerialLink();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(linkState().LinkUp, 0);
    StopSerialLink();
    EXPECT_FALSE(serialLinkRunning());
}

}  // namespace
}  // namespace movra::test

#endif
