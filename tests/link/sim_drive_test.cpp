// The drive operations' requests through the pool's local exchange on the
// simulated firmware library: every request kind, its files and its exceptions.
#include "link_fixture.h"

#include <QTemporaryDir>

#include <cstdlib>

#include "compiler/plugin_loader.h"
#include "demo_image.h"
#include "link/block_transfer.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "link/drive_frames.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"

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
        project.projectPath = dir.filePath(QStringLiteral("Drive.pjk"));
        project.workMem = workMem.data();
        project.workMemWords = workMem.data() + 4;
        project.imageHeader = image.data();
        InitOpisPrmDll(QString(), project);
        ASSERT_EQ(pluginState().DllInitOK, 1);
        linkState().DebugEnabled = true;
    }
    void TearDown() override {
        unsetenv("MOVRA_SIMFW_EXCEPTION");
        resetSetpointReader();
        resetSetpointWriter();
        resetProjectSettings();
        model().reset();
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
    PluginProject project;
};

TEST_F(SimDriveTest, RegistersPowersAndMemory) {
    PoolAnswer a = run(readRegistersRequest(1, 0x4000, 4));
    ASSERT_EQ(a.RxLen, 13u);
    EXPECT_EQ(word(a, 3), 1000);
    EXPECT_EQ(word(a, 9), 4000);

    a = run(writeRegisterRequest(1, 0x4001, 2222));
    EXPECT_EQ(a.RxLen, 8u);
    a = run(writeTwoRegistersRequest(1, 0x4002, 0x00050006));
    EXPECT_EQ(a.RxLen, 8u);
    a = run(readRegistersRequest(1, 0x4001, 3));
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

// Parameters answer at 0x4000 + index and at group * 128 + number (setpoints in
// group 1, current values in group 2 of the built-in image); the work memory
// from 0x8000. A register that names nothing is refused with exception 2.
TEST_F(SimDriveTest, RegisterMapLinearByGroupsAndRaw) {
    struct Case {
        const char* what;
        DriveRequest request;
        std::vector<int> words;  // the answer's registers; empty: exception 2
    };
    const Case cases[] = {
        {"linear, first setpoint", readRegistersRequest(1, 0x4000, 2), {1000, 2000}},
        {"linear, setpoints into current values", readRegistersRequest(1, 0x4007, 2), {8000, 0}},
        {"linear, last parameter", readRegistersRequest(1, 0x400B, 1), {0}},
        {"linear, past the last parameter", readRegistersRequest(1, 0x400B, 2), {}},
        {"linear, top of the range", readRegistersRequest(1, 0x7FFF, 1), {}},
        {"group 1 number 0", readRegistersRequest(1, 128, 3), {1000, 2000, 3000}},
        {"group 1 number 7", readRegistersRequest(1, 135, 1), {8000}},
        {"group 1 past its last number", readRegistersRequest(1, 135, 2), {}},
        {"group 2: current values", readRegistersRequest(1, 256, 4), {0, 0, 0, 0}},
        {"group 0 is empty", readRegistersRequest(1, 0, 1), {}},
        {"group 3 does not exist", readRegistersRequest(1, 384, 1), {}},
        {"below the linear range", readRegistersRequest(1, 0x3FFF, 1), {}},
        {"raw work memory: the first word variable", readRegistersRequest(1, 0x8002, 2), {1000, 2000}},
        {"raw work memory past its end", readRegistersRequest(1, 0x8000 + 130, 1), {}},
        {"write by group", writeRegisterRequest(1, 129, 2222), {}},
        {"write a current value by group", writeRegisterRequest(1, 257, 1), {}},
        {"write a current value linearly", writeRegisterRequest(1, 0x4008, 1), {}},
        {"write a pair by group", writeTwoRegistersRequest(1, 134, 0x00050006), {}},
    };
    for (const Case& c : cases) {
        const PoolAnswer a = run(c.request, true);
        const std::uint8_t function = c.request.data[1];
        if (function != 0x03) {
            const bool refused = std::string(c.what).find("current value") != std::string::npos;
            ASSERT_EQ(a.RxLen, refused ? 5u : 8u) << c.what;
            EXPECT_EQ(a.Rx[1], refused ? (function | 0x80) : function) << c.what;
            if (refused) EXPECT_EQ(a.Rx[2], 2) << c.what;
            continue;
        }
        if (c.words.empty()) {
            ASSERT_EQ(a.RxLen, 5u) << c.what;
            EXPECT_EQ(a.Rx[1], 0x83) << c.what;
            EXPECT_EQ(a.Rx[2], 2) << c.what;
            continue;
        }
        ASSERT_EQ(a.RxLen, 5u + 2 * c.words.size()) << c.what;
        for (std::size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(word(a, 3 + 2 * int(i)), c.words[i]) << c.what << i;
    }
    // The writes by group landed on setpoints 1, 6 and 7.
    const PoolAnswer a = run(readRegistersRequest(1, 0x4000, 8));
    ASSERT_EQ(a.RxLen, 21u);
    EXPECT_EQ(word(a, 5), 2222);
    EXPECT_EQ(word(a, 15), 6);
    EXPECT_EQ(word(a, 17), 5);
}

// The setpoint reader and writer with no link up: their requests go to the
// plug-in's exchange entry, by linear registers or by groups.
TEST_F(SimDriveTest, SetpointReaderAndWriterWorkThroughThePlugin) {
    for (const bool byGroups : {false, true}) {
        SCOPED_TRACE(byGroups ? "by groups" : "linear");
        InitOpisPrmDll(QString(), project);  // the drive starts from its defaults
        ASSERT_EQ(pluginState().DllInitOK, 1);
        resetSetpointReader();
        resetSetpointWriter();
        projectSettings().ReadGroup = byGroups;
        // The built-in image's parameters; setpoints 6 and 7 taken as one 32-bit pair.
        auto& tbl = model().TblParam;
        tbl.assign(12, TParam{});
        for (std::size_t i = 0; i < tbl.size(); ++i) {
            tbl[i].FLGPRM = i == 6 ? 6 : i == 7 ? 0 : 3;
            tbl[i].IDGR = i < 8 ? 1 : 2;
            tbl[i].IDPRM = static_cast<std::uint8_t>(i < 8 ? i : i - 8);
            tbl[i].ValDrive = 0xFFFF;
        }
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(tbl[i].ValDrive, 1000 * (i + 1)) << i;
        EXPECT_EQ(tbl[9].ValDrive, 0);

        tbl[2].Changed = 1;
        tbl[2].ValNew = byGroups ? 4321 : 1234;
        tbl[6].Changed = 1;
        tbl[6].ValNew = 0x0006;
        tbl[7].ValNew = byGroups ? 0x0007 : 0x0005;
        ASSERT_TRUE(StartWriteUstToControl(0));
        EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Запись успешна завершена"));
        // The drive's work memory: setpoint r is the word at byte 2r.
        const std::uint8_t* words = workMem.data() + 4;
        EXPECT_EQ(words[4] | words[5] << 8, tbl[2].ValNew);
        EXPECT_EQ(words[12] | words[13] << 8, 0x0006);
        EXPECT_EQ(words[14] | words[15] << 8, tbl[7].ValNew);

        for (auto& p : tbl) p.ValDrive = 0;
        ASSERT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        EXPECT_EQ(tbl[2].ValDrive, tbl[2].ValNew);
        EXPECT_EQ(tbl[7].ValDrive, tbl[7].ValNew);

        // A current value is read-only: the drive refuses with "wrong address".
        tbl[9].Changed = 1;
        tbl[9].ValNew = 5;
        EXPECT_FALSE(StartWriteUstToControl(0));
        EXPECT_EQ(setpointWriter().LastResultText, QStringLiteral(u"Неверный адрес"));

        // A value beyond the setpoint's limits in the image (-20000..20000):
        // the drive refuses with exception 3, and the writer says so.
        tbl[9].Changed = 0;
        tbl[3].Changed = 1;
        tbl[3].ValNew = 20001;
        EXPECT_FALSE(StartWriteUstToControl(0));
        EXPECT_EQ(setpointWriter().LastResultText,
                  QStringLiteral(u"Неверные данные: привод не принял значение 20001 уставки %1 (вне ее пределов в приводе?)")
                      .arg(tbl[3].Name.isEmpty() ? QStringLiteral(u"№3") : tbl[3].Name));
        EXPECT_EQ(words[6] | words[7] << 8, 4000);
        tbl[3].Changed = 0;
    }
}

// A based setpoint's register holds its base's units while its limit and
// default words are image units (4096 = the base): the drive starts it on its
// default and judges a write against its limits, both converted by its base.
// The built-in base 2 is 200, so the image's -20000..20000 are -977..977
// (20000 x 200 / 4096 = 976.6) in the register, and the default 1000 is 49
// (48.8).
TEST_F(SimDriveTest, BasedSetpointIsJudgedByItsLimitsInTheBasesUnits) {
    // Setpoint 0 on base 2: its descriptor's flags (little-endian at +8) carry the base in bits 20..23.
    constexpr std::size_t kFlagsOfSetpoint0 = 92 + 8;
    image[kFlagsOfSetpoint0 + 2] = 0x20;
    InitOpisPrmDll(QString(), project);
    ASSERT_EQ(pluginState().DllInitOK, 1);
    EXPECT_EQ(word(run(readRegistersRequest(1, 0x4000, 2)), 3), 49);
    EXPECT_EQ(word(run(readRegistersRequest(1, 0x4000, 2)), 5), 2000);  // setpoint 1 has no base
    const struct {
        std::uint16_t value;
        bool taken;
    } cases[] = {{977, true}, {978, false}, {std::uint16_t(-977), true}, {std::uint16_t(-978), false}};
    const std::uint8_t* words = workMem.data() + 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::int16_t(c.value));
        const PoolAnswer a = run(writeRegisterRequest(1, 0x4000, c.value), true);
        ASSERT_GE(a.RxLen, 3u);
        EXPECT_EQ(a.Rx[1], c.taken ? 0x06 : 0x86);
        if (c.taken) EXPECT_EQ(std::uint16_t(words[0] | words[1] << 8), c.value);
    }
    // Setpoint 1 has no base: its limits stand as words.
    EXPECT_EQ(run(writeRegisterRequest(1, 0x4001, 20000), true).Rx[1], 0x06);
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
    EXPECT_TRUE(a.refused());  // an exception answer: the drive refused it
    EXPECT_EQ(a.ErrorText, QStringLiteral(u"Отказ привода: исключение 3"));
    a = run(writeFileRequest(1, drivefile::Functional, 0, bad.data(), 2), true);
    ASSERT_EQ(a.RxLen, 5u);
    EXPECT_EQ(a.Rx[1], 0xE9);
    EXPECT_EQ(a.Rx[2], 3);
}

