#include "platform/modbus_crc.h"

#include <array>

namespace movra {
namespace {

// The two 256-byte tables of the serial-line standard: for an index i (the low
// register byte XOR the data byte) the byte XORed into the first-sent half and
// the value the second-sent half becomes.
struct CrcTables {
    std::array<std::uint8_t, 256> hi{};
    std::array<std::uint8_t, 256> lo{};
    constexpr CrcTables() {
        for (int i = 0; i < 256; ++i) {
            std::uint16_t c = static_cast<std::uint16_t>(i);
            for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
            hi[i] = static_cast<std::uint8_t>(c & 0xFF);
            lo[i] = static_cast<std::uint8_t>(c >> 8);
        }
    }
};
constexpr CrcTables kTables;

}  // namespace

std::uint16_t ModbusCRC16(const std::uint8_t* data, std::size_t len) {
    std::uint8_t first = 0xFF;   // the byte sent first (the register's low half)
    std::uint8_t second = 0xFF;  // the byte sent second (the register's high half)
    for (std::size_t i = 0; i < len; ++i) {
        const std::uint8_t idx = first ^ data[i];
        first = second ^ kTables.hi[idx];
        second = kTables.lo[idx];
    }
    return static_cast<std::uint16_t>((first << 8) | second);
}

void appendModbusCRC(std::uint8_t* data, std::size_t len) {
    const std::uint16_t crc = ModbusCRC16(data, len);
    data[len] = static_cast<std::uint8_t>(crc >> 8);
    data[len + 1] = static_cast<std::uint8_t>(crc & 0xFF);
}

bool checkModbusCRC(const std::uint8_t* frame, std::size_t len) {
    if (len < 3) return false;
    const std::uint16_t crc = ModbusCRC16(frame, len - 2);
    return frame[len - 2] == static_cast<std::uint8_t>(crc >> 8) && frame[len - 1] == static_cast<std::uint8_t>(crc & 0xFF);
}

}  // namespace movra
