// The simulated drive firmware: interface record, Init, Cleanup, CallFunc,
// the user function and the graph channels.
#include "sim_firmware.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <unistd.h>

#include "sim_files.h"

namespace simfw {

namespace {

constexpr std::uint32_t kDefaultSign = 0x1234;
constexpr int kGrafUsed = 4;

struct HdrOffsets {
    std::uint16_t off16, off32;
};
// Indexed by Hdr.
constexpr HdrOffsets kHdr[] = {
    {4, 4},     {6, 8},     {8, 12},    {10, 16},   {18, 32},   {36, 68},   {68, 132}, {70, 136}, {72, 140},
    {74, 144},  {76, 148},  {78, 152},  {80, 156},  {82, 160},  {84, 164},  {88, 172}, {90, 176},
    {12, 20},   {14, 24},   {16, 28},   {24, 44},   {26, 48},   {28, 52},   {30, 56},  {32, 60}, {34, 64},
};
static_assert(sizeof kHdr / sizeof kHdr[0] == std::size_t(Hdr::QuantityConstS16) + 1, "kHdr and Hdr disagree");
constexpr std::uint32_t kHeader16 = 92, kHeader32 = 180;

bool allFF(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0xFF) return false;
    return true;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Why the project folder's switch file, or a file it names, is not taken ("" when it is).
std::string switchFileRefusal;

constexpr const char* kSwitchFile = "movra_simfw.cfg";
constexpr std::size_t kSwitchFileMaxBytes = 1u << 20;
constexpr std::size_t kSetpointFileMaxBytes = 16u << 20;
constexpr std::size_t kRecordFileMaxBytes = 256u << 20;

// A file an entry was given, whole: 0, or the failure "<what> не найден: <path>"
// or "<what> <path> не прочитан: <why>".
std::int32_t loadDiskFile(const char* path, std::vector<std::uint8_t>& bytes, std::size_t maxBytes, const char* what) {
    std::string why;
    switch (readDiskFile(path, bytes, why, maxBytes)) {
    case DiskRead::Absent: return fail(std::string(what) + " не найден: " + path);
    case DiskRead::Refused: return fail(std::string(what) + " " + path + " не прочитан: " + why);
    case DiskRead::Read: break;
    }
    return 0;
}

// The switches of the project folder's switch file. A project may have come
// from anyone, so the file is taken only when it is a regular file, and a
// file it names must lie in the project folder.
void readSwitchFile() {
    Sim& s = sim();
    s.fileSwitches.clear();
    switchFileRefusal.clear();
    const std::string folder = s.iface.ProjectDir;
    if (folder.empty()) return;  // no folder: no switch file
    const std::string path = folder + kSwitchFile;
    std::vector<std::uint8_t> bytes;
    std::string why;
    switch (readDiskFile(path, bytes, why, kSwitchFileMaxBytes)) {
    case DiskRead::Absent: return;
    case DiskRead::Refused:
        switchFileRefusal = "Файл переключателей " + path + " не прочитан: " + why;
        return;
    case DiskRead::Read: break;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        if (key == "MOVRA_SIMFW_LOG" && !value.empty()) {
            value = projectFileOf(folder, value, why);
            if (value.empty()) {
                // Short enough for the error text: the file, the line, why.
                switchFileRefusal = "Файл переключателей " + path + ": MOVRA_SIMFW_LOG=" + trim(line.substr(eq + 1)) +
                                    " - " + why;
                s.fileSwitches.clear();
                return;
            }
        }
        s.fileSwitches.emplace_back(std::move(key), std::move(value));
    }
}

void fillGraphs() { fillGraphChannels(); }

std::uint32_t guessDescriptorSize() {
    // The plain and the ID descriptor differ by 4 bytes; the setpoint table,
    // which the current values follow directly, tells which one the image has.
    Sim& s = sim();
    const std::uint32_t plain = s.adr32 ? 24 : 20, withId = plain + 4;
    const std::uint32_t ust = hdr(Hdr::QuantityUst), tek = hdr(Hdr::QuantityTek);
    if (ust > 0) {
        const std::uint32_t span = hdr(Hdr::PntTek) - hdr(Hdr::PntUst);
        if (span == ust * withId) return withId;
        return plain;
    }
    if (tek > 0) {
        // Without setpoints: what follows the current values is the group
        // number tables (at the lowest offset a group record names) or the
        // function table.
        std::uint32_t end = hdr(Hdr::PntFunc);
        const std::uint32_t groups = hdr(Hdr::QuantityGroup), pntGroup = hdr(Hdr::PntGroup);
        const std::uint32_t recSize = s.adr32 ? 16 : 12;
        for (std::uint32_t g = 0; g < groups && pntGroup + (g + 1) * recSize <= s.imageSize; ++g) {
            const std::uint8_t* rec = s.image + pntGroup + g * recSize;
            const std::uint32_t off = s.adr32 ? rd32(rec) : rd16(rec);
            if (off != (s.adr32 ? 0xFFFFFFFFu : 0xFFFFu) && off > hdr(Hdr::PntTek) && off < end) end = off;
        }
        const std::uint32_t span = end - hdr(Hdr::PntTek);
        if (span >= tek * withId && span < tek * withId + 4) return withId;
    }
    return plain;
}

// A setpoint file: a 128-byte header, then one 4-byte slot per setpoint
// entry. Words are big-endian; a slot is two words, the low word first. The
// checksum (bytes 0 and 1) is the standard CRC-16/MODBUS of bytes 2 onward,
// stored high byte first.
std::uint16_t fileWord(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t fileSlot(const std::uint8_t* p) { return fileWord(p) | std::uint32_t(fileWord(p + 2)) << 16; }

// The drive's value of base k (1..15) from its base table (file 14: word 0
// unused, then the bases, each high byte first); 0 when it has none.
std::uint16_t baseValue(std::uint32_t k) {
    const auto& files = simFiles().files;
    const auto it = files.find(14);
    if (it == files.end() || it->second.size() < 2 * k + 2) return 0;
    return fileWord(it->second.data() + 2 * k);
}

std::int32_t loadSetpointFile(const char* path) {
    Sim& s = sim();
    std::vector<std::uint8_t> b;
    if (const std::int32_t st = loadDiskFile(path, b, kSetpointFileMaxBytes, "Файл уставок")) return st;
    if (b.size() < 128) return fail(std::string("Файл уставок повреждён: ") + path);
    if (modbusCrc(b.data() + 2, b.size() - 2) != fileWord(b.data()))
        return fail(std::string("Ошибка контрольной суммы файла уставок: ") + path);
    if (fileWord(b.data() + 2) != (s.iface.Sign & 0xFFFF)) return fail("Файл уставок не соответствует прошивке!");
    const std::uint32_t slots = std::uint32_t((b.size() - 128) / 4);
    const std::uint32_t n = std::min(slots, setpointCount());
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t v = fileSlot(b.data() + 128 + 4 * i);
        const std::uint32_t a = descriptorAddress(i);
        if (!wordValid(a, 2)) return fail("Ошибка адреса уставки Num = " + std::to_string(tmsOffset(a)));
        // A pair: the next entry (format 0) takes the high word; its own slot
        // holds zeros.
        if (i + 1 < setpointCount() && (descriptorFlags(i + 1) & 0x1F) == 0) {
            wr16(wordPtr(a), std::uint16_t(v));
            const std::uint32_t a2 = descriptorAddress(i + 1);
            if (wordValid(a2, 2)) wr16(wordPtr(a2), std::uint16_t(v >> 16));
            ++i;
            continue;
        }
        const std::uint32_t base = (descriptorFlags(i) >> 20) & 0xF;
        std::uint32_t value = v;
        if (base) {
            // The file holds a based value in image units (4096 = the base
            // value), shifted left by 12; the register holds it in the base's
            // units, as the drive's limits and defaults are given.
            const std::uint32_t image = v >> 12;
            const std::uint16_t bv = baseValue(base);
            value = bv ? std::uint32_t(std::nearbyint(double(image) * bv / 4096.0)) : image;  // ties to even
            if (value > 0xFFFF) return fail("Значение уставки вне диапазона Num = " + std::to_string(tmsOffset(a)));
        }
        wr16(wordPtr(a), std::uint16_t(value));
    }
    return 0;
}

// The image's defaults are words in the image's units; a based setpoint's
// register takes its default in its base's units, as its limits are judged
// (a default past the register's range stops at its end).
void loadDefaults() {
    Sim& s = sim();
    const std::uint32_t pnt = hdr(Hdr::PntDefault);
    for (std::uint32_t i = 0; i < setpointCount(); ++i) {
        if (pnt + 2 * i + 2 > s.imageSize) break;
        const std::uint32_t a = descriptorAddress(i);
        if (!wordValid(a, 2)) continue;
        const std::uint16_t word = rd16(s.image + pnt + 2 * i);
        const bool isSigned = (descriptorFlags(i) & 0x1F) == 3;
        const double units = registerUnits(i, isSigned ? double(std::int16_t(word)) : double(word));
        const double held = isSigned ? std::clamp(units, -32768.0, 32767.0) : std::clamp(units, 0.0, 65535.0);
        wr16(wordPtr(a), std::uint16_t(std::int32_t(held)));
    }
}

}  // namespace

Sim& sim() {
    static Sim s;
    return s;
}

std::string switchValue(const char* key) {
    for (const auto& [k, v] : sim().fileSwitches)
        if (k == key) return v;
    const char* e = std::getenv(key);
    return e ? std::string(e) : std::string();
}

void Sim::Log::reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    path.clear();
    refused.clear();
}

