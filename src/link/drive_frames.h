#pragma once
// The requests of the drive operations: bytes as the operation builds them
// (unit address, function code, fields high byte first; no header, no CRC),
// the expected answer length as an RTU frame with CRC and the validation flags
// handed to QueueRequest. Also the split of files and memory into blocks.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace movra {

struct DriveRequest {
    std::array<std::uint8_t, 256> data{};
    std::uint32_t txLen = 0;
    std::uint32_t rxExpected = 0;
    bool exactLen = true;
    bool acceptErr = false;

    const std::uint8_t* bytes() const { return data.data(); }
    QByteArray toByteArray() const {
        return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(txLen));
    }
};

// Drive function codes.
namespace fn {
constexpr std::uint8_t ReadRegisters = 0x03;
constexpr std::uint8_t WriteCoil = 0x05;
constexpr std::uint8_t WriteRegister = 0x06;
constexpr std::uint8_t WriteRegisters = 0x10;
constexpr std::uint8_t DeviceIdent = 0x2B;
constexpr std::uint8_t ReadMemory = 0x66;
constexpr std::uint8_t ReadPowersUnits = 0x67;
constexpr std::uint8_t ReadFile = 0x68;
constexpr std::uint8_t WriteFile = 0x69;
constexpr std::uint8_t LogControl = 0x72;
}  // namespace fn

constexpr int kFileBlockWords = 66;
constexpr int kMemoryChunkWords = 60;
constexpr std::uint32_t kMaxDumpBytes = 16390;
constexpr std::uint8_t kBridgeUnit = 254;  // SendWriteRegister's unit address

// 0x03: n registers from reg; answer 2n + 5, register i at bytes 3 + 2i, 4 + 2i.
DriveRequest readRegistersRequest(std::uint8_t addr, std::uint16_t reg, std::uint8_t n);
// 0x05: answer 8.
DriveRequest writeCoilRequest(std::uint8_t addr, std::uint16_t coil, std::uint16_t value);
// 0x06: answer 8.
DriveRequest writeRegisterRequest(std::uint8_t addr, std::uint16_t reg, std::uint16_t value);
// 0x10 for a 32-bit value: the low word into reg, the high word into reg + 1; answer 8.
DriveRequest writeTwoRegistersRequest(std::uint8_t addr, std::uint16_t reg, std::uint32_t value);
// 0x66: n (<= 60) words of dump kind `kind` from a word offset; answer 2n + 6, word i at 4 + 2i.
DriveRequest readMemoryRequest(std::uint8_t addr, std::uint8_t n, std::uint8_t kind, std::uint16_t wordOffset);
// 0x67: powers and units of n parameters from a parameter index; answer 2n + 5.
DriveRequest readPowersUnitsRequest(std::uint8_t addr, std::uint16_t index, std::uint8_t n);
// 0x68: n (<= 66) words of a file from a word offset; answer 2n + 10, data from byte 8.
DriveRequest readFileRequest(std::uint8_t addr, std::uint8_t file, std::uint32_t wordOffset, std::uint8_t n);
// 0x69: `words` (<= 66) words (2 * words bytes of `data`) into a file; answer 5.
DriveRequest writeFileRequest(std::uint8_t addr, std::uint8_t file, std::uint32_t wordOffset,
                              const std::uint8_t* data, std::uint8_t words);
// 0x72: LOG command (1 reset, 2 state, 3 ...); answer 10.
DriveRequest logControlRequest(std::uint8_t addr, std::uint8_t log, std::uint8_t command);
// 0x2B/0x0E: read the basic device identification (three objects from object 0).
DriveRequest deviceIdentRequest(std::uint8_t addr);

// Register of a parameter: linear (0x4000 + index in the parameter table) or by group.
std::uint16_t linearRegister(int index);
std::uint16_t groupRegister(std::uint8_t group, std::uint8_t number);

// How a requester queues on the link in use: CRC or not, and the time-out.
struct LinkRow {
    bool addCRC = true;
    std::uint32_t timeoutMs = 5000;
};
// The row table; `serialEverywhere` for the requesters that use the serial row on every link.
LinkRow linkRow(bool serialEverywhere = false);
// Registers per 0x03 / 0x67 batch: 123 on a serial link, 100 on the TCP link types.
int maxRegistersPerRead();

