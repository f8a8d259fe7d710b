#pragma once
// Reading and writing console image bytes in the tests: little-endian
// fields, 8-bit text fields and an independent bit-by-bit CRC-16/MODBUS for
// the stored checksums.
#include <QByteArray>

#include <cstdint>

namespace movra::test {

inline std::uint16_t crc16(const QByteArray& b, qsizetype from, qsizetype to) {
    std::uint16_t crc = 0xFFFF;
    for (qsizetype i = from; i < to; ++i) {
        crc ^= std::uint8_t(b[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}
inline std::uint32_t le(const QByteArray& b, qsizetype at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return v;
}
inline QByteArray hex(const char* h) { return QByteArray::fromHex(h); }  // blanks are skipped
// Writes the n low bytes of v at `at`, little-endian.
inline void put(QByteArray& b, qsizetype at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// An 8-bit text field of n bytes.
inline QByteArray txt(const char* t, int n) {
    QByteArray b(t);
    b.append(n - b.size(), '\0');
    return b;
}

}  // namespace movra::test
