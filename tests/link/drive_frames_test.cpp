/*
 * Tests the drive request builders byte for byte, then how answers are matched to their requests,
 * and how a short answer is told from another request's answer. They then cover register address
 * helpers, the link row and batch size chosen from the link state, exception texts, and how files
 * and memory are split into blocks of words. Last come block writes and read-backs through a fake
 * drive set as the local exchange entry, including a corrupted read-back, a refusal, a user stop
 * and an empty file. Each test stands alone; the LinkTest ones use the fixture's link state, UI
 * sink and request pool.
 */
#include "link_fixture.h"

#include <array>
#include <cstring>
#include <map>

#include "link/block_transfer.h"
#include "link/drive_frames.h"

namespace movra::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the first txLen bytes are the frame sent, so the comparison ignores whatever else the
// request buffer holds.
Bytes frame(const DriveRequest& r) { return Bytes(r.data.begin(), r.data.begin() + r.txLen); }

struct FrameCase {
    const char* name;
    DriveRequest req;
    Bytes bytes;
    std::uint32_t rxExpected;
};

// rxExpected is the full answer length with CRC. For 123 registers it is 3 header bytes, plus 246
// data bytes, plus 2 CRC bytes, which is 251; 100 registers give 205. A read of 15 file words
// gives an 8-byte header, plus 30, plus 2, which is 40; 66 words give 142. The file write
// acknowledgement gives 3 + 2 = 5, and the plain writes echo 6 bytes plus CRC, which is 8.
TEST(DriveFrames, EveryRequestKindByteExact) {
    const std::uint8_t block[4] = {0xA1, 0xA2, 0xB1, 0xB2};
    // The two-register write sends the low word first (56 78 12 34), while the file read offset
    // goes out as four bytes high first. The count 66 is 0x42.
    const std::vector<FrameCase> cases = {
        {"read 123 registers", readRegistersRequest(1, 0x4005, 123), {0x01, 0x03, 0x40, 0x05, 0x00, 0x7B}, 251},
        {"read 100 registers", readRegistersRequest(2, 0x0183, 100), {0x02, 0x03, 0x01, 0x83, 0x00, 0x64}, 205},
        {"write coil", writeCoilRequest(1, 0x0013, 0xFF00), {0x01, 0x05, 0x00, 0x13, 0xFF, 0x00}, 8},
        {"write register", writeRegisterRequest(254, 0x0000, 0x0001), {0xFE, 0x06, 0x00, 0x00, 0x00, 0x01}, 8},
        {"write two registers", writeTwoRegistersRequest(1, 0x4010, 0x12345678),
         {0x01, 0x10, 0x40, 0x10, 0x00, 0x02, 0x04, 0x56, 0x78, 0x12, 0x34}, 8},
        {"read memory", readMemoryRequest(1, 60, 3, 0x0078), {0x01, 0x66, 0x3C, 0x03, 0x00, 0x78}, 126},
        {"read powers and units", readPowersUnitsRequest(1, 0x0123, 10), {0x01, 0x67, 0x41, 0x23, 0x00, 0x0A}, 25},
        {"read file", readFileRequest(1, 14, 1, 15), {0x01, 0x68, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x0F}, 40},
        {"read file far offset", readFileRequest(1, 8, 0x01020304, 66),
         {0x01, 0x68, 0x08, 0x01, 0x02, 0x03, 0x04, 0x42}, 142},
        {"write file", writeFileRequest(1, 18, 66, block, 2),
         {0x01, 0x69, 0x12, 0x00, 0x00, 0x00, 0x42, 0x02, 0xA1, 0xA2, 0xB1, 0xB2}, 5},
        {"LOG control", logControlRequest(1, 2, 3), {0x01, 0x72, 0x02, 0x03}, 10},
        {"identification", deviceIdentRequest(0), {0x00, 0x2B, 0x0E, 0x01, 0x00}, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(c.req), c.bytes);
        EXPECT_EQ(c.req.rxExpected, c.rxExpected);
    }
    // A register read expects an answer of exactly its length and does not take an exception
    // answer in place of one.
    EXPECT_TRUE(readRegistersRequest(1, 0, 1).exactLen);
    EXPECT_FALSE(readRegistersRequest(1, 0, 1).acceptErr);
}

