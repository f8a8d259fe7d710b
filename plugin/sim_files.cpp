// The simulated drive's files, memory windows, LOG rings and coils.
//
// Files keep their bytes as they travel: 0x69 stores the block's bytes at
// 2 * word offset, 0x68 returns them unchanged; a read past what was written
// returns zeros. File 18 accepts only its functional word followed by the
// word's CRC (exception 3 otherwise). Memory windows of 0x66: dump kind 32 the
// work memory's variable area, 33 the LOG selected by the last 0x72 command 2.
#include "sim_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_firmware.h"

namespace simfw {

namespace {

constexpr std::uint8_t kKindWorkMemory = 32;
constexpr std::uint8_t kKindLog = 33;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct LogState {
    SimLog logs[kLogCount + 1];
    std::uint8_t selected = 1;
    bool made = false;
};

LogState& logs() {
    static LogState s;
    return s;
}

// LOG n: odd numbers hold 16-bit entries, even ones entries of four words; the
// contents count up from the LOG's number so a reader can tell them apart.
void fillLog(std::uint8_t n, SimLog& log) {
    log.entryKind = (n % 2) ? 1 : 4;
    log.count = std::uint16_t(20 + 10 * n);
    log.position = std::uint16_t(n * 3 % log.count);
    const std::uint32_t words = log.count * (log.entryKind == 1 ? 1u : 4u);
    log.data.assign(words * 2, 0);
    for (std::uint32_t i = 0; i < words; ++i) putBe16(log.data.data() + 2 * i, std::uint16_t(n * 1000 + i));
}

LogState& madeLogs() {
    LogState& s = logs();
    if (!s.made) {
        for (std::uint8_t n = 1; n <= kLogCount; ++n) fillLog(n, s.logs[n]);
        s.made = true;
    }
    return s;
}

std::uint8_t writeCoil(std::uint8_t* f, std::uint32_t len) {
    if (!sim().ready) return exception(f, exFailure);
    if (len != 8) return exception(f, exValue);
    const std::uint16_t coil = be16(f + 2), value = be16(f + 4);
    if (value != 0xFF00 && value != 0x0000) return exception(f, exValue);
    if (!bitValid(coil)) return exception(f, exAddress);
    setBit(coil, value == 0xFF00);
    return finish(f, 6);
}

std::uint8_t readMemory(std::uint8_t* f, std::uint32_t len) {
    if (len != 8) return exception(f, exValue);
    const std::uint8_t n = f[2], kind = f[3];
    const std::uint32_t offset = be16(f + 4);
    if (n > 60) return exception(f, exValue);
    const std::uint8_t* src = nullptr;
    std::uint64_t avail = 0;
    std::vector<std::uint8_t> logBytes;
    if (kind == kKindWorkMemory) {
        const Sim& s = sim();
        if (!s.ready) return exception(f, exFailure);
        src = s.workMem + s.sizeBit;
        avail = s.sizeAllPrm - s.sizeBit;
        // Work memory words as the firmware holds them (little-endian) go out high byte first.
        if ((std::uint64_t(offset) + n) * 2 > avail) return exception(f, exAddress);
        for (std::uint32_t i = 0; i < n; ++i) putBe16(f + 4 + 2 * i, rd16(src + 2 * (offset + i)));
    } else if (kind == kKindLog) {
        const SimLog& log = madeLogs().logs[madeLogs().selected];
        if ((std::uint64_t(offset) + n) * 2 > log.data.size()) return exception(f, exAddress);
        std::memcpy(f + 4, log.data.data() + 2 * offset, 2u * n);
    } else {
        return exception(f, exAddress);
    }
    f[2] = n;
    f[3] = kind;
    return finish(f, 4 + 2u * n);
}

std::uint8_t readPowersUnits(std::uint8_t* f, std::uint32_t len) {
    if (!sim().ready) return exception(f, exFailure);
    if (len != 8 || (f[2] & 0xC0) != 0x40) return exception(f, exValue);
    const std::uint32_t index = std::uint32_t(f[2] & 0x3F) << 8 | f[3];
    const std::uint8_t n = f[5];
    if (n < 1 || n > 123 || f[4] != 0) return exception(f, exValue);
    if (std::uint64_t(index) + n > parameterCount()) return exception(f, exAddress);
    f[2] = std::uint8_t(2 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t flags = descriptorFlags(index + i);
        f[3 + 2 * i] = std::uint8_t((flags >> 11) & 7);  // decimal power
        f[4 + 2 * i] = 0;                                 // unit: the project's own unit table entry 0
    }
    return finish(f, 3 + 2u * n);
}

bool knownFile(std::uint8_t file) { return file >= 1 && file <= kMaxFile; }

std::uint8_t readFile(std::uint8_t* f, std::uint32_t len) {
    if (len != 10) return exception(f, exValue);
    const std::uint8_t file = f[2], n = f[7];
    const std::uint32_t offset = be32(f + 3);
    if (!knownFile(file)) return exception(f, exAddress);
    if (n > 66) return exception(f, exValue);
    if ((std::uint64_t(offset) + n) * 2 > kMaxFileBytes) return exception(f, exAddress);
    const std::vector<std::uint8_t>& bytes = simFiles().files[file];
    // Answer: address, function, file, offset (4 bytes), byte count, data.
    f[7] = std::uint8_t(2 * n);
    for (std::uint32_t i = 0; i < 2u * n; ++i) {
        const std::uint64_t at = std::uint64_t(offset) * 2 + i;
        f[8 + i] = at < bytes.size() ? bytes[at] : 0;
    }
    return finish(f, 8 + 2u * n);
}

std::uint8_t writeFile(std::uint8_t* f, std::uint32_t len) {
    if (len < 10) return exception(f, exValue);
    const std::uint8_t file = f[2], n = f[7];
    const std::uint32_t offset = be32(f + 3);
    if (!knownFile(file)) return exception(f, exAddress);
    if (n > 66 || len != 10u + 2u * n) return exception(f, exValue);
    if ((std::uint64_t(offset) + n) * 2 > kMaxFileBytes) return exception(f, exAddress);
    if (file == 18) {
        // The functional word and its CRC (over the word's bytes low byte first).
        if (offset != 0 || n != 2) return exception(f, exValue);
        const std::uint8_t lowFirst[2] = {f[9], f[8]};
        const std::uint16_t crc = modbusCrc(lowFirst, 2);
        if (f[10] != std::uint8_t(crc) || f[11] != std::uint8_t(crc >> 8)) return exception(f, exValue);
    }
    std::vector<std::uint8_t>& bytes = simFiles().files[file];
    const std::size_t end = std::size_t(offset) * 2 + 2u * n;
    if (bytes.size() < end) bytes.resize(end, 0);
    std::memcpy(bytes.data() + std::size_t(offset) * 2, f + 8, 2u * n);
    f[2] = n;
    return finish(f, 3);
}

std::uint8_t logControl(std::uint8_t* f, std::uint32_t len) {
    if (len != 6) return exception(f, exValue);
    const std::uint8_t number = f[2], command = f[3];
    if (number < 1 || number > kLogCount) return exception(f, exAddress);
    LogState& s = madeLogs();
    SimLog& log = s.logs[number];
    switch (command) {
        case 1:  // reset: empty ring
            std::fill(log.data.begin(), log.data.end(), 0);
            log.position = 0;
            break;
        case 2:  // state, and the LOG that 0x66 kind 33 reads
            s.selected = number;
            break;
        case 3:  // reading done
            break;
        default: return exception(f, exValue);
    }
    putBe16(f + 2, log.position);
    putBe16(f + 4, log.count);
    putBe16(f + 6, log.entryKind);
    return finish(f, 8);
}

}  // namespace

SimFiles& simFiles() {
    static SimFiles s;
    static bool made = false;
    if (!made) {
        made = true;
        resetSimFiles();
    }
    return s;
}

void resetSimFiles() {
    SimFiles& s = simFiles();
    s.files.clear();
    // Base table: word 0 unused, then bases 1..15.
    std::vector<std::uint8_t> bases(32, 0);
    for (int k = 1; k <= 15; ++k) putBe16(bases.data() + 2 * k, std::uint16_t(100 * k));
    s.files[14] = bases;
    // Functional word 1 (variant 0) with its CRC.
    const std::uint8_t lowFirst[2] = {0x01, 0x00};
    const std::uint16_t crc = modbusCrc(lowFirst, 2);
    s.files[18] = {0x00, 0x01, std::uint8_t(crc), std::uint8_t(crc >> 8)};
    logs().made = false;
    logs().selected = 1;
}

namespace {
// The drive's own functions join the exchange's dispatch when the library loads.
[[maybe_unused]] const bool registered = registerExchangeHandler(0x05, &writeCoil) && registerExchangeHandler(0x66, &readMemory) &&
                        registerExchangeHandler(0x67, &readPowersUnits) && registerExchangeHandler(0x68, &readFile) &&
                        registerExchangeHandler(0x69, &writeFile) && registerExchangeHandler(0x72, &logControl);
}  // namespace

std::uint8_t forcedException(std::uint8_t* f) {
    const std::string v = switchValue("MOVRA_SIMFW_EXCEPTION");
    const auto colon = v.find(':');
    if (colon == std::string::npos) return 0;
    const std::string fnText = v.substr(0, colon);
    const unsigned long code = std::strtoul(v.c_str() + colon + 1, nullptr, 16);
    if (fnText != "*" && std::strtoul(fnText.c_str(), nullptr, 16) != f[1]) return 0;
    if (code == 0 || code > 0xFF) return 0;
    return exception(f, std::uint8_t(code));
}

}  // namespace simfw

