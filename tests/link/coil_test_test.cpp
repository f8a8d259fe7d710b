// The coil and register writers (frames worked out by hand, link rows), the
// coil numbers of the test window and the [NumBits] section.
#include "drive_file_fixture.h"

#include <optional>

#include "link/coil_test.h"
#include "platform/modbus_crc.h"
#include "link/drive_file_threads.h"
#include "link/request_pool.h"

#include <QFileInfo>
#include "link/link_state.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "test_support.h"
#include "test_support.h"

namespace movra::test {
namespace {

using CoilTest = DriveFileTest;

bool waitFrames(const FakeDrive& d, std::size_t n) {
    for (int i = 0; i < 2000 && d.frames().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d.frames().size() >= n;
}

TEST_F(CoilTest, CoilFrameOnEachLinkRow) {
    FakeDrive drive;
    std::uint16_t coil = 0;
    ASSERT_TRUE(parseCoilText(QStringLiteral("1F"), &coil));
    EXPECT_TRUE(SendWriteCoil(coil, coilValue(true)));
    linkState().TipProtocolConect = 1;
    linkState().TcpLinkUp = 1;
    linkState().Pause_CommTCP = 3;
    EXPECT_TRUE(SendWriteCoil(7, coilValue(false)));
    ASSERT_TRUE(waitFrames(drive, 2));
    EXPECT_EQ(drive.frames()[0], bytesOf({1, 0x05, 0x00, 0x1F, 0xFF, 0x00}));
    EXPECT_EQ(drive.frames()[1], bytesOf({1, 0x05, 0x00, 0x07, 0x00, 0x00}));
    EXPECT_EQ(drive.rows()[0], std::make_pair(true, 5000u));
    EXPECT_EQ(drive.rows()[1], std::make_pair(false, 3000u));
    // Nobody waits: the pool frees both slots itself.
    EXPECT_TRUE(waitUntil([] {
        std::lock_guard lk(requestPool().PoolLock);
        for (const TPool& s : requestPool().slots)
            if (s.Busy) return false;
        return true;
    }));
}

TEST_F(CoilTest, BridgeRegisterGoesToUnit254OnTheSerialRow) {
    FakeDrive drive;
    linkState().TipProtocolConect = 2;
    linkState().RtuTcpLinkUp = 1;
    SendWriteRegister(0, 1);
    linkState().TipProtocolConect = 1;
    linkState().RtuTcpLinkUp = 0;
    linkState().TcpLinkUp = 1;
    SendWriteRegister(0, 0);
    ASSERT_TRUE(waitFrames(drive, 2));
    EXPECT_EQ(drive.frames()[0], bytesOf({0xFE, 0x06, 0x00, 0x00, 0x00, 0x01}));
    EXPECT_EQ(drive.frames()[1], bytesOf({0xFE, 0x06, 0x00, 0x00, 0x00, 0x00}));
    // The serial row on every link: CRC unless a Modbus TCP link is up, 5000 ms.
    EXPECT_EQ(drive.rows()[0], std::make_pair(true, 5000u));
    EXPECT_EQ(drive.rows()[1], std::make_pair(false, 5000u));
}

TEST(CoilText, HexadecimalNumbersOfAtMostFourDigits) {
    struct Case {
        const char* text;
        bool ok;
        int coil;
    } cases[] = {{"0", true, 0}, {"1F", true, 0x1F}, {"ffff", true, 0xFFFF}, {"", false, 0},
                 {"12345", false, 0}, {"1,5", false, 0}, {"G", false, 0}};
    for (const Case& c : cases) {
        std::uint16_t coil = 0xABCD;
        EXPECT_EQ(parseCoilText(QString::fromLatin1(c.text), &coil), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(coil, c.coil) << c.text;
    }
}

TEST_F(CoilTest, NumBitsKeepsEveryKeyAndTheOldValueOfABadText) {
    const QString ini = projectIniPath();
    CoilTexts texts = readNumBits(ini);
    EXPECT_EQ(texts[0], QStringLiteral("0"));
    EXPECT_EQ(texts[7], QStringLiteral("7"));
    EXPECT_FALSE(writeNumBits(ini, texts, texts));  // no project INI: nothing written

    ASSERT_TRUE(writeFileAtomic(ini, QByteArray("[NumBits]\r\nEdit3=42\r\n[Other]\r\nA=1\r\n")));
    const CoilTexts opened = readNumBits(ini);
    EXPECT_EQ(opened[2], QStringLiteral("42"));
    texts = {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("1F"), QStringLiteral("13"),
             QStringLiteral(""),   QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17")};
    ASSERT_TRUE(writeNumBits(ini, opened, texts));
    const CoilTexts back = readNumBits(ini);
    // A number typed in hexadecimal is saved as typed; an empty edit keeps the old text.
    const CoilTexts want = {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("1F"), QStringLiteral("13"),
                            QStringLiteral("4"),  QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17")};
    EXPECT_EQ(back, want);
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("NumBits"), QStringLiteral("Edit3"), QString()), QStringLiteral("1F"));
    // A key that holds no coil number opens with its default.
    ASSERT_TRUE(writeFileAtomic(ini, QByteArray("[Other]\r\nA=1\r\n[NumBits]\r\nEdit1=1A\r\nEdit2=XYZ\r\nEdit3=12345\r\n")));
    QStringList damaged;
    const CoilTexts read = readNumBits(ini, &damaged);
    EXPECT_EQ(damaged, QStringList({QStringLiteral("Edit2 = \"XYZ\""), QStringLiteral("Edit3 = \"12345\"")}));
    EXPECT_EQ(read[0], QStringLiteral("1A"));
    EXPECT_EQ(read[1], QStringLiteral("1"));
    EXPECT_EQ(read[2], QStringLiteral("2"));
    EXPECT_EQ(IniFile(ini).readString(QStringLiteral("Other"), QStringLiteral("A"), QString()), QStringLiteral("1"));

    // The window closed as it opened writes nothing (no default of the
    // edits the file lacks, no default over a text that is no number); one
    // edit changed writes that line alone, every other line as it stood.
    const QByteArray file = "[NumBits]\n; bits note\nMyKey=5\nEdit2=XYZ\nEdit3=12\n[Other]\nA=1\n";
    ASSERT_TRUE(writeFileAtomic(ini, file));
    const CoilTexts shown = readNumBits(ini);
    ASSERT_TRUE(writeNumBits(ini, shown, shown));
    EXPECT_EQ(test::readAll(ini), file);
    // Another program changes the section while the window is open: what the
    // user did not touch stays as that program left it, defaults included.
    const QByteArray other = "[NumBits]\n; bits note\nMyKey=5\nEdit2=5\nEdit3=12\nEdit4=44\n[Other]\nA=1\n";
    ASSERT_TRUE(writeFileAtomic(ini, other));
    ASSERT_TRUE(writeNumBits(ini, shown, shown));
    EXPECT_EQ(test::readAll(ini), other);
    CoilTexts typed = shown;
    typed[2] = QStringLiteral("2A");
    ASSERT_TRUE(writeNumBits(ini, shown, typed));
    EXPECT_EQ(test::readAll(ini), QByteArray("[NumBits]\n; bits note\nMyKey=5\nEdit2=5\nEdit3=2A\nEdit4=44\n[Other]\nA=1\n"));
}

// The test window waits for the drive's answer: an echo is confirmed, an
// exception answer is an error in words (and counted), silence is said.
TEST_F(CoilTest, CoilWriteOutcomeIsTold) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes&)> answer;
        bool confirmed, refused;
        const char16_t* text;
    } cases[] = {
        {"echo", nullptr, true, false, u"Запись подтверждена приводом"},
        {"exception", [](const Bytes& f) { return Bytes{f[0], 0x85, 0x04}; }, false, true,
         u"Отказ привода: исключение 4"},
        {"silence", [](const Bytes&) { return Bytes{}; }, false, false, u"Ошибка: привод не ответил"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive drive;
        drive.answerOverride = c.answer;
        const unsigned errors = mainState().ExchCounters[2];
        std::optional<CoilWriteResult> got;
        ASSERT_TRUE(SendWriteCoil(0x1A, coilValue(true), [&got](const CoilWriteResult& r) { got = r; }));
        ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->confirmed, c.confirmed);
        EXPECT_EQ(got->refused, c.refused);
        EXPECT_EQ(got->text, QString::fromUtf16(c.text));
        EXPECT_EQ(mainState().ExchCounters[2], errors + (c.refused ? 1u : 0u));  // "Ошибок="
        EXPECT_EQ(drive.frames().back(), bytesOf({1, 0x05, 0x00, 0x1A, 0xFF, 0x00}));
    }
}

// No drive on the link, debugging on: the simulation takes the coil write,
// and the window says so rather than "confirmed by the drive"; a drive file
// is not read from the simulation at all.
TEST_F(CoilTest, TheSimulationsAnswersAreNeverTheDrives) {
    linkState().LinkUp = 0;
    linkState().DebugEnabled = true;
    setLocalExchangeEntry([](std::uint8_t* buf, std::uint8_t len, std::uint8_t) { return int(len); });  // echo
    std::optional<CoilWriteResult> got;
    ASSERT_TRUE(SendWriteCoil(0x20, coilValue(true), [&got](const CoilWriteResult& r) { got = r; }));
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->confirmed);
    EXPECT_TRUE(got->simulated);
    EXPECT_EQ(got->text, QStringLiteral(u"Записано в симуляцию микропрограммы: привод не на связи"));

