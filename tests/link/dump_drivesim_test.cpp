// The memory-dump reader and the scale readers over a real serial link:
// movra-drivesim serves the simulated firmware on a pseudo-terminal.
#include "dump_drivesim_fixture.h"

#include <algorithm>

#include <signal.h>

#include "core/project_file.h"
#include "link/dump_reader.h"
#include "link/scale_readers.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class DumpDrivesimTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        resetDumpReader();
        resetScaleState();
        dumpReader().cyclePauseMs = 0;
        scaleState().cyclePauseMs = 0;
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override {
        resetDumpReader();
        resetScaleState();
        resetProjectFileState();
        DrivesimSerialTest::TearDown();
    }
};

TEST_F(DumpDrivesimTest, LogAndWorkMemoryDumpsAndTheScaleReaders) {
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(linkUpOn(link));

    // LOG 3: 50 16-bit entries, the oldest at 9.
    std::vector<std::uint8_t> buffer(16400, 0xEE);
    ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 3));
    WaitReadDump();
    const DumpHeader h = readDumpHeader(buffer.data(), buffer.size());
    EXPECT_EQ(h.entryKind, 1);
    EXPECT_EQ(h.count, 50);
    EXPECT_EQ(h.ringPosition, 0);
    EXPECT_EQ(buffer[10] | buffer[11] << 8, 3009);
    EXPECT_EQ(buffer[10 + 2 * 41] | buffer[11 + 2 * 41] << 8, 3000);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Drive_Dump.bin"))).size(), 110);  // the header and 50 entries

    // The watch's read of the work memory: the setpoints' values are in it.
    std::vector<std::uint8_t> mem(200, 0xEE);
    ASSERT_TRUE(StartReadDump(kDumpKindWatch, mem.data(), mem.size(), 0, 200));
    WaitReadDump();
    const std::uint8_t first[] = {0xE8, 0x03};  // 1000, low byte first
    EXPECT_NE(std::search(mem.begin(), mem.end(), first, first + 2), mem.end());

    ASSERT_TRUE(StartReadBase());
    WaitReadBase();
    for (int i = 0; i < kBaseCount; ++i) EXPECT_EQ(model().BaseSpoValue[std::size_t(i)], 100 * (i + 1)) << i;

    makeParams(12);
    for (TParam& p : model().TblParam) p.FLGPRM |= flg::VarPowUnit;
    model().TblPrmUnitPow.assign(12, TPrmUnitPow{9, 9});
    ASSERT_TRUE(StartReadVariableParams(0));
    WaitReadVariableParams();
    for (const TPrmUnitPow& u : model().TblPrmUnitPow) EXPECT_EQ(u.Unit, 0);
    EXPECT_TRUE(ui.dialogs.records().empty());
}

// A drive that starts refusing (an exception to the memory read, then to the
// LOG command) or falls silent after a good read: the grid's buffer and the
// saved file stay the good read, the status bar counts the refusals as errors,
// and the window is told the cycle did not refresh it.
TEST_F(DumpDrivesimTest, RefusedAndUnansweredLogReadsKeepTheLastGoodRead) {
    for (const char* fn : {"66", "72"}) {
        SCOPED_TRACE(fn);
        QFile::remove(dir.filePath(QStringLiteral("drive-tty")));  // the last run's link
        ASSERT_TRUE(startSim({QStringLiteral("--exception"), QString::fromLatin1(fn) + QStringLiteral(":4"),
                              QStringLiteral("--faults-on-signal")}));
        ASSERT_TRUE(linkUpOn(link));
        std::vector<std::uint8_t> buffer(16400, 0xEE);
        ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 3));
        WaitReadDump();
        ASSERT_TRUE(dumpReader().logReport.fresh);
        const std::vector<std::uint8_t> good = buffer;
        const QString file = dir.filePath(QStringLiteral("Drive_Dump.bin"));
        const QByteArray goodFile = readAll(file);
        ASSERT_EQ(goodFile.size(), 10 + 100);  // the header and all 50 entries
        const unsigned errorsBefore = counter(2);

        sim.signal(SIGUSR1);  // the drive refuses from now on
        ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 3));
        WaitReadDump();
        EXPECT_EQ(buffer, good);
        EXPECT_EQ(readAll(file), goodFile);
        EXPECT_FALSE(dumpReader().logReport.fresh);
        EXPECT_EQ(dumpReader().logReport.text, QStringLiteral(u"Отказ привода: исключение 4"));
        EXPECT_GT(counter(2), errorsBefore);  // "Ошибок="

        sim.signal(SIGUSR2);
        sim.signal(SIGSTOP);  // a drive that stops answering
        ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 3));
        WaitReadDump();
        sim.signal(SIGCONT);
        EXPECT_EQ(buffer, good);
        EXPECT_EQ(readAll(file), goodFile);
        EXPECT_EQ(dumpReader().logReport.text, QStringLiteral(u"Привод не ответил"));
        EXPECT_EQ(dumpReader().logReport.failures, 2);

        resetDumpReader();
        StopSerialLink();
        linkState().LinkUp = 0;
        sim.stop();
    }
}

}  // namespace
}  // namespace movra::test

#endif
