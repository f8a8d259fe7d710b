/*
 * Checks the table-driven CRC-16/MODBUS routines against known frames and against a bit-by-bit
 * reference. ModbusCRC16 returns the two CRC bytes in sending order, with the first sent in its
 * high half. standardCrc16 swaps them into the usual value. appendModbusCRC writes the two bytes
 * after the data, and checkModbusCRC verifies a whole frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/modbus_crc.h"

namespace movra {
namespace {

// The textbook bit-by-bit CRC-16/MODBUS, returning the standard value (the byte
// sent first in its low half).
std::uint16_t bitwiseCrc(const std::uint8_t* p, std::size_t n) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Each step shifts right; when the bit shifted out is 1 the reflected polynomial 0xA001 is
        // folded in, the LSB-first form of CRC-16/MODBUS.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

TEST(ModbusCrc, KnownVectorsInSendingOrder) {
    const std::uint8_t read[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(ModbusCRC16(read, sizeof read), 0x840A);
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ModbusCRC16(digits, sizeof digits), 0x374B);
    // standardCrc16 swaps the halves back: 0x374B becomes 0x4B37, the well-known check value of
    // "123456789".
    EXPECT_EQ(standardCrc16(ModbusCRC16(digits, sizeof digits)), 0x4B37);
    // A frame as a drive sends it: 01 06 00 01 00 03 9A 9B.
    std::uint8_t frame[8] = {0x01, 0x06, 0x00, 0x01, 0x00, 0x03};
    appendModbusCRC(frame, 6);
    EXPECT_EQ(frame[6], 0x98);
    EXPECT_EQ(frame[7], 0x0B);
    EXPECT_TRUE(checkModbusCRC(frame, 8));
    // Flipping one bit of the last CRC byte must make the check fail.
    frame[7] ^= 1;
    EXPECT_FALSE(checkModbusCRC(frame, 8));
    // Two bytes checked as a whole frame are refused.
    EXPECT_FALSE(checkModbusCRC(frame, 2));
}

TEST(ModbusCrc, AgreesWithBitwiseRoutineOnRandomFrames) {
    // A fixed seed gives the same frames on every run; lengths 1 to 256 cover short and long
    // inputs.
    std::mt19937 rng(7);
    for (int n = 1; n <= 256; ++n) {
        std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
        for (auto& b : v) b = static_cast<std::uint8_t>(rng());
        const std::uint16_t ref = bitwiseCrc(v.data(), v.size());
        const std::uint16_t got = ModbusCRC16(v.data(), v.size());
        // The result holds the first-sent byte high, so its halves are compared crosswise with the
        // reference.
        ASSERT_EQ(got >> 8, ref & 0xFF) << n;
        ASSERT_EQ(got & 0xFF, ref >> 8) << n;
    }
}

}  // namespace
}  // namespace movra
