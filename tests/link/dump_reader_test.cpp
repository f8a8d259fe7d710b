// The memory-dump reader against a drive made in the test (the pool's local
// exchange answers 0x72 and 0x66 as the test says) and against the simulated
// firmware's LOG rings: the layout answer, the block split, the ring turn,
// the checks of a bad position or count, and <project>_Dump.bin.
#include "link_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <mutex>

#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "demo_image.h"
#include "link/dump_reader.h"

namespace movra::test {
namespace {

// A LOG of `count` entries of `kind` whose word w holds 1000 + w, the oldest
// entry at `position`; it records the 0x66 requests it was asked.
struct FakeLog {
    int kind = 1;
    int count = 100;
    int position = 0;
    int refuse = 0;       // a function code answered with exception 4
    bool silent = false;  // nothing is answered
    std::mutex mutex;
    std::vector<std::pair<int, int>> reads;  // word offset, words
    std::vector<int> commands;                // 0x72 commands in order

    int answer(std::uint8_t* f, std::uint8_t len) {
        (void)len;
        std::lock_guard lock(mutex);
        if (silent) return 0;
        if (f[1] == 0x66 && f[1] == refuse) reads.emplace_back(f[4] << 8 | f[5], f[2]);
        if (f[1] == refuse) {
            f[1] |= 0x80;
            f[2] = 4;
            appendModbusCRC(f, 3);
            return 5;
        }
        if (f[1] == 0x72) {
            commands.push_back(f[3]);
            const int words[] = {position, count, kind};
            for (int i = 0; i < 3; ++i) {
                f[2 + 2 * i] = std::uint8_t(words[i] >> 8);
                f[3 + 2 * i] = std::uint8_t(words[i]);
            }
            appendModbusCRC(f, 8);
            return 10;
        }
        if (f[1] == 0x66) {
            const int n = f[2], offset = f[4] << 8 | f[5];
            reads.emplace_back(offset, n);
            for (int i = 0; i < n; ++i) {
                const int v = 1000 + offset + i;
                f[4 + 2 * i] = std::uint8_t(v >> 8);
                f[5 + 2 * i] = std::uint8_t(v);
            }
            appendModbusCRC(f, 4 + 2 * n);
            return 6 + 2 * n;
        }
        return 0;
    }
};

class DumpReaderTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        resetDumpReader();
        dumpReader().cyclePauseMs = 0;
        linkState().DebugEnabled = true;
        setLocalExchangeEntry([this](std::uint8_t* buf, std::uint8_t len, std::uint8_t) { return drive.answer(buf, len); });
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        buffer.assign(16400, 0xEE);
    }
    void TearDown() override {
        resetDumpReader();
        resetProjectFileState();
        LinkTest::TearDown();
    }
    void readOnce(int log = 1) {
        ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, log));
        WaitReadDump();
        ASSERT_EQ(dumpReaderKind(), 0);
    }
    int dataWord(int w) const { return buffer[10 + 2 * w] | buffer[11 + 2 * w] << 8; }
    QStringList texts() const {
        QStringList out;
        for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
        return out;
    }

    QTemporaryDir dir;
    FakeLog drive;
    std::vector<std::uint8_t> buffer;
};

TEST_F(DumpReaderTest, LogOfHundredEntriesIsReadInTwoBlocksAndTurned) {
    drive.position = 30;  // q = 60 bytes
    readOnce();
    EXPECT_EQ(drive.reads, (std::vector<std::pair<int, int>>{{0, 60}, {60, 40}}));
    EXPECT_EQ(drive.commands, (std::vector<int>{2, 3}));
    const DumpHeader h = readDumpHeader(buffer.data(), buffer.size());
    EXPECT_EQ(h.entryKind, 1);
    EXPECT_EQ(h.count, 100);
    EXPECT_EQ(h.ringPosition, 0);
    // Old bytes 60..199 first, then 0..59: word 0 is the old word 30.
    EXPECT_EQ(dataWord(0), 1030);
    EXPECT_EQ(dataWord(69), 1099);
    EXPECT_EQ(dataWord(70), 1000);
    EXPECT_EQ(dataWord(99), 1029);
    EXPECT_EQ(buffer[10 + 200], 0xEE);  // nothing past the LOG
    // Every cycle repaints the dump window.
    int refresh = 0;
    for (const auto& m : ui.sink.messages()) refresh += m.msg == WM_RefreshDebugGrid && m.wParam == 33;
    EXPECT_EQ(refresh, 1);

    // <project>_Dump.bin: the 10-byte header and every one of the 100 entries
    // the grid shows (L = 200 data bytes).
    const QByteArray file = readAll(dir.filePath(QStringLiteral("Drive_Dump.bin")));
    ASSERT_EQ(file.size(), 210);
    const std::uint8_t head[10] = {1, 0, 100, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(file.constData(), head, 10), 0);
    EXPECT_EQ(std::uint8_t(file[10]), 1030 & 0xFF);
    EXPECT_EQ(std::uint8_t(file[11]), 1030 >> 8);
    EXPECT_EQ(std::uint8_t(file[208]), 1029 & 0xFF);
    EXPECT_EQ(std::uint8_t(file[209]), 1029 >> 8);
    EXPECT_EQ(std::memcmp(file.constData(), buffer.data(), 210), 0);
    EXPECT_TRUE(dumpReader().logReport.fresh);
    EXPECT_EQ(dumpReader().logReport.reads, 1);
}

