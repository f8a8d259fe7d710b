// Saving the values the setpoint read/write window read, in a session that
// has not read the drive's bases yet: the bases are read first, so a based
// slot holds image units over the serial link and both TCP framings, and the
// session's own bases stay as they were; without them nothing is saved.
#include "setpoint_drivesim.h"

#include <QFileInfo>

#include "link/setpoint_reader.h"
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
    useShortTcpTiming();
    Drivesim tcp;
    ASSERT_TRUE(tcp.start(MOVRA_DRIVESIM_PATH, {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--rtu-tcp"),
                                                QStringLiteral("0")}));
    tcpLink().settings.NomPort = tcp.tcpPort();
    tcpLink().settings.NomPortZ = tcp.rtuPort();
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type == 1 ? "Modbus TCP" : "RTU over TCP");
        linkState().TipProtocolConect = type;
        ASSERT_TRUE(StartTcpLink());
        readSaveAndOpen();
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