namespace simfw {

namespace {

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

std::string kindText(mode_t mode) {
    if (S_ISLNK(mode)) return "символическая ссылка";
    if (S_ISFIFO(mode)) return "канал (FIFO)";
    if (S_ISDIR(mode)) return "папка";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "устройство";
    if (S_ISSOCK(mode)) return "сокет";
    return "не обычный файл";
}

// What stands at path when it is not a regular file ("" when nothing is there).
std::string kindAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return kindText(st.st_mode);
}

std::string reasonOf(int err) {
    switch (err) {
    case EACCES: return "нет доступа";
    case ENOSPC: return "на диске нет места";
    case EROFS: return "файловая система доступна только для чтения";
    case ENOENT: return "нет такого файла или папки";
    case ENOTDIR: return "часть пути не является папкой";
    default: return std::string(std::strerror(err)) + " (ошибка " + std::to_string(err) + ")";
    }
}

}  // namespace

DiskRead readDiskFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why, std::size_t maxBytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) {
        const int err = errno;
        const std::string kind = kindAt(path);
        if (err == ENOENT && kind.empty()) return DiskRead::Absent;
        // A link (refused by O_NOFOLLOW, or dangling), a socket: told by what it is.
        why = (err == ELOOP || err == ENXIO || err == ENOENT) && !kind.empty() ? "это " + kind : reasonOf(err);
        return DiskRead::Refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "это " + kindText(st.st_mode);
        ::close(fd);
        return DiskRead::Refused;
    }
    if (std::uint64_t(st.st_size) > maxBytes) {
        why = "он слишком велик (" + std::to_string(st.st_size) + " байт)";
        ::close(fd);
        return DiskRead::Refused;
    }
    bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = reasonOf(errno);
            ::close(fd);
            bytes.clear();
            return DiskRead::Refused;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    return DiskRead::Read;
}

