// Saving the values the setpoint read/write window read, in a session that
// has not read the drive's bases yet: the bases are read first, so a based
// slot holds image units over the serial link and both TCP framings, and the
// session's own bases stay as they were; without them nothing is saved.
#include "setpoint_drivesim.h"

#include <QFileInfo>

#include <csignal>

#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/tcp_link.h"
#include "platform/text_file.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

// UST_3 on base 8: the simulator's base 8 is 800 and UST_3 holds 4000, five
// bases, which the file keeps as 5 x 4096 = 20480.
constexpr std::size_t kBasedUst = 3;

class SetpointSaveTest : public SetpointDrivesimTest {
protected:
    void TearDown() override {
        resetTcpLink();
        SetpointDrivesimTest::TearDown();
    }
    static void basedProject() {
        demoProject();
        model().TblParam[kBasedUst].FLGPRM = 3 | (8u << 20);
        model().BaseSpoValue.fill(0);
    }
    // The simulator on both TCP framings, the link settings pointing at it.
    static bool startTcpSim(Drivesim& tcp, const QStringList& extra = {}) {
        useShortTcpTiming();
        if (!tcp.start(MOVRA_DRIVESIM_PATH, QStringList{QStringLiteral("--tcp"), QStringLiteral("0"),
                                                         QStringLiteral("--rtu-tcp"), QStringLiteral("0")} + extra))
            return false;
        tcpLink().settings.NomPort = tcp.tcpPort();
        tcpLink().settings.NomPortZ = tcp.rtuPort();
        return true;
    }
    // Reads the setpoints only, saves them and opens the file as the file editor does.
    void readSaveAndOpen() {
        basedProject();
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        ASSERT_EQ(model().TblParam[kBasedUst].ValDrive, 4000);
        const QString f = dir.filePath(QStringLiteral("read.dtu"));
        ASSERT_TRUE(SaveReadUstImage(f)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        // The drive's bases served the file only: the session keeps its own
        // until the user reads them.
        EXPECT_EQ(model().BaseSpoValue[7], 0);
        const QByteArray image = readAll(f);
        ASSERT_EQ(image.size(), 128 + 4 * 8);
        // A plain setpoint as read: 1000 = 0x03E8, then 0.
        EXPECT_EQ(image.mid(128, 4).toHex(), QByteArray("03e80000"));
        // 20480 << 12 = 0x05000000: low word 0x0000, high word 0x0500.
        EXPECT_EQ(image.mid(128 + 4 * int(kBasedUst), 4).toHex(), QByteArray("00000500"));
        model().TblParam[kBasedUst].ValFile = 0;
        ASSERT_TRUE(ReadUstImage(f));
        EXPECT_EQ(model().TblParam[kBasedUst].ValFile, 20480);
        QFile::remove(f);
    }
};

TEST_F(SetpointSaveTest, BasesAreReadBeforeSavingOverEveryLink) {
    {
        SCOPED_TRACE("serial link");
        ASSERT_TRUE(startSimLinked());
        readSaveAndOpen();
        StopSerialLink();
    }
    Drivesim tcp;
    ASSERT_TRUE(startTcpSim(tcp));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        linkState().TipProtocolConect = type;
        ASSERT_TRUE(StartTcpLink());
        readSaveAndOpen();
        StopLink();
    }
}

