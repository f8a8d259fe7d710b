// The simulated drive's own functions: its files (0x68 read, 0x69 write), its
// memory windows (0x66), parameter powers and units (0x67), its LOG rings
// (0x72) and the coils of the bit area (0x05), registered with the exchange;
// plus exception answers on request.
#pragma once

#include <cstdint>
#include <map>
#include <string>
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

// The one way the simulated firmware opens a file on the disk. A project
// folder may have come from anywhere: a name in it may be a link to another
// file, a FIFO that blocks a reader forever, a folder or a device. So a file
// is opened without following a link at its end and without blocking, and
// only a regular file is taken (checked on what was opened).
enum class DiskRead { Read, Absent, Refused };
// Reads a regular file whole (at most maxBytes); on Refused, why says what
// stands there or what failed ("это канал (FIFO)").
DiskRead readDiskFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why,
                      std::size_t maxBytes);
// Opens the call log once for a whole run and returns its descriptor (-1
// with why when refused). A log inside the project folder (which ends with
// its separator) is reached folder by folder without following a link, so a
// folder swapped for a link later leads nowhere: the descriptor stays on the
// file opened. It must be a writable regular file with no other name (a hard
// link would write to a file outside as well); it is created when absent.
int openLogFile(const std::string& folder, const std::string& path, std::string& why);
// Appends a line to the log opened by openLogFile.
bool writeLogLine(int fd, const std::string& line);
// Resolves a file name a project's switch file gives against the project
// folder (which ends with its separator). It must stay inside the folder: a
// relative name without "..", or an absolute one below the folder, whose
// folders below the project folder are plain folders, not links. Empty when
// it does not, with why.
std::string projectFileOf(const std::string& folder, const std::string& name, std::string& why);

}  // namespace simfw
