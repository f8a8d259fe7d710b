/*
 * Builds a small parameter image in memory and classifies images by layout. demoImage writes
 * little-endian 16-bit fields: a header of pointers and counts, one descriptor per setpoint and
 * current value, a number table per group, group records, setpoint defaults and an identification
 * block. imageLayout decides between a 16-bit and a 32-bit layout by which reserved range is all
 * 0xFF bytes, then reads the work memory and bit area sizes at that layout's offsets.
 */
#include "demo_image.h"

#include <algorithm>
#include <cstring>

namespace movra::drivesim {
namespace {

// Stores the low byte first.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
bool allFF(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
    // An image too short for the range does not match that layout.
    if (b.size() < at + n) return false;
    return std::all_of(b.begin() + long(at), b.begin() + long(at + n), [](std::uint8_t c) { return c == 0xFF; });
}

}  // namespace

std::vector<std::uint8_t> demoImage() {
    constexpr std::uint16_t kSetpoints = 8, kCurrent = 4, kDesc = 20;
    constexpr std::uint16_t pntUst = 92;
    // Worked offsets: pntTek is 92 + 8 × 20 = 252, numbers1 is 332 and numbers2 is 348. pntGroup
    // is 356 (a multiple of 4, as the static_assert requires), pntFunc is 392 and pntIdent is 408.
    constexpr std::uint16_t pntTek = pntUst + kSetpoints * kDesc;
    // Setpoint r is number r of group 1, current value k number k of group 2:
    // a number table per group (descriptor offsets), then the group records.
    constexpr std::uint16_t numbers1 = pntTek + kCurrent * kDesc;
    constexpr std::uint16_t numbers2 = numbers1 + 2 * kSetpoints;
    constexpr std::uint16_t pntGroup = numbers2 + 2 * kCurrent;
    constexpr std::uint16_t kGroups = 3, kGroupRec = 12;
    static_assert(pntGroup % 4 == 0);
    constexpr std::uint16_t pntFunc = pntGroup + kGroups * kGroupRec;
    // The function count written at offset 82 is 0, so the defaults start where the function area
    // would.
    constexpr std::uint16_t pntDefault = pntFunc;
    constexpr std::uint16_t pntIdent = pntDefault + 2 * kSetpoints;
    const char vendor[] = "Movra", product[] = "DRIVESIM", revision[] = "ver 1.00";
    std::vector<std::uint8_t> ident = {0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, 0x03};
    for (const auto& [id, text] : {std::pair<int, const char*>{0, vendor}, {1, product}, {2, revision}}) {
        ident.push_back(std::uint8_t(id));
        ident.push_back(std::uint8_t(std::strlen(text)));
        ident.insert(ident.end(), text, text + std::strlen(text));
    }
    // The identification block is 7 bytes plus 2 + length per text: 7 + 7 + 10 + 10 = 34 bytes, so
    // size is 408 + 34 = 442.
    const std::uint16_t size = std::uint16_t(pntIdent + ident.size());
    std::vector<std::uint8_t> b(size, 0);
    // Bytes 42 to 67 are exactly the range imageLayout tests first, so this image is read as the
    // 16-bit layout.
    std::fill(b.begin() + 42, b.begin() + 68, 0xFF);  // the reserved bytes; no constants, no formulas
    put16(b, 4, 0x1234);  // signature
    put16(b, 6, size);    // image size
    put16(b, 8, 4 + 256); // work memory: 4 bytes of bits, 256 bytes of words
    put16(b, 10, 0);      // non-volatile bytes
    put16(b, 18, 4);      // bit area
    put16(b, 68, pntGroup);
    put16(b, 70, kGroups);
    put16(b, 72, pntUst);
    put16(b, 74, kSetpoints);
    put16(b, 76, pntTek);
    put16(b, 78, kCurrent);
    put16(b, 80, pntFunc);
    put16(b, 82, 0);
    put16(b, 84, pntDefault);
    put16(b, 88, pntIdent);
    put16(b, 90, std::uint16_t(ident.size()));
    for (std::uint16_t r = 0; r < kSetpoints + kCurrent; ++r) {
        // For example, r = 9 is current value 1, at 252 + 20 = 272.
        const std::size_t d = (r < kSetpoints ? pntUst + r * kDesc : pntTek + (r - kSetpoints) * kDesc);
        // Parameter r gets word address 2r, so the twelve parameters take addresses 0 to 22.
        put16(b, d, std::uint16_t(2 * r));                        // word address
        put16(b, d + 2, std::uint16_t(-20000));                    // limits -20000..20000
        put16(b, d + 4, std::uint16_t(20000));
        // Only setpoint 1 carries the extra bits above the format.
        put16(b, d + 8, std::uint16_t(r == 1 ? 3 | (2 << 11) : 3)); // format int16, power
        const std::uint16_t group = r < kSetpoints ? 1 : 2, number = r < kSetpoints ? r : r - kSetpoints;
        // For example, setpoint 3 gets code 131 and current value 0 gets code 256.
        put16(b, d + 16, std::uint16_t(group * 128 + number));    // parameter code
        // The group's number table maps each number to its descriptor's offset.
        put16(b, (group == 1 ? numbers1 : numbers2) + 2 * number, std::uint16_t(d));
    }
    // Group 0 gets 0xFFFF with a count of 0, so it lists no parameters.
    const std::uint16_t records[kGroups][2] = {{0xFFFF, 0}, {numbers1, kSetpoints}, {numbers2, kCurrent}};
    for (std::uint16_t g = 0; g < kGroups; ++g) {
        put16(b, pntGroup + g * kGroupRec, records[g][0]);
        put16(b, pntGroup + g * kGroupRec + 2, records[g][1]);
    }
    // The defaults are 1000, 2000, up to 8000 for setpoints 0 to 7.
    for (std::uint16_t r = 0; r < kSetpoints; ++r) put16(b, pntDefault + 2 * r, std::uint16_t(1000 * (r + 1)));
    std::memcpy(b.data() + pntIdent, ident.data(), ident.size());
    return b;
}

bool imageLayout(const std::vector<std::uint8_t>& image, bool& adr32, std::uint32_t& workMemBytes,
                 std::uint32_t& bitBytes) {
    // The 16-bit layout is tried first, and an image from demoImage always passes this check.
    if (allFF(image, 42, 26)) {
        adr32 = false;
        workMemBytes = get16(image, 8);
        bitBytes = get16(image, 18);
    } else if (allFF(image, 80, 52)) {
        adr32 = true;
        workMemBytes = get32(image, 12);
        bitBytes = get32(image, 32);
    } else {
        return false;
    }
    // The bit area must fit inside work memory; the demo image has 4 bytes of bits within 260.
    return bitBytes <= workMemBytes;
}

}  // namespace movra::drivesim