// A based setpoint's drive word survives read, save, open and write: UST_3
// on base 2 (200 in the drive) holds 100, UST_5 on base 15 (1500) holds 1234.
// The file keeps 100 / 200 x 4096 = 2048 and Trunc(Round(33696,4) / 10) =
// 3369 image units; written back they are Round(2048 x 200 / 4096) = 100 and
// Round(3369 x 1500 / 4096) = Round(1233,8) = 1234.
TEST_F(SetpointSaveTest, ABasedDriveWordSurvivesReadSaveOpenAndWrite) {
    ASSERT_TRUE(startSimLinked());
    demoProject();
    auto& tbl = model().TblParam;
    tbl[3].FLGPRM = flgWithBase(3, 2);
    tbl[5].FLGPRM = flgWithBase(3, 15);
    tbl[3].ValNew = 100;
    tbl[5].ValNew = 1234;
    tbl[3].Changed = tbl[5].Changed = 1;
    ASSERT_TRUE(StartWriteUstToControl(0)) << setpointWriter().LastResultText.toStdString();
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    const QString f = dir.filePath(QStringLiteral("round.dtu"));
    ASSERT_TRUE(SaveReadUstImage(f)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QByteArray image = readAll(f);
    // 2048 << 12 = 0x00800000 and 3369 << 12 = 0x00D29000, each low word first.
    EXPECT_EQ(image.mid(128 + 4 * 3, 4).toHex(), QByteArray("00000080"));
    EXPECT_EQ(image.mid(128 + 4 * 5, 4).toHex(), QByteArray("900000d2"));

    tbl[3].ValFile = tbl[5].ValFile = 0;
    ASSERT_TRUE(ReadUstImage(f));
    ASSERT_EQ(tbl[3].ValFile, 2048);
    ASSERT_EQ(tbl[5].ValFile, 3369);
    // The file editor sends an image value as its drive word, by the drive's bases.
    const auto bases = ReadDriveBases();
    ASSERT_TRUE(bases);
    for (std::size_t k = 0; k < bases->size(); ++k) model().BaseSpoValue[k] = (*bases)[k];
    for (TParam& p : tbl) p.ValDrive = 0;
    for (const std::size_t i : {std::size_t(3), std::size_t(5)}) {
        tbl[i].ValNew = ustDriveWordOf(int(i), tbl[i].ValFile);
        tbl[i].Changed = 1;
    }
    ASSERT_TRUE(StartWriteUstToControl(1)) << setpointWriter().LastResultText.toStdString();
    for (TParam& p : tbl) p.ValDrive = 0;
    ASSERT_TRUE(StartReadUstFromControll(0));
    WaitReadUstFromControll();
    EXPECT_EQ(tbl[3].ValDrive, 100);
    EXPECT_EQ(tbl[5].ValDrive, 1234);
}

// Over both TCP framings: a write the drive took whose read-back it then
// refused leaves the value unknown, and no save takes it, until a read gives
// the value the drive holds.
TEST_F(SetpointSaveTest, AnUnconfirmedWriteIsNotSavedUntilReadOverTcp) {
    Drivesim tcp;
    ASSERT_TRUE(startTcpSim(tcp, {QStringLiteral("--faults-on-signal"), QStringLiteral("--exception"), QStringLiteral("3:4")}));
    const QString f = dir.filePath(QStringLiteral("unknown.dtu"));
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        linkState().TipProtocolConect = type;
        ASSERT_TRUE(StartTcpLink());
        demoProject();
        resetSetpointReader();
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        ASSERT_EQ(setpointValueState(1), DriveValueState::Fresh);
        tcp.process().signal(SIGUSR1);  // reads refused from now on
        model().TblParam[1].ValNew = std::uint16_t(400 + type);
        model().TblParam[1].Changed = 1;
        EXPECT_FALSE(StartWriteUstToControl(0));
        // The read-back's refusal is named beside the verdict.
        EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Ошибка контроля записи: Отказ привода: исключение 4"));
        EXPECT_EQ(setpointValueState(1), DriveValueState::Unconfirmed);
        EXPECT_FALSE(SaveReadUstImage(f));
        EXPECT_FALSE(QFileInfo::exists(f));
        tcp.process().signal(SIGUSR2);
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        EXPECT_EQ(setpointValueState(1), DriveValueState::Fresh);
        EXPECT_EQ(model().TblParam[1].ValDrive, 400 + type);  // the drive took it
        StopLink();
    }
}

TEST_F(SetpointSaveTest, NothingIsSavedWithoutTheBases) {
    // Neither a link nor the simulation: the bases cannot be read.
    basedProject();
    model().TblParam[kBasedUst].ValDrive = 4000;
    for (int i = 0; i < int(model().TblParam.size()); ++i) markSetpointValueConfirmed(i);  // as read
    const QString f = dir.filePath(QStringLiteral("read.dtu"));
    EXPECT_FALSE(SaveReadUstImage(f));
    EXPECT_FALSE(QFileInfo::exists(f));
    ASSERT_EQ(ui.dialogs.texts().size(), 1);
    EXPECT_TRUE(ui.dialogs.texts().front().startsWith(QStringLiteral(u"Файл уставок не сохранён: таблица базовых величин")));
}

}  // namespace
}  // namespace movra::test

#endif
