#pragma once
// Upper-case hexadecimal written straight into a character buffer, for the
// generated headers' per-line addresses (IntToHex builds and converts a text
// per call).
#include <QChar>

#include <cstdint>

namespace movra {

// The digits of v, at least `digits` of them (as IntToHex: zeros in front,
// never cut), at d; d is moved past them. At most 16 characters: a width
// above 16 counts as 16.
inline void appendUpperHex(QChar*& d, std::uint64_t v, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    int n = 1;
    while (n < 16 && (v >> (4 * n)) != 0) ++n;
    if (n < digits) n = digits < 16 ? digits : 16;
    for (int i = n - 1; i >= 0; --i) *d++ = QLatin1Char(kHex[(v >> (4 * i)) & 0xF]);
}

}  // namespace movra