namespace {

// A file with another name: an append would reach that file too.
const char* const kHardLinked = "у него есть другие имена (жёсткие ссылки): запись дошла бы до другого файла";

// What stands at name in the folder dir when it may not be appended to ("" when it may).
std::string appendRefusalAt(int dir, const char* name) {
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (!S_ISREG(st.st_mode)) return "это " + kindText(st.st_mode);
    if ((st.st_mode & 0222) == 0) return "он только для чтения";
    if (st.st_nlink > 1) return kHardLinked;
    return {};
}

// A folder below dir, opened without following a link.
int openFolderAt(int dir, const std::string& part, const std::string& shown, std::string& why) {
    const int fd = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    struct stat st {};
    why = "папка " + shown + (::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? " - " + kindText(st.st_mode)
                                                                                            : " не найдена");
    return -1;
}

}  // namespace

int openLogFile(const std::string& folder, const std::string& path, std::string& why) {
    // Inside the project folder each folder of the path is opened in turn
    // without following a link; a log named from elsewhere (a test's
    // environment) is opened by its name, never through a link at its end.
    const bool inside = !folder.empty() && folder.back() == '/' && path.size() > folder.size() &&
                        path.compare(0, folder.size(), folder) == 0;
    std::string rest = inside ? path.substr(folder.size()) : path;
    std::string at = inside ? folder : std::string();
    std::string first = folder;
    if (!inside) {
        // Outside the folder the parts are followed as the system does;
        // only the file itself is taken without a link.
        const std::size_t slash = rest.rfind('/');
        first = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : rest.substr(0, slash);
        if (slash != std::string::npos) rest.erase(0, slash + 1);
    }
    int dir = ::open(first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        why = reasonOf(errno);
        return -1;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = rest.find('/', start);
        if (slash == std::string::npos) break;
        const std::string part = rest.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        at += part;
        const int next = openFolderAt(dir, part, at, why);
        ::close(dir);
        if (next < 0) return -1;
        dir = next;
        at += '/';
    }
    const std::string name = rest.substr(start);
    if (name.empty() || name == "." || name == "..") {
        ::close(dir);
        why = "не задано имя файла";
        return -1;
    }
    why = appendRefusalAt(dir, name.c_str());
    if (!why.empty()) {
        ::close(dir);
        return -1;
    }
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_APPEND | O_CREAT | kOpenFlags, 0666);
    const int err = errno;
    if (fd < 0) {
        struct stat st {};
        why = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)
                  ? "это " + kindText(st.st_mode)
                  : reasonOf(err);
        ::close(dir);
        return -1;
    }
    ::close(dir);
    // What was opened, not what the name showed a moment before.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "это " + kindText(st.st_mode);
        ::close(fd);
        return -1;
    }
    if (st.st_nlink > 1) {
        why = kHardLinked;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeLogLine(int fd, const std::string& line) {
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string projectFileOf(const std::string& folder, const std::string& name, std::string& why) {
    if (folder.empty() || folder.back() != '/') {
        why = "папка проекта не задана";
        return {};
    }
    std::string rest = name;
    if (!rest.empty() && rest.front() == '/') {
        if (rest.compare(0, folder.size(), folder) != 0) {
            why = "путь вне папки проекта";
            return {};
        }
        rest.erase(0, folder.size());
    }
    // Each part below the project folder: no "..", and every folder a plain
    // folder (a link there would lead anywhere).
    std::string at = folder;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = rest.find('/', start);
        const std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            why = "путь вне папки проекта";
            return {};
        }
        if (slash == std::string::npos) {
            if (part.empty() || part == ".") {
                why = "не задано имя файла";
                return {};
            }
            return at + part;
        }
        if (!part.empty() && part != ".") {
            at += part;
            struct stat st {};
            if (::lstat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                why = "папка " + at + (::lstat(at.c_str(), &st) == 0 ? " - " + kindText(st.st_mode) : " не найдена");
                return {};
            }
            at += '/';
        }
        start = slash + 1;
    }
}

}  // namespace simfw
