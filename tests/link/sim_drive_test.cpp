// The drive operations' requests through the pool's local exchange on the
// simulated firmware library: every request kind, its files and its exceptions.
#include "link_fixture.h"

#include <QTemporaryDir>

#include <cstdlib>

#include "build/plugin_loader.h"
#include "demo_image.h"
#include "link/block_transfer.h"
#include "link/drive_frames.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

class SimDriveTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        unsetenv("MOVRA_SIMFW_EXCEPTION");
        resetPluginState();
        image = drivesim::demoImage();
        workMem.assign(4 + 256, 0);
        ASSERT_TRUE(LoadDllIFace(QStringLiteral(MOVRA_SIMFW_PATH)));
        PluginProject p;
        p.projectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        p.workMem = workMem.data();
        p.workMemWords = workMem.data() + 4;
        p.imageHeader = image.data();
        InitOpisPrmDll(QString(), p);
        ASSERT_EQ(pluginState().DllInitOK, 1);
        linkState().DebugEnabled = true;
    }
    void TearDown() override {
        unsetenv("MOVRA_SIMFW_EXCEPTION");
        resetPluginState();
        LinkTest::TearDown();
    }
    PoolAnswer run(DriveRequest req, bool acceptErr = false) {
        req.acceptErr = acceptErr;
        if (acceptErr) req.exactLen = false;
        movra::Event ev;
        PoolAnswer a;
        EXPECT_EQ(exchangeRequest(req, linkRow(), ev, a), ExchangeOutcome::Answered);
        return a;
    }
    static int word(const PoolAnswer& a, int at) { return (a.Rx[at] << 8) | a.Rx[at + 1]; }

    QTemporaryDir dir;
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> workMem;
};

TEST_F(SimDriveTest, RegistersPowersAndMemory) {
    PoolAnswer a = run(readRegistersRequest(1, 0, 4));
    ASSERT_EQ(a.RxLen, 13u);
    EXPECT_EQ(word(a, 3), 1000);
    EXPECT_EQ(word(a, 9), 4000);

    a = run(writeRegisterRequest(1, 1, 2222));
    EXPECT_EQ(a.RxLen, 8u);
    a = run(writeTwoRegistersRequest(1, 2, 0x00050006));
    EXPECT_EQ(a.RxLen, 8u);
    a = run(readRegistersRequest(1, 1, 3));
    EXPECT_EQ(word(a, 3), 2222);
    EXPECT_EQ(word(a, 5), 6);  // low word in the lower register
    EXPECT_EQ(word(a, 7), 5);

    a = run(readPowersUnitsRequest(1, 0, 3));
    ASSERT_EQ(a.RxLen, 11u);
    EXPECT_EQ(a.Rx[3], 0);
    EXPECT_EQ(a.Rx[5], 2);  // parameter 1 has decimal power 2

    // Work memory as the watch reads it: words of the variable area.
    a = run(readMemoryRequest(1, 4, 32, 0));
    ASSERT_EQ(a.RxLen, 14u);
    EXPECT_EQ(word(a, 4), 1000);
    EXPECT_EQ(word(a, 6), 2222);
    std::uint8_t target[8] = {};
    const auto chunks = memoryReadChunks(8);
    storeMemoryAnswer(target, sizeof target, chunks[0], a.Rx.data(), a.RxLen);
    EXPECT_EQ(target[0], 1000 & 0xFF);  // low byte first, as the work memory holds it
    EXPECT_EQ(target[1], 1000 >> 8);

    // Bit 19: bit 3 of the first bit word below the word variables.
    a = run(writeCoilRequest(1, 19, 0xFF00));
    EXPECT_EQ(a.RxLen, 8u);
    EXPECT_EQ(workMem[2] & 0x08, 0x08);
    a = run(writeCoilRequest(1, 9999, 0xFF00), true);
    ASSERT_EQ(a.RxLen, 5u);
    EXPECT_EQ(a.Rx[1], 0x85);
    EXPECT_EQ(a.Rx[2], 2);
}

