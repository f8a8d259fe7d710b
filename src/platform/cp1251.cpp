/*
 * Converts between UTF-16 text and single CP1251 bytes with two fixed tables: kHigh gives the
 * character of each byte from 0x80 to 0xBF, and arithmetic covers 0xC0 to 0xFF. ReverseTable
 * inverts both ranges for encoding and is built once, on first use. A character without a byte
 * becomes '?'.
 */
#include "platform/cp1251.h"

#include <array>

namespace movra {
namespace {

// 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F. 0x98 is unassigned and maps to U+0098
// as the Windows conversion does, so every byte round-trips.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

struct ReverseTable {
    // Index by code point below 0x2200; 0 means "no byte".
    std::array<unsigned char, 0x2200> map{};
    // Filled from the same two ranges the decoder uses, so each character a byte decodes to maps
    // back to that byte. An unfilled entry stays 0; that never clashes, because code points below
    // 0x80 are handled before the table is read.
    ReverseTable() {
        for (int i = 0; i < 64; ++i) map[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
        for (int i = 0; i < 64; ++i) map[0x0410 + i] = static_cast<unsigned char>(0xC0 + i);
    }
};

const ReverseTable& reverse() {
    static const ReverseTable t;
    return t;
}

}  // namespace

char toCp1251Char(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return static_cast<char>(u);
    // Code points at or above 0x2200, surrogates included, never reach the table and give '?'.
    if (u < 0x2200) {
        const unsigned char b = reverse().map[u];
        if (b) return static_cast<char>(b);
    }
    return '?';
}

QChar fromCp1251Char(char b) {
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x80) return QChar(u);
    if (u < 0xC0) return QChar(kHigh[u - 0x80]);
    return QChar(char16_t(0x0410 + (u - 0xC0)));
}

QByteArray toCp1251(QStringView text) {
    QByteArray out;
    // A surrogate pair shrinks to one byte, so there is at most one byte per UTF-16 unit; the
    // final resize trims the surplus.
    out.resize(text.size());
    char* d = out.data();
    qsizetype k = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character that CP1251 cannot hold: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            d[k++] = '?';
            ++i;
            continue;
        }
        d[k++] = toCp1251Char(c);
    }
    out.resize(k);
    return out;
}

QString fromCp1251(QByteArrayView bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = fromCp1251Char(bytes[i]);
    return out;
}

bool fitsCp1251(QStringView text) {
    for (QChar c : text) {
        // ASCII is skipped so that a real '?' is not taken for a failure. Any surrogate unit fails
        // here.
        if (c.unicode() >= 0x80 && toCp1251Char(c) == '?') return false;
    }
    return true;
}

}  // namespace movra