// The fields an answer echoes, each answer written out by hand (without its
// CRC; the check reads the same bytes with one). A late answer to another
// request differs in one of them and is refused.
TEST(DriveFrames, AnswersEchoTheirRequests) {
    struct Case {
        const char* name;
        Bytes tx, rx;
        bool echoes;
    };
    // Two registers, so a true answer echoes byte count 4; a count of 2 belongs to a one-register
    // read.
    const Bytes read = {1, 0x03, 0x40, 0x05, 0x00, 0x02};
    // File 7 at offset 0x84 for 0x42 words; the answer echoes file and offset, and its count byte
    // 0x84 is 2 × 0x42.
    const Bytes file = {1, 0x68, 0x07, 0x00, 0x00, 0x00, 0x84, 0x42};
    const Bytes write = {1, 0x06, 0x40, 0x03, 0x03, 0x09};
    const Bytes pair = {1, 0x10, 0x40, 0x04, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x02};
    // Request for 0x3C words of kind 0x20; the answer must echo both, and its remaining bytes are
    // data.
    const Bytes memory = {1, 0x66, 0x3C, 0x20, 0x00, 0x3C};
    const std::vector<Case> cases = {
        {"read: byte count 2n", read, {1, 0x03, 0x04, 0, 1, 0, 2}, true},
        {"read of another count", read, {1, 0x03, 0x02, 0, 1}, false},
        {"powers: byte count 2n", {1, 0x67, 0x40, 0x00, 0x00, 0x03}, {1, 0x67, 0x06, 1, 0, 1, 0, 1, 0}, true},
        {"coil", {1, 0x05, 0x00, 0x13, 0xFF, 0x00}, {1, 0x05, 0x00, 0x13, 0xFF, 0x00}, true},
        {"coil, other value", {1, 0x05, 0x00, 0x13, 0xFF, 0x00}, {1, 0x05, 0x00, 0x13, 0x00, 0x00}, false},
        {"write register", write, {1, 0x06, 0x40, 0x03, 0x03, 0x09}, true},
        {"write register, other address", write, {1, 0x06, 0x40, 0x02, 0x03, 0x09}, false},
        {"write register, other value", write, {1, 0x06, 0x40, 0x03, 0x03, 0x08}, false},
        {"write pair", pair, {1, 0x10, 0x40, 0x04, 0x00, 0x02}, true},
        {"write pair, other address", pair, {1, 0x10, 0x40, 0x06, 0x00, 0x02}, false},
        {"write pair, other count", pair, {1, 0x10, 0x40, 0x04, 0x00, 0x01}, false},
        {"memory: count and kind", memory, {1, 0x66, 0x3C, 0x20, 0xAA, 0xBB}, true},
        {"memory of another kind", memory, {1, 0x66, 0x3C, 0x21, 0xAA, 0xBB}, false},
        {"file block: file and offset", file, {1, 0x68, 0x07, 0x00, 0x00, 0x00, 0x84, 0x84, 0xAA, 0xBB}, true},
        {"file block of the offset before", file, {1, 0x68, 0x07, 0x00, 0x00, 0x00, 0x42, 0x84, 0xAA, 0xBB}, false},
        {"file block of another file", file, {1, 0x68, 0x08, 0x00, 0x00, 0x00, 0x84, 0x84, 0xAA, 0xBB}, false},
        {"file block, offset's high byte", file, {1, 0x68, 0x07, 0x01, 0x00, 0x00, 0x84, 0x84, 0xAA, 0xBB}, false},
        {"identification", {0, 0x2B, 0x0E, 0x01, 0x00}, {1, 0x2B, 0x0E, 0x01, 0x01, 0x00}, true},
        {"identification, other code", {0, 0x2B, 0x0E, 0x01, 0x00}, {1, 0x2B, 0x0E, 0x04, 0x01, 0x00}, false},
        {"exception answers echo nothing more", write, {1, 0x86, 0x02}, true},
        {"file write acknowledgement", {1, 0x69, 0x07, 0, 0, 0, 0, 1, 0xAA, 0xBB}, {1, 0x69, 0x01}, true},
        {"LOG control", {1, 0x72, 0x02, 0x02}, {1, 0x72, 0, 5, 0, 40, 0, 1}, true},
        {"write answer cut short", write, {1, 0x06, 0x40, 0x03}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes are passed separately from the pointers, so a cut-short answer (the last case) is
        // judged by its length, not by its buffer.
        EXPECT_EQ(answerEchoesRequest(c.tx.data(), std::uint32_t(c.tx.size()), c.rx.data(), std::uint32_t(c.rx.size())),
                  c.echoes);
    }
}

// An answer that ends before the fields it echoes, agreeing as far as it
// goes, is its request's answer cut short; one that differs within what it
// holds is another request's. The CRC that ends an RTU frame is no field.
TEST(DriveFrames, AnswerCutShortIsToldFromAnotherRequestsAnswer) {
    struct Case {
        const char* name;
        Bytes tx, rx;
        std::uint32_t crcLen;
        AnswerEcho echo;
    };
    const Bytes write = {1, 0x06, 0x40, 0x03, 0x03, 0x09};
    const Bytes file = {1, 0x68, 0x07, 0x00, 0x00, 0x00, 0x84, 0x42};
    const Bytes read = {1, 0x03, 0x40, 0x05, 0x00, 0x02};
    // With crcLen 2 the last two bytes are dropped before comparing. The RTU case {..., 0x40,
    // 0x03, 0x12, 0x34} keeps four field bytes that agree with the request, so it is CutShort;
    // taken as fields, its 0x12 would have differed from the value byte 0x03.
    const std::vector<Case> cases = {
        {"write echoed whole", write, {1, 0x06, 0x40, 0x03, 0x03, 0x09}, 0, AnswerEcho::Same},
        {"write two bytes short (TCP)", write, {1, 0x06, 0x40, 0x03}, 0, AnswerEcho::CutShort},
        {"write two bytes short (RTU, CRC 0x12 0x34)", write, {1, 0x06, 0x40, 0x03, 0x12, 0x34}, 2, AnswerEcho::CutShort},
        {"write of another register, short", write, {1, 0x06, 0x40, 0x02}, 0, AnswerEcho::Other},
        {"write of another value, whole (RTU)", write, {1, 0x06, 0x40, 0x03, 0x03, 0x08, 0x12, 0x34}, 2, AnswerEcho::Other},
        {"file block short of its offset", file, {1, 0x68, 0x07, 0x00, 0x00}, 0, AnswerEcho::CutShort},
        {"file block of another file, short", file, {1, 0x68, 0x08, 0x00}, 0, AnswerEcho::Other},
        {"read without its byte count", read, {1, 0x03}, 0, AnswerEcho::CutShort},
        {"read of another count", read, {1, 0x03, 0x02, 0, 1}, 0, AnswerEcho::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareAnswerEcho(c.tx.data(), std::uint32_t(c.tx.size()), c.rx.data(), std::uint32_t(c.rx.size()),
                                    c.crcLen),
                  c.echo);
    }
}

// linearRegister adds 0x4000 to its argument; groupRegister(3, 5) is 3 × 128 + 5 = 389.
TEST(DriveFrames, RegisterAddresses) {
    EXPECT_EQ(linearRegister(0), 0x4000);
    EXPECT_EQ(linearRegister(0x123), 0x4123);
    EXPECT_EQ(groupRegister(3, 5), 3 * 128 + 5);
}

// With nothing set, the row is serial: CRC added, 5000 ms, 123 registers per read.
TEST_F(LinkTest, LinkRowsAndBatchSizes) {
    LinkState& ls = linkState();
    EXPECT_TRUE(linkRow().addCRC);
    EXPECT_EQ(linkRow().timeoutMs, 5000u);
    EXPECT_EQ(maxRegistersPerRead(), 123);
    // With Modbus TCP selected and up, the CRC is dropped, the time-out comes from Pause_CommTCP
    // in seconds (3 gives 3000 ms), and reads shrink to 100 registers.
    ls.TipProtocolConect = 1;
    ls.TcpLinkUp = 1;
    ls.Pause_CommTCP = 3;
    EXPECT_FALSE(linkRow().addCRC);
    EXPECT_EQ(linkRow().timeoutMs, 3000u);
    EXPECT_FALSE(linkRow(true).addCRC);  // serial row, but no CRC on a Modbus TCP socket
    EXPECT_EQ(linkRow(true).timeoutMs, 5000u);
    EXPECT_EQ(maxRegistersPerRead(), 100);
    ls.TcpLinkUp = 0;
    // RTU over TCP keeps the CRC.
    ls.TipProtocolConect = 2;
    ls.RtuTcpLinkUp = 1;
    EXPECT_TRUE(linkRow().addCRC);
    // RTU over TCP waits as long as its own page says, not the Modbus TCP page.
    ls.Pause_CommTCPz = 1;
    ls.Pause_CommTCP = 10;
    EXPECT_EQ(linkRow().timeoutMs, 1000u);
    ls.TcpLinkUp = 1;
    ls.RtuTcpLinkUp = 0;
    ls.TipProtocolConect = 1;
    // Back on Modbus TCP, the same Pause_CommTCP of 10 now gives 10000 ms, while Pause_CommTCPz no
    // longer counts.
    EXPECT_EQ(linkRow().timeoutMs, 10000u);
}

// Codes 1 to 6 each map to their own text.
TEST(DriveFrames, ExceptionTexts) {
    EXPECT_EQ(writeExceptionText(1), QStringLiteral("Недопустимая код функции"));
    EXPECT_EQ(writeExceptionText(2), QStringLiteral("Неверный адрес"));
    EXPECT_EQ(writeExceptionText(3), QStringLiteral("Неверные данные"));
    EXPECT_EQ(writeExceptionText(4), QStringLiteral("Отказ записи"));
    EXPECT_EQ(writeExceptionText(5), QStringLiteral("Код ошибки не расшифрован"));
    EXPECT_EQ(writeExceptionText(6), QStringLiteral("Устройство занято завершением предыдущей операции"));
}

// A block holds at most 66 words, which is 132 bytes. 133 bytes need a second block at word 66
// with one word, its second byte 0. That block's frame carries offset 0x42 = 66 and count 1.
TEST(DriveFrames, FileBlockSplits) {
    auto b132 = fileWriteBlocks(132);
    ASSERT_EQ(b132.size(), 1u);
    EXPECT_EQ(b132[0].words, 66u);

    // 133 bytes: the odd last byte goes out in a padded word, not dropped.
    auto b133 = fileWriteBlocks(133);
    ASSERT_EQ(b133.size(), 2u);
    EXPECT_EQ(b133[1].wordOffset, 66u);
    EXPECT_EQ(b133[1].words, 1u);
    QByteArray src(133, '\x11');
    src[132] = '\x7E';
    EXPECT_EQ(blockBytes(src, b133[1]), QByteArray("\x7E\x00", 2));
    const QByteArray last = blockBytes(src, b133[1]);
    const DriveRequest w = writeFileRequest(1, 8, b133[1].wordOffset,
                                            reinterpret_cast<const std::uint8_t*>(last.constData()), 1);
    EXPECT_EQ(frame(w), Bytes({0x01, 0x69, 0x08, 0x00, 0x00, 0x00, 0x42, 0x01, 0x7E, 0x00}));

    auto b264 = fileWriteBlocks(264);
    ASSERT_EQ(b264.size(), 2u);
    EXPECT_EQ(b264[0].wordOffset, 0u);
    EXPECT_EQ(b264[1].wordOffset, 66u);
    EXPECT_EQ(b264[1].byteOffset, 132u);

    // fileReadBlocks counts in words: 70 words become 66 + 4.
    auto r = fileReadBlocks(70);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].words, 66u);
    EXPECT_EQ(r[1].words, 4u);
    EXPECT_EQ(r[1].wordOffset, 66u);
    EXPECT_TRUE(fileWriteBlocks(0).empty());
}

