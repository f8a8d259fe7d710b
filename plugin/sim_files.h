// The simulated drive's own functions: its files (0x68 read, 0x69 write), its
// memory windows (0x66), parameter powers and units (0x67), its LOG rings
// (0x72) and the coils of the bit area (0x05), registered with the exchange;
// plus exception answers on request.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace simfw {

// The drive's files, numbered 1..kMaxFile, each a byte array in transfer order
// (each word high byte first, as 0x69 brings it and 0x68 returns it).
constexpr std::uint8_t kMaxFile = 31;
constexpr std::uint32_t kMaxFileBytes = 1u << 20;

struct SimFiles {
    std::map<std::uint8_t, std::vector<std::uint8_t>> files;
};
SimFiles& simFiles();
// The files a fresh drive holds: the base table (file 14) and an empty
// functional word with its CRC (file 18); the others start empty.
void resetSimFiles();

// One LOG ring of the drive.
struct SimLog {
    std::uint16_t entryKind = 1;  // 1: 16-bit entries, 4: entries of four words
    std::uint16_t count = 0;      // entries
    std::uint16_t position = 0;   // index of the oldest entry
    std::vector<std::uint8_t> data;  // count * 2 or count * 8 bytes, words high byte first
};
constexpr std::uint8_t kLogCount = 8;

// An exception answer forced by the switch MOVRA_SIMFW_EXCEPTION, "FF:CC" (the
// function and the exception code in hexadecimal; function "*" for every
// function). Returns the answer length, or 0 when the switch does not apply.
std::uint8_t forcedException(std::uint8_t* frame);

}  // namespace simfw
