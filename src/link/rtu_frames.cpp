#include "link/rtu_frames.h"

#include "platform/modbus_crc.h"

namespace movra {
namespace {

constexpr std::size_t kMaxFrame = 256;
constexpr std::size_t kMinFrame = 5;  // unit, function, one byte, CRC

// A whole frame with a good CRC at the start of the bytes: its length; 0 when
// more bytes could make one; -1 when none starts here. `scanUnknown` lets a
// function of unknown length end wherever a CRC first holds.
int frameAt(const std::uint8_t* b, std::size_t n, std::uint8_t requestFn, std::uint32_t requestExpected,
            bool scanUnknown) {
    const int len = rtuAnswerLength(b, n, requestFn, requestExpected);
    if (len == 0) return 0;
    if (len > 0) {
        if (n < std::size_t(len)) return 0;
        return checkModbusCRC(b, std::size_t(len)) ? len : -1;
    }
    if (!scanUnknown) return -1;
    const std::size_t top = n < kMaxFrame ? n : kMaxFrame;
    for (std::size_t l = kMinFrame; l <= top; ++l)
        if (checkModbusCRC(b, l)) return int(l);
    return n < kMaxFrame ? 0 : -1;
}

}  // namespace

int rtuAnswerLength(const std::uint8_t* b, std::size_t n, std::uint8_t requestFn, std::uint32_t requestExpected) {
    if (n < 2) return 0;
    const std::uint8_t fn = b[1];
    if (fn & 0x80) return 5;  // unit, function | 0x80, exception code, CRC
    switch (fn) {
        case 0x01: case 0x02: case 0x03: case 0x04:
            return n < 3 ? 0 : 5 + b[2];
        case 0x05: case 0x06: case 0x0F: case 0x10:
            return 8;
        case 0x2B: {
            // Unit, 2B, 0E, read code, conformity, more, next object, count,
            // then each object as id, length, bytes.
            if (n < 8) return 0;
            std::size_t pos = 8;
            for (int k = 0; k < b[7]; ++k) {
                if (pos + 2 > n) return 0;
                pos += 2 + b[pos + 1];
                if (pos + 2 > kMaxFrame) return -1;
            }
            return int(pos + 2);
        }
        default:
            break;
    }
    if (fn == requestFn && requestExpected >= kMinFrame && requestExpected < 255) return int(requestExpected);
    return -1;
}

RtuSplit splitRtuAnswers(const std::uint8_t* b, std::size_t n, std::uint8_t requestFn, std::uint32_t requestExpected) {
    RtuSplit s;
    std::size_t pos = 0;
    while (pos < n) {
        const int len = frameAt(b + pos, n - pos, requestFn, requestExpected, true);
        if (len > 0) {
            s.frames.push_back({pos, std::size_t(len)});
            pos += std::size_t(len);
            continue;
        }
        // Bytes of no frame, or the start of one still arriving: a whole frame
        // further on shows which (only a known length is trusted there, so
        // that a CRC that holds by chance inside noise is not taken).
        std::size_t next = pos + 1;
        while (next + kMinFrame <= n && frameAt(b + next, n - next, requestFn, requestExpected, false) <= 0) ++next;
        if (next + kMinFrame > n) break;
        pos = next;
    }
    s.restAt = pos < n ? pos : n;
    return s;
}

}  // namespace movra