TEST_F(SimDriveTest, FileRangesNeverWrapAround) {
    // Offset + count would wrap in 32 bits to a small number: still outside the file.
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    for (const std::uint32_t offset : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u}) {
        PoolAnswer a = run(writeFileRequest(1, drivefile::UserFile, offset, payload, 2), true);
        ASSERT_EQ(a.RxLen, 5u) << offset;
        EXPECT_EQ(a.Rx[1], 0xE9);
        EXPECT_EQ(a.Rx[2], 2);
        a = run(readFileRequest(1, drivefile::UserFile, offset, 2), true);
        ASSERT_EQ(a.RxLen, 5u) << offset;
        EXPECT_EQ(a.Rx[1], 0xE8);
        EXPECT_EQ(a.Rx[2], 2);
    }
    // The drive still answers, and the file did not grow.
    QByteArray back;
    std::atomic<int> status{1};
    BlockTransferOptions opt;
    opt.file = drivefile::UserFile;
    opt.status = &status;
    ASSERT_TRUE(readFileBlocks(2, back, opt));
    EXPECT_EQ(back, QByteArray(4, '\0'));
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
    a = run(readRegistersRequest(1, 0x4000, 1));
    EXPECT_EQ(a.RxLen, 7u);  // other functions are answered
}

}  // namespace
}  // namespace movra::test

#endif
