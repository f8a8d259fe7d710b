#pragma once
// Upper-case hexadecimal written straight into a character buffer, for the
// generated headers' per-line addresses (IntToHex builds and converts a text
// per call); into QChar for texts, into char for headers built as bytes.
#include <QChar>

#include <cstdint>
#include <type_traits>

namespace movra {

// The digits of v, at least `digits` of them (as IntToHex: zeros in front,
// never cut), at d; d is moved past them. At most 16 characters: a width
// above 16 counts as 16.
template <typename Ch>
inline void appendUpperHex(Ch*& d, std::uint64_t v, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    int n = 1;
    while (n < 16 && (v >> (4 * n)) != 0) ++n;
    if (n < digits) n = digits < 16 ? digits : 16;
    for (int i = n - 1; i >= 0; --i) {
        if constexpr (std::is_same_v<Ch, QChar>) *d++ = QLatin1Char(kHex[(v >> (4 * i)) & 0xF]);
        else *d++ = kHex[(v >> (4 * i)) & 0xF];
    }
}

}  // namespace movra