// After a good read the drive refuses the layout, refuses a memory block, or
// falls silent: what the grid shows and the saved file stay the last good
// read (the ring is not turned again), and the window is told the cycle did
// not refresh it, with the reason.
TEST_F(DumpReaderTest, FailedCycleKeepsTheLastGoodReadAndFile) {
    drive.position = 30;
    readOnce();
    const std::vector<std::uint8_t> good = buffer;
    const QString path = dir.filePath(QStringLiteral("Drive_Dump.bin"));
    const QByteArray goodFile = readAll(path);
    ASSERT_EQ(goodFile.size(), 210);
    struct Case {
        int refuse;
        bool silent;
        const char16_t* says;
    } cases[] = {
        {0x72, false, u"Отказ привода: исключение 4"},
        {0x66, false, u"Отказ привода: исключение 4"},
        {0, true, u"Привод не ответил"},
    };
    int failures = 0;
    for (const Case& c : cases) {
        drive.refuse = c.refuse;
        drive.silent = c.silent;
        ui.sink.clear();
        readOnce();
        ++failures;
        EXPECT_EQ(buffer, good) << c.refuse;
        EXPECT_EQ(readAll(path), goodFile) << c.refuse;
        const DumpReport& r = dumpReader().logReport;
        EXPECT_FALSE(r.fresh);
        EXPECT_EQ(r.failures, failures);
        EXPECT_EQ(r.text, QString::fromUtf16(c.says));
        int notRefreshed = 0;
        for (const auto& m : ui.sink.messages())
            notRefreshed += m.msg == WM_RefreshDebugGrid && m.wParam == 33 && m.lParam == kDumpNotRefreshed;
        EXPECT_EQ(notRefreshed, 1) << c.refuse;
    }
    // A refused block ends the read; the LOG the drive gave is released all the same.
    drive.refuse = 0x66;
    drive.silent = false;
    drive.commands.clear();
    drive.reads.clear();
    readOnce();
    EXPECT_EQ(drive.reads.size(), 1u);
    EXPECT_EQ(drive.commands, (std::vector<int>{2, 3}));

    // The next whole read refreshes and saves again.
    drive.refuse = 0;
    drive.position = 0;
    readOnce();
    EXPECT_TRUE(dumpReader().logReport.fresh);
    EXPECT_TRUE(dumpReader().logReport.text.isEmpty());
    EXPECT_EQ(dataWord(0), 1000);
    EXPECT_EQ(readAll(path).mid(10, 2), QByteArray("\xE8\x03", 2));
}

// The watch's read of the work memory fills its target and leaves the LOG's file alone.
TEST_F(DumpReaderTest, WatchReadWritesNoDumpFile) {
    std::vector<std::uint8_t> mem(200, 0xEE);
    ASSERT_TRUE(StartReadDump(kDumpKindWatch, mem.data(), mem.size(), 0, 200));
    WaitReadDump();
    EXPECT_EQ(mem[0] | mem[1] << 8, 1000);
    EXPECT_EQ(mem[198] | mem[199] << 8, 1099);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Drive_Dump.bin"))));
    EXPECT_TRUE(dumpReader().watchReport.fresh);

    drive.refuse = 0x66;
    mem.assign(200, 0x11);
    ASSERT_TRUE(StartReadDump(kDumpKindWatch, mem.data(), mem.size(), 0, 200));
    WaitReadDump();
    EXPECT_EQ(mem, std::vector<std::uint8_t>(200, 0x11));
    EXPECT_FALSE(dumpReader().watchReport.fresh);
}

