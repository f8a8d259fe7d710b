#pragma once
// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF), table-driven.
#include <cstddef>
#include <cstdint>

namespace movra {

// The result holds the CRC byte a frame sends first in its high half and the
// byte sent second in its low half: over 01 03 00 00 00 01 it is 0x840A and the
// frame ends 84 0A. Writers put the high byte first; readers compare the last two
// frame bytes with high, then low byte. A length of 0 gives 0xFFFF.
std::uint16_t ModbusCRC16(const std::uint8_t* data, std::size_t len);

// The standard CRC value (low byte sent first), as files that store it high byte
// first need it: the bytes of ModbusCRC16 exchanged.
inline std::uint16_t standardCrc16(std::uint16_t modbusCrc16Result) {
    return static_cast<std::uint16_t>((modbusCrc16Result >> 8) | (modbusCrc16Result << 8));
}

// Appends the CRC of data[0..len) at data[len], data[len + 1] in sending order.
void appendModbusCRC(std::uint8_t* data, std::size_t len);
// True when the last two bytes of an RTU frame of `len` bytes (len >= 3) carry its CRC.
bool checkModbusCRC(const std::uint8_t* frame, std::size_t len);

}  // namespace movra