Sim::Log::~Log() {
    if (fd >= 0) ::close(fd);
}

std::string openCallLog() {
    Sim::Log& log = sim().log;
    const std::string path = switchValue("MOVRA_SIMFW_LOG");
    if (path == log.path && (log.fd >= 0 || !log.refused.empty())) return log.refused;
    log.reset();
    log.path = path;
    if (path.empty()) return {};
    log.fd = openLogFile(sim().iface.ProjectDir, path, log.refused);
    return log.refused;
}

void logCall(const std::string& line) {
    // Init names a log that cannot be written; a call then writes nothing.
    if (!openCallLog().empty() || sim().log.fd < 0) return;
    writeLogLine(sim().log.fd, line);
}

std::int32_t fail(const std::string& text) {
    // Cut, when it must be, before a whole character: a cut one would make the
    // program read the text in another encoding.
    char* out = sim().iface.ErrorText;
    std::size_t n = std::min(text.size(), sizeof sim().iface.ErrorText - 1);
    if (n < text.size())
        while (n > 0 && (std::uint8_t(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return 1;
}

bool forcedFailure(const char* key, const char* what, std::int32_t& status) {
    const std::string v = switchValue(key);
    if (v.empty()) return false;
    if (v == "empty") {
        sim().iface.ErrorText[0] = '\0';
        status = 1;
    } else if (v.rfind("num:", 0) == 0) {
        status = fail(std::string(what) + " Num = " + v.substr(4));
    } else {
        status = fail(v);
    }
    return true;
}

std::uint32_t hdr(Hdr field) {
    const Sim& s = sim();
    if (!s.image) return 0;
    const HdrOffsets o = kHdr[int(field)];
    return s.adr32 ? rd32(s.image + o.off32) : rd16(s.image + o.off16);
}

std::uint16_t rd16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t rd32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24); }
void wr16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
void wr32(std::uint8_t* p, std::uint32_t v) {
    wr16(p, std::uint16_t(v));
    wr16(p + 2, std::uint16_t(v >> 16));
}

std::uint16_t modbusCrc(const std::uint8_t* data, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

std::int64_t tmsOffset(std::uint32_t byteAddress) {
    const Sim& s = sim();
    // TMS320 offsets count 16-bit words from the start of the work memory.
    return std::int64_t((byteAddress + 1) / 2 + s.sizeBit / 2);
}

bool wordValid(std::uint32_t address, std::uint32_t width) {
    const Sim& s = sim();
    return s.workMem && std::uint64_t(s.sizeBit) + address + width <= s.sizeAllPrm;
}

std::uint8_t* wordPtr(std::uint32_t address) { return sim().workMem + sim().sizeBit + address; }

namespace {
std::uint32_t bitWordBytes() { return sim().adr32 ? 4 : 2; }
}  // namespace

bool bitValid(std::uint32_t bit) {
    const Sim& s = sim();
    const std::uint32_t w = bitWordBytes() * 8;
    const std::uint64_t below = std::uint64_t(bit / w) * bitWordBytes();
    return s.workMem && bit / w >= 1 && below <= s.sizeBit;
}

bool getBit(std::uint32_t bit) {
    const std::uint32_t w = bitWordBytes() * 8;
    const std::uint8_t* word = sim().workMem + sim().sizeBit - (bit / w) * bitWordBytes();
    const std::uint32_t b = bit % w;
    return (word[b / 8] >> (b % 8)) & 1;
}

void setBit(std::uint32_t bit, bool value) {
    const std::uint32_t w = bitWordBytes() * 8;
    std::uint8_t* word = sim().workMem + sim().sizeBit - (bit / w) * bitWordBytes();
    const std::uint32_t b = bit % w;
    if (value)
        word[b / 8] = std::uint8_t(word[b / 8] | (1u << (b % 8)));
    else
        word[b / 8] = std::uint8_t(word[b / 8] & ~(1u << (b % 8)));
}

std::uint32_t setpointCount() { return hdr(Hdr::QuantityUst); }
std::uint32_t parameterCount() { return hdr(Hdr::QuantityUst) + hdr(Hdr::QuantityTek); }

namespace {
const std::uint8_t* descriptor(std::uint32_t r) {
    const Sim& s = sim();
    const std::uint32_t ust = hdr(Hdr::QuantityUst);
    const std::uint32_t off = r < ust ? hdr(Hdr::PntUst) + r * s.descriptorSize
                                      : hdr(Hdr::PntTek) + (r - ust) * s.descriptorSize;
    if (!s.image || std::uint64_t(off) + s.descriptorSize > s.imageSize) return nullptr;
    return s.image + off;
}
}  // namespace

std::uint32_t descriptorAddress(std::uint32_t r) {
    const std::uint8_t* d = descriptor(r);
    if (!d) return 0xFFFFFFFFu;
    return sim().adr32 ? rd32(d) : rd16(d);
}

std::uint32_t descriptorFlags(std::uint32_t r) {
    const std::uint8_t* d = descriptor(r);
    if (!d) return 0;
    return rd32(d + (sim().adr32 ? 12 : 8));
}

double registerUnits(std::uint32_t i, double imageValue) {
    const std::uint32_t base = (descriptorFlags(i) >> 20) & 0xF;
    const std::uint16_t bv = base ? baseValue(base) : 0;
    return bv ? std::nearbyint(imageValue * bv / 4096.0) : imageValue;
}

bool descriptorLimits(std::uint32_t r, std::uint16_t& low, std::uint16_t& high) {
    const std::uint8_t* d = descriptor(r);
    if (!d) return false;
    const std::uint32_t at = sim().adr32 ? 4 : 2;
    low = rd16(d + at);
    high = rd16(d + at + 2);
    return true;
}

std::int64_t descriptorAtOffset(std::uint32_t offset) {
    const Sim& s = sim();
    if (s.descriptorSize == 0) return -1;
    const std::uint32_t ust = hdr(Hdr::QuantityUst), tek = hdr(Hdr::QuantityTek);
    const std::uint32_t pntUst = hdr(Hdr::PntUst), pntTek = hdr(Hdr::PntTek);
    if (offset >= pntUst && (offset - pntUst) % s.descriptorSize == 0 && (offset - pntUst) / s.descriptorSize < ust)
        return (offset - pntUst) / s.descriptorSize;
    if (offset >= pntTek && (offset - pntTek) % s.descriptorSize == 0 && (offset - pntTek) / s.descriptorSize < tek)
        return ust + (offset - pntTek) / s.descriptorSize;
    return -1;
}

std::int64_t parameterOfCode(std::uint32_t code) {
    const Sim& s = sim();
    if (!s.image) return -1;
    const std::uint32_t group = code >> 7, number = code & 0x7F;
    if (group >= hdr(Hdr::QuantityGroup)) return -1;
    // A group record: its number table's offset and length, then 8 name bytes.
    const std::uint32_t recSize = s.adr32 ? 16 : 12;
    const std::uint64_t rec = std::uint64_t(hdr(Hdr::PntGroup)) + std::uint64_t(group) * recSize;
    if (rec + recSize > s.imageSize) return -1;
    const std::uint8_t* r = s.image + rec;
    const std::uint32_t table = s.adr32 ? rd32(r) : rd16(r);
    const std::uint32_t count = s.adr32 ? rd32(r + 4) : rd16(r + 2);
    if (number >= count) return -1;
    // The number table holds 16-bit descriptor offsets in both layouts.
    const std::uint64_t at = std::uint64_t(table) + 2u * number;
    if (at + 2 > s.imageSize) return -1;
    const std::uint16_t offset = rd16(s.image + at);
    if (offset == 0xFFFF) return -1;
    return descriptorAtOffset(offset);
}

}  // namespace simfw

using namespace simfw;

extern "C" {

static std::int32_t simfwInit(void* workMem, const void* imageHeader, const char* ustFileName) {
    Sim& s = sim();
    readSwitchFile();
    s.ready = false;
    if (!switchFileRefusal.empty()) return fail(switchFileRefusal);
    // A log is opened afresh at each Init: the switch file may name another,
    // or the same name may have become something else.
    s.log.reset();
    if (const std::string why = openCallLog(); !why.empty())
        return fail("Журнал вызовов " + s.log.path + " не записан: " + why);
    logCall(std::string("Init ") + (ustFileName ? ustFileName : "-"));
    std::int32_t status = 0;
    if (forcedFailure("MOVRA_SIMFW_INIT_FAIL", "Ошибка инициализации переменной", status)) return status;
    if (!workMem || !imageHeader) return fail("Не задана рабочая память или образ прошивки!");

    s.workMem = static_cast<std::uint8_t*>(workMem);
    s.image = static_cast<const std::uint8_t*>(imageHeader);
    const std::string form = switchValue("MOVRA_SIMFW_FORM");
    if (form == "16" || form == "32") {
        s.adr32 = form == "32";
    } else if (allFF(s.image + 42, 26)) {
        s.adr32 = false;  // the reserved bytes of the 16-bit header
    } else if (allFF(s.image + 80, 52)) {
        s.adr32 = true;
    } else {
        s.image = nullptr;
        return fail("Неизвестный заголовок образа прошивки!");
    }
    s.imageSize = s.adr32 ? rd32(s.image + 8) : rd16(s.image + 6);
    if (s.imageSize < (s.adr32 ? kHeader32 : kHeader16)) {
        s.image = nullptr;
        return fail("Неверный размер образа прошивки!");
    }
    s.sizeAllPrm = hdr(Hdr::SizeAllPrm);
    s.sizeBit = hdr(Hdr::SizeBit);
    if (s.sizeBit > s.sizeAllPrm) {
        s.image = nullptr;
        return fail("Неверный размер рабочей памяти!");
    }
    s.nv.assign(hdr(Hdr::SizeAllNV), 0);
    s.descriptorSize = guessDescriptorSize();
    std::memset(s.workMem, 0, s.sizeAllPrm);
    if (const std::int32_t st = loadConstants()) return st;
    if (ustFileName) {
        if (const std::int32_t st = loadSetpointFile(ustFileName)) return st;
    } else {
        loadDefaults();
    }
    fillGraphs();
    s.ready = true;
    return 0;
}

static std::int32_t simfwCleanup(void) {
    Sim& s = sim();
    logCall("Cleanup");
    std::int32_t status = 0;
    const bool forced = forcedFailure("MOVRA_SIMFW_CLEANUP_FAIL", "Ошибка освобождения", status);
    s.ready = false;
    s.workMem = nullptr;
    s.image = nullptr;
    s.nv.clear();
    return forced ? status : 0;
}

static std::int32_t simfwCallFunc(const void* funcEntry, void* workMemWords, std::int32_t* result) {
    Sim& s = sim();
    std::int32_t status = 0;
    if (forcedFailure("MOVRA_SIMFW_CALL_FAIL", "Ошибка вычисления", status)) return status;
    if (!s.ready) return fail("Симуляция не инициализирована!");
    if (workMemWords != s.workMem + s.sizeBit) return fail("Рабочая память не совпадает с переданной в Init!");
    const auto* entry = static_cast<const std::uint8_t*>(funcEntry);
    const std::uint32_t width = s.adr32 ? 4 : 2;
    if (entry < s.image + hdr(Hdr::PntFunc) || entry + width > s.image + s.imageSize)
        return fail("Адрес функции вне таблицы функций!");
    const std::uint32_t k = s.adr32 ? rd32(entry) : rd16(entry);
    logCall("CallFunc " + std::to_string(k));
    if (k >= functionCount) return fail("Неизвестная функция " + std::to_string(k) + "!");
    std::int32_t r = 0;
    status = runBlock(k, entry, r);
    // Switches that make one function return a wrong address: none at all
    // (NULL) or one past the next block.
    if (status == 0 && switchValue("MOVRA_SIMFW_NULL_RESULT") == functionTable[k].NameFunc) r = 0;
    if (status == 0 && switchValue("MOVRA_SIMFW_BAD_RESULT") == functionTable[k].NameFunc) r += 2;
    if (status == 0 && result) *result = r;
    return status;
}

// The user function: unpacks a record file of little-endian 16-bit samples,
// four channels interleaved, into the graph channels.
static std::int32_t simfwIndividualFunc(const char* path) {
    Sim& s = sim();
    logCall(std::string("IndividualFunc ") + (path ? path : "-"));
    std::int32_t status = 0;
    if (forcedFailure("MOVRA_SIMFW_INDIVIDUAL_FAIL", "Ошибка разбора записи", status)) return status;
    if (!path) return fail("Не задан файл записи!");
    std::vector<std::uint8_t> b;
    if (const std::int32_t st = loadDiskFile(path, b, kRecordFileMaxBytes, "Файл")) return st;
    const std::uint32_t count = std::uint32_t(b.size() / (2 * kGrafUsed));
    if (count == 0) return fail(std::string("Файл записи пуст: ") + path);
    TRIFaceGUI& f = s.iface;
    for (int c = 0; c < kGrafUsed; ++c) {
        s.graf[c].resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            s.graf[c][i] = double(std::int16_t(rd16(b.data() + 2 * (i * kGrafUsed + c))));
        f.GrafChannels[c].Data = s.graf[c].data();
    }
    f.GrafCount = count;
    f.GrafMode = 1;
    return 0;
}

MOVRA_PLUGIN_EXPORT TRIFaceGUI* InitDllIFace(void) {
    Sim& s = sim();
    s.fileSwitches.clear();
    logCall("InitDllIFace");
    s.ready = false;
    s.workMem = nullptr;
    s.image = nullptr;
    TRIFaceGUI& f = s.iface;
    std::memset(&f, 0, sizeof f);
    f.TblFunc = functionTable;
    f.CountFunc = functionCount;
    f.CallFunc = simfwCallFunc;
    f.Exchange = simfwExchange;
    f.Init = simfwInit;
    f.Cleanup = simfwCleanup;
    f.IndividualFunc = simfwIndividualFunc;
    const std::string sign = switchValue("MOVRA_SIMFW_SIGN");
    f.Sign = sign.empty() ? kDefaultSign : std::uint32_t(std::strtoul(sign.c_str(), nullptr, 0));
    fillGraphs();
    return &f;
}

}  // extern "C"