    // The simulation refuses a coil it has not: its refusal, not a drive's.
    setLocalExchangeEntry([](std::uint8_t* buf, std::uint8_t, std::uint8_t) {
        buf[1] |= 0x80;
        buf[2] = 0x02;
        appendModbusCRC(buf, 3);
        return 5;
    });
    got.reset();
    ASSERT_TRUE(SendWriteCoil(0x00, coilValue(true), [&got](const CoilWriteResult& r) { got = r; }));
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->confirmed);
    EXPECT_TRUE(got->simulated);
    EXPECT_EQ(got->text, QStringLiteral(u"Отказ симуляции микропрограммы: исключение 2 (привод не на связи)"));

    const QString path = dir.filePath(QStringLiteral("F7.bin"));
    TTread_ReadFile read(7, path, 10);
    read.Start();
    read.WaitFor();
    EXPECT_EQ(read.Status, -1);
    EXPECT_EQ(read.Failure, QStringLiteral(u"Нет связи с приводом"));
    EXPECT_FALSE(QFileInfo::exists(path));
    setLocalExchangeEntry(nullptr);
}

TEST_F(CoilTest, EthernetCheckRefusesATcpTypeWithoutConnection) {
    EXPECT_TRUE(CheckEthernet());
    linkState().TipProtocolConect = 1;
    EXPECT_FALSE(CheckEthernet());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Нет соединения по Ethernet!!")});
    linkState().TcpLinkUp = 1;
    EXPECT_TRUE(CheckEthernet());
}

}  // namespace
}  // namespace movra::test