// The setpoint writer's text of an exception code.
QString writeExceptionText(int code);

// Whether an answer (an RTU frame from the unit address on, with or without its
// CRC) repeats the fields of its request that the drive echoes: the byte
// count of 2n of 0x03 and 0x67, the address and value or count of 0x05, 0x06
// and 0x10, the word count and dump kind of 0x66, the file number and word
// offset of 0x68, the MEI type and code of 0x2B. An exception answer echoes
// only its function, and 0x69 and 0x72 echo nothing known: true for them.
// False when an echoed field differs or is missing: the answer is another
// request's, come late or repeated.
bool answerEchoesRequest(const std::uint8_t* tx, std::uint32_t txLen, const std::uint8_t* rx, std::uint32_t rxLen);

// The same comparison, telling an answer that ends before the fields it
// echoes (a frame cut short: this request's, and a bad answer) from one whose
// fields differ (another request's). `crcLen`: the CRC bytes that end `rx`
// (2 for an RTU frame, 0 for a Modbus TCP answer), never compared.
enum class AnswerEcho { Same, CutShort, Other };
AnswerEcho compareAnswerEcho(const std::uint8_t* tx, std::uint32_t txLen, const std::uint8_t* rx, std::uint32_t rxLen,
                             std::uint32_t crcLen);

// Block split of a file of `sourceBytes` bytes for 0x69 (66 words a block). An odd
// last byte is sent in a last word padded with 0.
struct FileBlock {
    std::uint32_t wordOffset = 0;
    std::uint32_t words = 0;
    std::uint32_t byteOffset = 0;  // where the block starts in the source
    std::uint32_t sourceBytes = 0; // source bytes in the block (2 * words, or one less for the pad)
};
std::vector<FileBlock> fileWriteBlocks(std::size_t sourceBytes);
// Block split of a read of `words` words with 0x68.
std::vector<FileBlock> fileReadBlocks(std::uint32_t words);
// The 2 * block.words bytes a 0x69 block carries (pad byte 0).
QByteArray blockBytes(const QByteArray& source, const FileBlock& block);

// Memory read plan (0x66): requests of 60 words; empty above 16390 bytes.
struct MemoryChunk {
    std::uint16_t wordOffset = 0;
    std::uint8_t words = 0;
    std::uint32_t byteOffset = 0;
};
std::vector<MemoryChunk> memoryReadChunks(std::uint32_t lengthBytes);
// Stores the words of a 0x66 answer low byte first at the chunk's place in `target`.
void storeMemoryAnswer(std::uint8_t* target, std::size_t targetLen, const MemoryChunk& chunk,
                       const std::uint8_t* answer, std::uint32_t answerLen);
// A 0x66 request names its first word in 16 bits: words from 0x10000 on are
// out of the link's reach.
constexpr std::uint32_t kMemoryReachWords = 0x10000;
// Bytes [byteOffset, byteOffset + bytes) of a memory area.
struct MemoryRange {
    std::uint32_t byteOffset = 0;
    std::uint32_t bytes = 0;
};
// Whether a 0x66 request can start at the range's first word.
bool memoryRangeReachable(const MemoryRange& r);
// Requests of at most 60 words that cover the given ranges, each range whole
// in one request (ranges near each other share one); unreachable ranges and
// empty ones are left out.
std::vector<MemoryChunk> memoryChunksCovering(std::vector<MemoryRange> ranges);

// Appends the 2 * words data bytes of a 0x68 answer as the file reader saves
// them: files 4, 5 and 6 in the order received, any other file each word low byte first.
void appendFileWords(QByteArray& target, int file, const std::uint8_t* data, std::uint32_t words);

// The four bytes written to file 18: the functional word high byte first, then
// ModbusCRC16 of its two bytes taken low byte first, in sending order.
std::array<std::uint8_t, 4> functionalWordPayload(std::uint16_t word);

// Drive file numbers.
namespace drivefile {
constexpr std::uint8_t ConsoleImage = 1;
constexpr std::uint8_t UserFile = 8;
constexpr std::uint8_t CalendarA = 12;
constexpr std::uint8_t CalendarB = 13;
constexpr std::uint8_t BaseTable = 14;
constexpr std::uint8_t Functional = 18;
}  // namespace drivefile

}  // namespace movra
