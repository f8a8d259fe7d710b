#include "gen/work_memory.h"

#include <algorithm>
#include <numeric>

#include "platform/cp1251.h"

namespace movra {

int firstCurrentParam(const std::vector<TParam>& params) {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].Kind.contains(QLatin1String("TEK"))) return int(i);
    return -1;
}

std::uint32_t bitAreaBytes(int nBit, bool adr32) {
    if (nBit < 0) nBit = 0;
    // 32-bit words: the padding word, the word that ends with the fictitious
    // bit, and the full words. Below 32 bits that is 8 bytes; from 32 bits on
    // 8 bytes per started group of 32 would be more than the structure
    // declares, and the offsets must match the structure.
    if (adr32) return 4u * (std::uint32_t(nBit) / 32u + 2u);
    return 4u * ((std::uint32_t(nBit) + 1u + 31u) / 32u);
}

bool bitAreaHasPadding(int nBit, bool adr32) {
    if (adr32) return true;
    return (nBit / 16) % 2 == 0;
}

int fictS16Count(int nS16) {
    const int e = (nS16 + 1 + 1) / 2 * 2;  // nS16 + 1 rounded up to even
    return e - nS16 + 1;
}

int stateArrayCount(int sizeRam, bool adr32) {
    const int unit = adr32 ? 8 : 4;
    return 2 * ((sizeRam + unit - 1) / unit);
}

int nvStateArrayCount(int sizeNV) { return 2 * ((sizeNV + 3) / 4); }

namespace {

// Start of the run of decimal digits that ends the name, or -1 when the name
// does not end in a digit.
qsizetype trailingDigits(const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s[i - 1] >= QLatin1Char('0') && s[i - 1] <= QLatin1Char('9')) --i;
    return i == s.size() ? -1 : i;
}

int compareBytes(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = std::uint8_t(a[i]), y = std::uint8_t(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Two digit runs as numbers of any length: leading zeros do not count.
int compareDigitRuns(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == QLatin1Char('0')) a = a.sliced(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0')) b = b.sliced(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareCompInstNames(const QString& a, const QString& b) {
    const qsizetype da = trailingDigits(a), db = trailingDigits(b);
    if (da >= 0 && da == db && QStringView(a).left(da) == QStringView(b).left(db))
        return compareDigitRuns(QStringView(a).sliced(da), QStringView(b).sliced(db));
    return compareBytes(toCp1251(a), toCp1251(b));
}

std::vector<int> stateOrder(const std::vector<int>& listFuncNum, const std::vector<OpisComponent_type>& components) {
    std::vector<int> order = listFuncNum;
    const auto name = [&](int i) -> const QString& {
        static const QString none;
        return i >= 0 && std::size_t(i) < components.size() ? components[std::size_t(i)].compInst : none;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return CompareCompInstNames(name(x), name(y)) < 0; });
    return order;
}

}  // namespace movra
