#include "gen/work_memory.h"

#include <algorithm>
#include <numeric>

#include "compiler/sort_orders.h"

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

std::vector<int> stateOrder(const std::vector<int>& listFuncNum, const std::vector<OpisComponent_type>& components) {
    std::vector<int> order = listFuncNum;
    StableSortByCompInstNames(order, [&](int i) -> const QString& {
        static const QString none;
        return i >= 0 && std::size_t(i) < components.size() ? components[std::size_t(i)].compInst : none;
    });
    return order;
}

}  // namespace movra