// The argument is in bytes. 250 bytes are 125 words, which become 60 + 60 + 5, the last starting
// at byte 2 × 120 = 240. 16390 bytes are 8195 words, which give 136 full chunks and one of 35, so
// 137. One byte more gives no chunks at all.
TEST(DriveFrames, MemoryChunks) {
    auto c = memoryReadChunks(250);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].words, 60);
    EXPECT_EQ(c[1].wordOffset, 60);
    EXPECT_EQ(c[2].wordOffset, 120);
    EXPECT_EQ(c[2].words, 5);
    EXPECT_EQ(c[2].byteOffset, 240u);
    EXPECT_EQ(memoryReadChunks(16390).size(), 137u);
    EXPECT_TRUE(memoryReadChunks(16391).empty());

    // Words of the answer are stored low byte first.
    std::uint8_t target[4] = {};
    // The answer header is four bytes (address, function, 2, 0), then the data 12 34 56 78
    // followed by the CRC.
    const Bytes answer = withCrc({1, 0x66, 2, 0, 0x12, 0x34, 0x56, 0x78});
    MemoryChunk one{0, 2, 0};
    storeMemoryAnswer(target, sizeof target, one, answer.data(), static_cast<std::uint32_t>(answer.size()));
    EXPECT_EQ(Bytes(target, target + 4), Bytes({0x34, 0x12, 0x78, 0x56}));
}