TEST_F(DumpReaderTest, RingPositionZeroInsideAndPastTheData) {
    drive.position = 0;
    readOnce();
    EXPECT_EQ(dataWord(0), 1000);
    EXPECT_EQ(dumpRowsShown(buffer.data(), buffer.size()), 100);

    // Kind 4: position 99 of 100 entries is the last entry.
    drive.kind = 4;
    drive.position = 99;
    readOnce();
    EXPECT_EQ(dataWord(0), 1000 + 99 * 4);
    EXPECT_EQ(dataWord(4), 1000);
    EXPECT_EQ(dumpRowsShown(buffer.data(), buffer.size()), 100);
    EXPECT_TRUE(texts().isEmpty());

    // The drive names an entry past its LOG: the answer is bad, the last good
    // read stays, marked as not refreshed, with the reason in the window (no box).
    drive.kind = 1;
    drive.position = 100;
    const std::vector<std::uint8_t> before = buffer;
    readOnce();
    EXPECT_EQ(buffer, before);
    EXPECT_FALSE(dumpReader().logReport.fresh);
    EXPECT_TRUE(dumpReader().logReport.text.contains(QStringLiteral(u"вне данных")))
        << dumpReader().logReport.text.toStdString();
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(DumpReaderTest, OverLongLogIsNotReadAndShowsNoRows) {
    drive.kind = 4;
    drive.count = 2100;  // L = 16,800
    readOnce();
    EXPECT_TRUE(drive.reads.empty());
    EXPECT_EQ(dumpRowsShown(buffer.data(), buffer.size()), 0);
    EXPECT_FALSE(dumpReader().logReport.fresh);
    EXPECT_TRUE(dumpReader().logReport.text.contains(QStringLiteral(u"не помещается")));

    // A header whose count exceeds the buffer never shows more rows than it holds.
    writeDumpHeader(buffer.data(), buffer.size(), DumpHeader{4, 60000, 0});
    EXPECT_EQ(dumpRowsShown(buffer.data(), buffer.size()), (16400 - 10) / 8);
    writeDumpHeader(buffer.data(), 410, DumpHeader{1, 60000, 0});
    EXPECT_EQ(dumpRowsShown(buffer.data(), 410), 200);
}

TEST_F(DumpReaderTest, LayoutAndRingHelpers) {
    const std::uint8_t shortAnswer[] = {1, 0x72, 0, 1};
    EXPECT_FALSE(parseLogLayout(shortAnswer, sizeof shortAnswer).ok);
    const std::uint8_t answer[] = {1, 0x72, 0, 7, 0, 20, 0, 4, 0, 0};
    const LogLayout l = parseLogLayout(answer, sizeof answer);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.header.ringPosition, 7);
    EXPECT_EQ(l.length, 160u);
    const std::uint8_t other[] = {1, 0x72, 0, 0, 0, 20, 0, 3, 0, 0};
    EXPECT_EQ(parseLogLayout(other, sizeof other).length, 0u);

    struct Case {
        std::uint32_t position;
        bool turned;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {0, true, {1, 2, 3, 4, 5, 6}},
        {2, true, {3, 4, 5, 6, 1, 2}},
        {5, true, {6, 1, 2, 3, 4, 5}},
        {6, false, {1, 2, 3, 4, 5, 6}},
        {600, false, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> data = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(turnLogRing(data.data(), 6, c.position), c.turned) << c.position;
        EXPECT_EQ(data, c.after) << c.position;
    }
    EXPECT_EQ(dumpFilePath(QStringLiteral("/p/a.b/Drive.pjk")), QStringLiteral("/p/a.b/Drive_Dump.bin"));
}

TEST_F(DumpReaderTest, PeriodicReaderRunsUntilStoppedAndResetLogIsQueued) {
    ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 10, 2));
    EXPECT_FALSE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 2));
    EXPECT_EQ(dumpReaderKind(), kDumpKindLog);
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(drive.mutex);
            if (drive.commands.size() >= 6) break;
        }
        // Each cycle ends on the main thread, which must take its events.
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    StopReadDump();
    EXPECT_EQ(dumpReaderKind(), 0);
    {
        std::lock_guard lock(drive.mutex);
        EXPECT_GE(drive.commands.size(), 6u);  // several cycles of 2 and 3
        drive.commands.clear();
    }
    EXPECT_TRUE(ResetDriveLog(2));
    std::lock_guard lock(drive.mutex);
    EXPECT_EQ(drive.commands, std::vector<int>{1});
}

#ifdef MOVRA_SIMFW_PATH
// The simulated firmware's LOG 3: 50 entries of kind 1, the oldest at 9.
TEST_F(DumpReaderTest, SimulatedFirmwareLog) {
    setLocalExchangeEntry(nullptr);
    resetPluginState();
    std::vector<std::uint8_t> image = drivesim::demoImage(), workMem(4 + 256, 0);
    ASSERT_TRUE(LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH)));
    PluginProject p;
    p.projectPath = projectFileState().ProjectPath;
    p.workMem = workMem.data();
    p.workMemWords = workMem.data() + 4;
    p.imageHeader = image.data();
    InitOpisPrmDll(QString(), p);
    ASSERT_EQ(pluginState().DllInitOK, 1);
    readOnce(3);
    const DumpHeader h = readDumpHeader(buffer.data(), buffer.size());
    EXPECT_EQ(h.count, 50);
    EXPECT_EQ(h.entryKind, 1);
    EXPECT_EQ(h.ringPosition, 0);
    EXPECT_EQ(dataWord(0), 3009);
    EXPECT_EQ(dataWord(41), 3000);
    resetPluginState();
}
#endif

}  // namespace
}  // namespace movra::test
