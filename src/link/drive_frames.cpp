/*
 * Builds the request frames sent to the drive, each as bytes with their count and the number of
 * answer bytes expected; the frames built here hold no CRC bytes. File writes and reads are cut
 * into blocks of at most kFileBlockWords words and memory reads into chunks of kMemoryChunkWords.
 * Scattered memory ranges are merged into as few chunks as fit. Other helpers turn answers back
 * into bytes in the right order per file or per chunk, pick the link row and its wait, and check
 * that an answer echoes its request.
 */
#include "link/drive_frames.h"

#include "link/link_state.h"
#include "platform/modbus_crc.h"

#include <algorithm>
#include <cstring>

namespace movra {
namespace {

// High and low byte of the low 16 bits: hi(0x1234) is 0x12, lo(0x1234) is 0x34.
std::uint8_t hi(std::uint32_t v) { return static_cast<std::uint8_t>((v >> 8) & 0xFF); }
std::uint8_t lo(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// Copies the bytes into the fixed-size data array and records their count as txLen; callers keep
// each list within that array.
DriveRequest make(std::initializer_list<std::uint8_t> bytes, std::uint32_t rxExpected) {
    DriveRequest r;
    std::copy(bytes.begin(), bytes.end(), r.data.begin());
    r.txLen = static_cast<std::uint32_t>(bytes.size());
    r.rxExpected = rxExpected;
    return r;
}

}  // namespace

DriveRequest readRegistersRequest(std::uint8_t addr, std::uint16_t reg, std::uint8_t n) {
    // The answer is address, function, byte count, 2n data bytes and a 2-byte CRC: n = 10 expects
    // 25 bytes.
    return make({addr, fn::ReadRegisters, hi(reg), lo(reg), 0x00, n}, 2u * n + 5);
}

DriveRequest writeCoilRequest(std::uint8_t addr, std::uint16_t coil, std::uint16_t value) {
    // The answer echoes the six request bytes and adds a 2-byte CRC, hence 8.
    return make({addr, fn::WriteCoil, hi(coil), lo(coil), hi(value), lo(value)}, 8);
}

DriveRequest writeRegisterRequest(std::uint8_t addr, std::uint16_t reg, std::uint16_t value) {
    return make({addr, fn::WriteRegister, hi(reg), lo(reg), hi(value), lo(value)}, 8);
}

DriveRequest writeTwoRegistersRequest(std::uint8_t addr, std::uint16_t reg, std::uint32_t value) {
    // The 32-bit value goes low word first, each word high byte first: 0x12345678 is sent as 56 78
    // 12 34 after the register count 2 and byte count 4.
    const std::uint16_t low = static_cast<std::uint16_t>(value & 0xFFFF);
    const std::uint16_t high = static_cast<std::uint16_t>(value >> 16);
    return make({addr, fn::WriteRegisters, hi(reg), lo(reg), 0x00, 0x02, 0x04, hi(low), lo(low), hi(high), lo(high)}, 8);
}

DriveRequest readMemoryRequest(std::uint8_t addr, std::uint8_t n, std::uint8_t kind, std::uint16_t wordOffset) {
    return make({addr, fn::ReadMemory, n, kind, hi(wordOffset), lo(wordOffset)}, 2u * n + 6);
}

DriveRequest readPowersUnitsRequest(std::uint8_t addr, std::uint16_t index, std::uint8_t n) {
    // 0x40 is ORed into the high byte of the index: index 0x0123 goes out as 41 23.
    return make({addr, fn::ReadPowersUnits, static_cast<std::uint8_t>(0x40 | ((index >> 8) & 0xFF)), lo(index), 0x00, n},
                2u * n + 5);
}

DriveRequest readFileRequest(std::uint8_t addr, std::uint8_t file, std::uint32_t wordOffset, std::uint8_t n) {
    // The word offset takes four bytes, most significant first, so offsets past 65535 words can be
    // addressed.
    return make({addr, fn::ReadFile, file, static_cast<std::uint8_t>(wordOffset >> 24),
                 static_cast<std::uint8_t>(wordOffset >> 16), hi(wordOffset), lo(wordOffset), n},
                2u * n + 10);
}

DriveRequest writeFileRequest(std::uint8_t addr, std::uint8_t file, std::uint32_t wordOffset,
                              const std::uint8_t* data, std::uint8_t words) {
    // Counts above one block are cut to kFileBlockWords, and only that many words are copied from
    // data.
    words = std::min<std::uint8_t>(words, kFileBlockWords);
    DriveRequest r = make({addr, fn::WriteFile, file, static_cast<std::uint8_t>(wordOffset >> 24),
                           static_cast<std::uint8_t>(wordOffset >> 16), hi(wordOffset), lo(wordOffset), words},
                          5);
    // With no data or zero words only the 8-byte head goes out.
    if (words && data) std::memcpy(r.data.data() + 8, data, 2u * words);
    r.txLen = 8 + 2u * words;
    return r;
}

DriveRequest logControlRequest(std::uint8_t addr, std::uint8_t log, std::uint8_t command) {
    return make({addr, fn::LogControl, log, command}, 10);
}

DriveRequest deviceIdentRequest(std::uint8_t addr) {
    DriveRequest r = make({addr, fn::DeviceIdent, 0x0E, 0x01, 0x00}, 255);
    r.exactLen = false;
    return r;
}

// Keeps the low 14 bits of the index under the 0x4000 flag: index 5 gives 0x4005, and index 0x4005
// gives 0x4005 as well.
std::uint16_t linearRegister(int index) { return static_cast<std::uint16_t>(0x4000 | (index & 0x3FFF)); }

std::uint16_t groupRegister(std::uint8_t group, std::uint8_t number) {
    // Group 3, number 7 gives 3 * 128 + 7 = 391; the result is cut to 16 bits.
    return static_cast<std::uint16_t>(group * 128 + number);
}

LinkRow linkRow(bool serialEverywhere) {
    const LinkState& ls = linkState();
    const int type = ls.TipProtocolConect;
    // Each TCP link kind waits as long as its own settings page says.
    const auto seconds = [](int s) { return static_cast<std::uint32_t>(std::max(0, s)) * 1000u; };
    // serialEverywhere skips both TCP kinds and takes the row below.
    if (!serialEverywhere) {
        // The settings are seconds turned into milliseconds; a negative setting gives 0.
        if (ls.TcpLinkUp && type == 1) return {false, seconds(ls.Pause_CommTCP.load())};
        if (ls.RtuTcpLinkUp && type == 2) return {true, seconds(ls.Pause_CommTCPz.load())};
    }
    // Otherwise the first field is true when the TCP link is down, with a fixed 5000 ms wait.
    return {ls.TcpLinkUp == 0, 5000};
}

int maxRegistersPerRead() {
    const int type = linkState().TipProtocolConect;
    // Protocol types 1 and 2 take at most 100 registers a read, every other type 123.
    return (type == 1 || type == 2) ? 100 : 123;
}

QString writeExceptionText(int code) {
    switch (code) {
        case 1: return QStringLiteral("Недопустимая код функции");
        case 2: return QStringLiteral("Неверный адрес");
        case 3: return QStringLiteral("Неверные данные");
        case 4: return QStringLiteral("Отказ записи");
        case 6: return QStringLiteral("Устройство занято завершением предыдущей операции");
        // Codes without a text of their own, 5 among them, get the generic one.
        default: return QStringLiteral("Код ошибки не расшифрован");
    }
}

std::vector<FileBlock> fileWriteBlocks(std::size_t sourceBytes) {
    std::vector<FileBlock> blocks;
    constexpr std::size_t blockBytes = 2 * kFileBlockWords;
    // An empty source gives no blocks; with B = 2 * kFileBlockWords, B + 3 bytes give a full block
    // at byte 0 and a second at byte B, word B/2, holding 3 bytes in 2 words.
    for (std::size_t start = 0; start < sourceBytes; start += blockBytes) {
        FileBlock b;
        b.byteOffset = static_cast<std::uint32_t>(start);
        b.wordOffset = static_cast<std::uint32_t>(start / 2);
        b.sourceBytes = static_cast<std::uint32_t>(std::min(blockBytes, sourceBytes - start));
        // An odd last byte goes out in a word padded with 0 rather than being dropped.
        b.words = (b.sourceBytes + 1) / 2;
        blocks.push_back(b);
    }
    return blocks;
}

std::vector<FileBlock> fileReadBlocks(std::uint32_t words) {
    std::vector<FileBlock> blocks;
    // With K = kFileBlockWords, K + 1 words give a block of K words at word 0 and one of 1 word at
    // word K; zero words give no blocks.
    for (std::uint32_t w = 0; w < words; w += kFileBlockWords) {
        FileBlock b;
        b.wordOffset = w;
        b.words = std::min<std::uint32_t>(kFileBlockWords, words - w);
        b.byteOffset = 2 * w;
        b.sourceBytes = 2 * b.words;
        blocks.push_back(b);
    }
    return blocks;
}

QByteArray blockBytes(const QByteArray& source, const FileBlock& block) {
    // Zero-filled to the block's full word size, so the pad byte of an odd source stays 0; only
    // the bytes the source still holds past byteOffset are copied.
    QByteArray out(static_cast<qsizetype>(2 * block.words), '\0');
    const qsizetype avail = std::max<qsizetype>(0, std::min<qsizetype>(block.sourceBytes, source.size() - block.byteOffset));
    if (avail > 0) std::memcpy(out.data(), source.constData() + block.byteOffset, static_cast<std::size_t>(avail));
    return out;
}

std::vector<MemoryChunk> memoryReadChunks(std::uint32_t lengthBytes) {
    std::vector<MemoryChunk> chunks;
    // A length past kMaxDumpBytes gives no chunks at all.
    if (lengthBytes > kMaxDumpBytes) return chunks;
    constexpr std::uint32_t chunkBytes = 2 * kMemoryChunkWords;
    // Rounded up: with C = 2 * kMemoryChunkWords, C + 4 bytes give two chunks, the second of 2
    // words.
    const std::uint32_t count = (lengthBytes + chunkBytes - 1) / chunkBytes;
    for (std::uint32_t k = 0; k < count; ++k) {
        MemoryChunk c;
        c.byteOffset = k * chunkBytes;
        c.wordOffset = static_cast<std::uint16_t>(k * kMemoryChunkWords);
        c.words = static_cast<std::uint8_t>(k + 1 < count ? kMemoryChunkWords : (lengthBytes - k * chunkBytes) / 2);
        chunks.push_back(c);
    }
    return chunks;
}

void storeMemoryAnswer(std::uint8_t* target, std::size_t targetLen, const MemoryChunk& chunk,
                       const std::uint8_t* answer, std::uint32_t answerLen) {
    for (std::uint32_t i = 0; i < chunk.words; ++i) {
        const std::size_t src = 4 + 2 * i;
        const std::size_t dst = chunk.byteOffset + 2 * i;
        // Stops at the first word whose answer bytes or target bytes would lie past their buffer,
        // so a short answer fills only what it holds.
        if (src + 1 >= answerLen || dst + 1 >= targetLen) break;
        // Data words start at answer byte 4 and are stored byte-swapped: answer bytes 12 34 become
        // 34 12 in the target.
        target[dst] = answer[src + 1];
        target[dst + 1] = answer[src];
    }
}

bool memoryRangeReachable(const MemoryRange& r) {
    // Reachable means non-empty, no larger than one chunk, and starting at a word below
    // kMemoryReachWords; the end may lie past that word.
    return r.bytes > 0 && r.bytes <= 2u * kMemoryChunkWords && r.byteOffset / 2 < kMemoryReachWords;
}

std::vector<MemoryChunk> memoryChunksCovering(std::vector<MemoryRange> ranges) {
    std::erase_if(ranges, [](const MemoryRange& r) { return !memoryRangeReachable(r); });
    // Sorted by start so a chunk only grows forward; stable, so equal starts keep their order.
    std::stable_sort(ranges.begin(), ranges.end(),
              [](const MemoryRange& a, const MemoryRange& b) { return a.byteOffset < b.byteOffset; });
    std::vector<MemoryChunk> chunks;
    std::uint64_t first = 0, end = 0;  // words of the chunk being gathered
    auto flush = [&] {
        if (end > first)
            chunks.push_back({std::uint16_t(first), std::uint8_t(end - first), std::uint32_t(2 * first)});
    };
    for (const MemoryRange& r : ranges) {
        // Word span, end exclusive and rounded up: offset 3 with 2 bytes gives words 1 to 3,
        // covering bytes 2..5.
        const std::uint64_t w0 = r.byteOffset / 2, w1 = (std::uint64_t(r.byteOffset) + r.bytes + 1) / 2;
        // Since the ranges are sorted, a range joins the chunk while its end stays within
        // kMemoryChunkWords of the chunk's first word, and the chunk then stretches to cover it.
        if (end > first && w1 <= first + kMemoryChunkWords) {
            end = std::max(end, w1);
            continue;
        }
        // Too far for this chunk: the next starts at the range (a word read
        // twice where they overlap).
        flush();
        first = w0;
        end = w1;
    }
    flush();
    return chunks;
}

void appendFileWords(QByteArray& target, int file, const std::uint8_t* data, std::uint32_t words) {
    // Files 4, 5 and 6 keep each word's bytes in the order received; every other file swaps them,
    // so 12 34 is stored as 34 12.
    const bool asReceived = file == 4 || file == 5 || file == 6;
    for (std::uint32_t i = 0; i < words; ++i) {
        const char a = static_cast<char>(data[2 * i]);
        const char b = static_cast<char>(data[2 * i + 1]);
        if (asReceived) {
            target.append(a);
            target.append(b);
        } else {
            target.append(b);
            target.append(a);
        }
    }
}

std::array<std::uint8_t, 4> functionalWordPayload(std::uint16_t word) {
    // The CRC is taken over the word's low byte then high byte, while the payload sends the word
    // high byte first, then the CRC high byte first.
    const std::uint8_t bytes[2] = {lo(word), hi(word)};
    const std::uint16_t crc = ModbusCRC16(bytes, 2);
    return {hi(word), lo(word), hi(crc), lo(crc)};
}

AnswerEcho compareAnswerEcho(const std::uint8_t* tx, std::uint32_t txLen, const std::uint8_t* rx, std::uint32_t rxLen,
                             std::uint32_t crcLen) {
    // A frame too short for a function byte, or an exception answer (function byte with 0x80 set),
    // leaves nothing to compare and counts as Same.
    if (txLen < 2 || rxLen < 2 || (rx[1] & 0x80)) return AnswerEcho::Same;
    // The answer's own bytes: its CRC echoes nothing.
    const std::uint32_t own = rxLen > crcLen ? rxLen - crcLen : 0;
    bool cut = false;
    // Compares what the answer holds of the field; a field it ends before is cut.
    const auto same = [&](std::uint32_t from, std::uint32_t count) {
        // A request too short for the field makes the answer Other.
        if (txLen < from + count) return false;
        // Only answer bytes before the CRC count: with rxLen 5 and crcLen 2, own is 3, so a field
        // at bytes 2..5 holds one byte and gives CutShort if that byte matches.
        const std::uint32_t held = own > from ? std::min(count, own - from) : 0;
        if (held < count) cut = true;
        return std::memcmp(tx + from, rx + from, held) == 0;
    };
    const auto verdict = [&](bool held) { return !held ? AnswerEcho::Other : cut ? AnswerEcho::CutShort : AnswerEcho::Same; };
    switch (tx[1]) {
        case fn::ReadRegisters:
        case fn::ReadPowersUnits: {
            if (txLen < 6) return AnswerEcho::Other;
            if (own < 3) return AnswerEcho::CutShort;
            // The request's 16-bit register count; the answer's byte count must equal twice it
            // within 8 bits, so 10 registers expect 20.
            const unsigned count = unsigned(tx[4]) << 8 | tx[5];
            return rx[2] == std::uint8_t(2 * count) ? AnswerEcho::Same : AnswerEcho::Other;
        }
        case fn::WriteCoil:
        case fn::WriteRegister:
        // Writes echo the address and the value or count, bytes 2 to 5.
        case fn::WriteRegisters: return verdict(same(2, 4));
        case fn::ReadMemory: return verdict(same(2, 2));
        // A file read echoes the file number and the 4-byte word offset, bytes 2 to 6.
        case fn::ReadFile: return verdict(same(2, 5));
        case fn::DeviceIdent: return verdict(same(2, 2));
        // Functions not listed are not checked.
        default: return AnswerEcho::Same;
    }
}

bool answerEchoesRequest(const std::uint8_t* tx, std::uint32_t txLen, const std::uint8_t* rx, std::uint32_t rxLen) {
    // With a CRC length of 0 every answer byte is compared, and a cut-short answer counts as not
    // echoing.
    return compareAnswerEcho(tx, txLen, rx, rxLen, 0) == AnswerEcho::Same;
}

}  // namespace movra