// The watch's requests cover its variables where they lie: near ones share a
// request of at most 60 words, far ones get their own, and a variable whose
// first word a 16-bit word offset cannot name is left out.
TEST(DriveFrames, MemoryChunksCoveringPlaces) {
    struct Case {
        const char* what;
        std::vector<MemoryRange> ranges;
        std::vector<std::array<std::uint32_t, 3>> chunks;  // word offset, words, byte offset
    };
    // Ranges are byte offset and byte length, and chunks come out in address order. In the first
    // case, bytes 0–9 take words 0–4, and byte 200 is word 100. Bytes 0–119 are exactly 60 words,
    // while bytes 0–121 are 61 and split. Bytes 3–4 lie in words 1–2. Byte 2 × 0xFFFF is word
    // 0xFFFF, so it is still nameable even though its range runs into word 0x10000. Byte 0x20000
    // and byte 131074 fall in words 0x10000 and above, and the empty range gives nothing. Byte
    // 70000 is word 35000.
    const Case cases[] = {
        {"near ones share, a far one alone", {{200, 4}, {0, 4}, {8, 2}}, {{0, 5, 0}, {100, 2, 200}}},
        {"60 words exactly", {{0, 4}, {116, 4}}, {{0, 60, 0}}},
        {"61 words: two requests", {{0, 4}, {118, 4}}, {{0, 2, 0}, {59, 2, 118}}},
        {"an odd start takes its whole words", {{3, 2}}, {{1, 2, 2}}},
        {"the last word a request can name", {{2 * 0xFFFF, 4}}, {{0xFFFF, 2, 2 * 0xFFFF}}},
        {"past the reach, and empty: nothing", {{0x20000, 4}, {131074, 2}, {10, 0}}, {}},
        {"a far one above 64 KB", {{70000, 4}, {4, 2}}, {{2, 1, 4}, {35000, 2, 70000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MemoryChunk> got = memoryChunksCovering(c.ranges);
        ASSERT_EQ(got.size(), c.chunks.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].wordOffset, c.chunks[i][0]) << i;
            EXPECT_EQ(got[i].words, c.chunks[i][1]) << i;
            EXPECT_EQ(got[i].byteOffset, c.chunks[i][2]) << i;
        }
    }
    EXPECT_TRUE(memoryRangeReachable({2 * 0xFFFF, 4}));
    EXPECT_FALSE(memoryRangeReachable({2 * 0x10000, 2}));
}

// With 4 the bytes come out in their given order, and with 2 each pair is swapped; the third
// argument counts two-byte words.
TEST(DriveFrames, FileWordsByteOrder) {
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    QByteArray f4;
    appendFileWords(f4, 4, data, 3);
    EXPECT_EQ(f4, QByteArray("\x01\x02\x03\x04\x05\x06", 6));
    QByteArray f2;
    appendFileWords(f2, 2, data, 3);
    EXPECT_EQ(f2, QByteArray("\x02\x01\x04\x03\x06\x05", 6));
}

TEST(DriveFrames, FunctionalWordCarriesItsCrc) {
    // Word 0x0003: CRC over 03 00 (low byte first); the standard CRC of 03 00 is 0x4001, sent 01 40.
    const auto p = functionalWordPayload(0x0003);
    EXPECT_EQ(p[0], 0x00);
    EXPECT_EQ(p[1], 0x03);
    const std::uint8_t lowFirst[2] = {0x03, 0x00};
    const std::uint16_t crc = ModbusCRC16(lowFirst, 2);
    EXPECT_EQ(p[2], crc >> 8);
    EXPECT_EQ(p[3], crc & 0xFF);
    EXPECT_EQ(p[2], 0x01);
    EXPECT_EQ(p[3], 0x40);
}

// A drive's files behind the local exchange: 0x69 stores, 0x68 returns what was stored.
class FakeDriveFiles {
public:
    // The key keeps the file number in the top 8 bits and the word offset below it.
    std::map<std::uint32_t, std::uint16_t> words;  // (file << 24 | offset) -> word
    int writes = 0;
    int corruptReadAt = -1;  // word offset whose read-back is altered
    // Works like the local exchange entry: it reads the request from buf, overwrites buf with the
    // answer and returns the answer's length with CRC.
    int operator()(std::uint8_t* buf, std::uint8_t, std::uint8_t) {
        const std::uint8_t file = buf[2];
        // Bytes 3–6 are the 32-bit offset, high first, and byte 7 is the word count.
        const std::uint32_t off = (std::uint32_t(buf[3]) << 24) | (std::uint32_t(buf[4]) << 16) | (buf[5] << 8) | buf[6];
        const std::uint8_t n = buf[7];
        Bytes a = {buf[0], buf[1]};
        if (buf[1] == 0x69) {
            ++writes;
            // Words are stored from the frame high byte first.
            for (int i = 0; i < n; ++i) words[(file << 24) | (off + i)] = std::uint16_t((buf[8 + 2 * i] << 8) | buf[9 + 2 * i]);
            // The acknowledgement is address, function and count, which with the CRC makes the 5
            // bytes a file write expects.
            a.push_back(n);
        } else if (buf[1] == 0x68) {
            // The read answer echoes file and offset, then gives byte count 2n and the words.
            a.insert(a.end(), {file, buf[3], buf[4], buf[5], buf[6]});
            a.push_back(static_cast<std::uint8_t>(2 * n));
            for (int i = 0; i < n; ++i) {
                std::uint16_t w = words[(file << 24) | (off + i)];
                // Flipping bit 0 of one word is enough to make a read-back differ from what was
                // written.
                if (static_cast<int>(off) + i == corruptReadAt) w ^= 1;
                a.push_back(static_cast<std::uint8_t>(w >> 8));
                a.push_back(static_cast<std::uint8_t>(w));
            }
        }
        a = withCrc(a);
        std::memcpy(buf, a.data(), a.size());
        return static_cast<int>(a.size());
    }
};

// 301 bytes are 151 words, which become blocks of 66 + 66 + 19, hence three writes.
TEST_F(LinkTest, BlockWriteWithReadBack) {
    linkState().DebugEnabled = true;
    auto drive = std::make_shared<FakeDriveFiles>();
    setLocalExchangeEntry([drive](std::uint8_t* b, std::uint8_t l, std::uint8_t a) { return (*drive)(b, l, a); });
    QByteArray src;
    for (int i = 0; i < 301; ++i) src.append(static_cast<char>(i * 7));
    std::atomic<int> status{99};
    BlockTransferOptions opt;
    opt.file = 8;
    opt.progressBar = 2;
    opt.status = &status;
    EXPECT_EQ(writeFileBlocks(src, opt), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(drive->writes, 3);
    // The odd last byte arrived, padded with 0.
    EXPECT_EQ(drive->words[(8u << 24) | 150u], std::uint16_t((static_cast<std::uint8_t>(300 * 7) << 8) | 0));
    int steps = 0;
    for (const auto& m : ui.sink.messages())
        if (m.msg == WM_ProgressStep && m.wParam == 2 && m.lParam == 3) ++steps;
    // Seven progress steps are expected for bar 2 with lParam 3, written as 1 + 3 + 3 against the
    // three blocks.
    EXPECT_EQ(steps, 1 + 3 + 3);

    // Reading it back in the file reader's order (file 8: each word low byte first).
    QByteArray back;
    // 151 words come back as 302 bytes, the pad included; file 8 swaps each pair, so back[0] is
    // src[1].
    ASSERT_TRUE(readFileBlocks(151, back, opt));
    ASSERT_EQ(back.size(), 302);
    EXPECT_EQ(back[0], src[1]);
    EXPECT_EQ(back[1], src[0]);

    // Word 70 lies in the second block (words 66–131), so the comparison after writing fails and
    // the result is -2.
    drive->corruptReadAt = 70;
    EXPECT_EQ(writeFileBlocks(src, opt), -2);
    EXPECT_EQ(status, -2);

    // A refusing plug-in: the write pass stops at its first block.
    setLocalExchangeEntry([](std::uint8_t*, std::uint8_t, std::uint8_t) { return 0; });
    EXPECT_EQ(writeFileBlocks(src, opt), -1);
    EXPECT_EQ(status, -1);
    // After the failed pass no slot from 1 to kPoolSlots is left Busy; the pool lock is held while
    // reading the flags.
    std::lock_guard lock(requestPool().PoolLock);
    for (int s = 1; s <= kPoolSlots; ++s) EXPECT_EQ(requestPool().slots[static_cast<std::size_t>(s)].Busy, 0);
}

// A write stopped by the user after the drive took its first block says the
// drive's file is now mixed, as a refusal there does; an empty file sends
// nothing and is never told as written.
TEST_F(LinkTest, BlockWriteStoppedOrEmptyIsNeverToldAsWrittenOrUntouched) {
    linkState().DebugEnabled = true;
    auto drive = std::make_shared<FakeDriveFiles>();
    std::atomic<bool> stop{false};
    // The stop is raised from inside the exchange once the drive has stored the first block, so
    // the write loop sees it before the second block.
    setLocalExchangeEntry([drive, &stop](std::uint8_t* b, std::uint8_t l, std::uint8_t a) {
        const int n = (*drive)(b, l, a);
        if (drive->writes == 1) stop = true;  // "Отмена" while the first block is answered
        return n;
    });
    QByteArray src(301, '\x5A');
    std::atomic<int> status{99};
    QString failure;
    BlockTransferOptions opt;
    opt.file = 8;
    opt.status = &status;
    opt.failure = &failure;
    opt.stop = &stop;
    EXPECT_EQ(writeFileBlocks(src, opt), -1);
    // Only one of the three blocks reached the drive, and the failure text reports 1 of 3
    // confirmed and a mixed file.
    EXPECT_EQ(drive->writes, 1);
    EXPECT_TRUE(failure.startsWith(QStringLiteral(u"Запись прервана пользователем\n"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral(u"Подтверждено блоков: 1 из 3"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral(u"смешанный"))) << failure.toStdString();

    stop = false;
    failure.clear();
    drive->writes = 0;
    // An empty source returns -1 and sets status to -1 without any exchange, and the failure text
    // says nothing was sent.
    EXPECT_EQ(writeFileBlocks(QByteArray(), opt), -1);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(drive->writes, 0);
    EXPECT_EQ(failure, QStringLiteral(u"Файл пуст: в привод ничего не отправлено."));
}

}  // namespace
}  // namespace movra::test