TEST_F(SimDriveTest, FilesWrittenAndReadBack) {
    QByteArray body;
    for (int i = 0; i < 1001; ++i) body.append(static_cast<char>(i * 13 + 1));
    std::atomic<int> status{1};
    BlockTransferOptions opt;
    opt.file = drivefile::UserFile;
    opt.status = &status;
    EXPECT_EQ(writeFileBlocks(body, opt), 0);
    QByteArray back;
    ASSERT_TRUE(readFileBlocks(501, back, opt));
    ASSERT_EQ(back.size(), 1002);
    // File 8 is saved each word low byte first; the pad byte of the odd end is 0.
    for (int i = 0; i + 1 < 1001; i += 2) {
        ASSERT_EQ(back[i], body[i + 1]) << i;
        ASSERT_EQ(back[i + 1], body[i]) << i;
    }
    EXPECT_EQ(back[1000], '\0');
    EXPECT_EQ(back[1001], body[1000]);

    // Setpoint files keep the order received.
    opt.file = 4;
    ASSERT_EQ(writeFileBlocks(QByteArray("\x01\x02\x03\x04", 4), opt), 0);
    QByteArray f4;
    ASSERT_TRUE(readFileBlocks(2, f4, opt));
    EXPECT_EQ(f4, QByteArray("\x01\x02\x03\x04", 4));

    // The base table: 15 words from word offset 1.
    PoolAnswer a = run(readFileRequest(1, drivefile::BaseTable, 1, 15));
    ASSERT_EQ(a.RxLen, 40u);
    EXPECT_EQ(word(a, 8), 100);
    EXPECT_EQ(word(a, 8 + 28), 1500);
}

TEST_F(SimDriveTest, FunctionalWordNeedsItsCrc) {
    const auto payload = functionalWordPayload(0x0005);
    PoolAnswer a = run(writeFileRequest(1, drivefile::Functional, 0, payload.data(), 2));
    EXPECT_EQ(a.RxLen, 5u);
    a = run(readFileRequest(1, drivefile::Functional, 0, 2));
    ASSERT_EQ(a.RxLen, 14u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(a.Rx.data() + 8), 4),
              QByteArray(reinterpret_cast<const char*>(payload.data()), 4));

    auto bad = payload;
    bad[3] ^= 0x01;
    a = run(writeFileRequest(1, drivefile::Functional, 0, bad.data(), 2));
    EXPECT_EQ(a.RxLen, 0u);
    EXPECT_EQ(a.ErrorCode, 255u);
    a = run(writeFileRequest(1, drivefile::Functional, 0, bad.data(), 2), true);
    ASSERT_EQ(a.RxLen, 5u);
    EXPECT_EQ(a.Rx[1], 0xE9);
    EXPECT_EQ(a.Rx[2], 3);
}

TEST_F(SimDriveTest, LogRingAndForcedExceptions) {
    PoolAnswer a = run(logControlRequest(1, 3, 2));
    ASSERT_EQ(a.RxLen, 10u);
    const int position = word(a, 2), count = word(a, 4), kind = word(a, 6);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(position, 9);
    a = run(readMemoryRequest(1, 2, 33, 0));
    ASSERT_EQ(a.RxLen, 10u);
    EXPECT_EQ(word(a, 4), 3000);
    EXPECT_EQ(word(a, 6), 3001);
    a = run(logControlRequest(1, 3, 1));  // reset
    EXPECT_EQ(word(a, 2), 0);
    a = run(logControlRequest(1, 9, 2), true);
    EXPECT_EQ(a.Rx[1], 0xF2);
    EXPECT_EQ(a.Rx[2], 2);

    setenv("MOVRA_SIMFW_EXCEPTION", "06:06", 1);
    a = run(writeRegisterRequest(1, 0, 1), true);
    ASSERT_EQ(a.RxLen, 5u);
    EXPECT_EQ(a.Rx[1], 0x86);
    EXPECT_EQ(writeExceptionText(a.Rx[2]), QStringLiteral("Устройство занято завершением предыдущей операции"));
    a = run(readRegistersRequest(1, 0, 1));
    EXPECT_EQ(a.RxLen, 7u);  // other functions are answered
}

}  // namespace
}  // namespace movra::test

#endif
