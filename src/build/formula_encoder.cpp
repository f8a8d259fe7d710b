/*
 * Encodes formula texts and constant values for the net compiler, builds the deduplicated constant
 * pool, and supplies the three-way comparators that its lists are sorted with. The index
 * comparators read their items from the shared netlist() tables, so they are valid only while
 * those tables hold the lists being sorted. BuildConstPool expects constants already ordered by a
 * constant comparator. Every text order goes through CompareTexts, which orders by CP1251 byte
 * value rather than by Unicode.
 */
#include "build/formula_encoder.h"

#include "build/component_model.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"
#include "platform/workstation.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace movra {

namespace {

// One recognised formula: its exact text, its code bytes, and how many of them are used, the last
// being the end mark.
struct KnownFormula {
    const char16_t* text;
    std::uint8_t code[10];
    int length;
};

// The formulas the firmware interprets, with their generic byte codes
// (operand, operator, operand per step, then 0xFF).
const KnownFormula kFormulas[] = {
    {u"((A-B)*C)/A", {0x00, 0x05, 0x01, 0x08, 0x01, 0x02, 0x09, 0x02, 0x00, 0xFF}, 10},
    {u"((B-C)*D)/A", {0x01, 0x05, 0x02, 0x08, 0x01, 0x03, 0x09, 0x02, 0x00, 0xFF}, 10},
    {u"!(A==B)", {0x00, 0x0B, 0x01, 0x08, 0x12, 0x08, 0xFF}, 7},
};

// Nets named 0_BIT sort first, then 1_BIT, then all others by CompareTexts. Example: X, 1_BIT and
// 0_BIT sort as 0_BIT, 1_BIT, X.
template <typename Net>
int compareBitNets(const std::vector<Net>& nets, int i, int j) {
    const QString& a = nets[i].NameNet;
    const QString& b = nets[j].NameNet;
    auto rank = [](const QString& n) {
        if (n == QStringLiteral("0_BIT")) return 0;
        if (n == QStringLiteral("1_BIT")) return 1;
        return 2;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra < 2) return 0;
    return CompareTexts(a, b);
}

template <typename Net>
int compareTypedNets(const std::vector<Net>& nets, int i, int j) {
    const Net& a = nets[i];
    const Net& b = nets[j];
    // A net with a constant index (not negative) comes first, ordered by that index; then formula
    // nets by IdxFrmNet; then the rest by name.
    auto cls = [](const Net& n) { return n.IdxConstNet >= 0 ? 0 : (n.IdxFrmNet >= 0 ? 1 : 2); };
    const int ca = cls(a), cb = cls(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return a.IdxConstNet < b.IdxConstNet ? -1 : (a.IdxConstNet > b.IdxConstNet ? 1 : 0);
    if (ca == 1) return a.IdxFrmNet < b.IdxFrmNet ? -1 : (a.IdxFrmNet > b.IdxFrmNet ? 1 : 0);
    return CompareTexts(a.NameNet, b.NameNet);
}

int compareBytes(const QByteArray& x, const QByteArray& y) {
    const qsizetype m = std::min(x.size(), y.size());
    const int r = m > 0 ? std::memcmp(x.constData(), y.constData(), static_cast<size_t>(m)) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
}

// The 4BYTE marks are tested before UST and TEK because they also contain those shorter marks; a
// prototype with neither mark ranks 0.
int paramClass(const QString& proto) {
    if (proto.contains(QStringLiteral("UST_4BYTE"))) return 2;
    if (proto.contains(QStringLiteral("UST"))) return 1;
    if (proto.contains(QStringLiteral("TEK_4BYTE"))) return 5;
    if (proto.contains(QStringLiteral("TEK"))) return 4;
    return 0;
}

}  // namespace

// Only an exact text match is encoded. In wide form each code byte is followed by a zero and the
// end mark becomes two 0xFF bytes, so "!(A==B)" gives 7 bytes narrow and 14 wide.
QByteArray EncodeFormula(const QString& text, bool wide) {
    for (const KnownFormula& f : kFormulas) {
        if (text != QStringView(f.text)) continue;
        QByteArray out;
        for (int k = 0; k + 1 < f.length; ++k) {
            out.append(static_cast<char>(f.code[k]));
            if (wide) out.append('\0');
        }
        out.append(static_cast<char>(0xFF));
        if (wide) out.append(static_cast<char>(0xFF));
        return out;
    }
    return {};
}

bool ParseConstValue(const QString& text, std::uint8_t pinType, std::uint32_t& value) {
    QString t = text.trimmed();
    const QChar sep = workstation().decimalSeparator;
    // With a comma separator, "1,5" parses as 1.5, while "1.5" is refused.
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.'))) return false;
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    // S16 rounds and keeps the low 16 bits, so -1 becomes 0xFFFF; any other pin type is accepted
    // with value 0.
    switch (pinType) {
    case nettype::Float:
        value = std::bit_cast<std::uint32_t>(static_cast<float>(v));
        return true;
    case nettype::S32:
        value = static_cast<std::uint32_t>(Round(v));
        return true;
    case nettype::S16:
        value = static_cast<std::uint32_t>(Round(v)) & 0xFFFFu;
        return true;
    default:
        value = 0;
        return true;
    }
}

// Equal values merge only when they are adjacent, so equal constants must sit together in
// sortedConsts. Example: values 5, 5, 7 give pool {5, 7} and ConstIndex 0, 0, 1.
int BuildConstPool(std::vector<std::uint32_t>& pool, const std::vector<int>& sortedConsts) {
    auto& comps = netlist().TblOpisComponentAll;
    pool.clear();
    for (int c : sortedConsts) {
        const std::uint32_t v = static_cast<std::uint32_t>(comps[c].ConstValue);
        if (pool.empty() || pool.back() != v) pool.push_back(v);
        comps[c].ConstIndex = static_cast<std::int32_t>(pool.size()) - 1;
    }
    return static_cast<int>(pool.size());
}

int CompareTexts(const QString& a, const QString& b) {
    // Character by character through the code page, without converting the
    // texts; a surrogate pair (one "?" in the code page) takes the slow way.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        const QChar ca = a[k], cb = b[k];
        // A surrogate falls back to comparing the whole converted texts, because a pair of QChars
        // is then a single code-page byte.
        if (ca.isSurrogate() || cb.isSurrogate()) return compareBytes(toCp1251(a), toCp1251(b));
        if (ca == cb) continue;
        const auto x = static_cast<unsigned char>(toCp1251Char(ca));
        const auto y = static_cast<unsigned char>(toCp1251Char(cb));
        if (x != y) return x < y ? -1 : 1;
    }
    // Every character after the common part is at least one byte.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareBitNets(int i, int j) { return compareBitNets(netlist().TblNetVar16, i, j); }
int CompareBitNetsAdr32(int i, int j) { return compareBitNets(netlist().TblNetVar32, i, j); }
int CompareTypedNets(int i, int j) { return compareTypedNets(netlist().TblNetVar16, i, j); }
int CompareTypedNetsAdr32(int i, int j) { return compareTypedNets(netlist().TblNetVar32, i, j); }

int CompareTextComp(int i, int j) {
    const auto& comps = netlist().TblOpisComponentAll;
    const int r = CompareTexts(comps[i].PinNet(1), comps[j].PinNet(1));
    if (r != 0) return r;
    return CompareTexts(comps[i].compValue, comps[j].compValue);
}

int CompareParamComp(int i, int j) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto& a = comps[i];
    const auto& b = comps[j];
    // Different instances order by prototype class, then by the number after a prefix of four
    // characters (USTD, TEKD) or three; an unparsable number makes the pair equal.
    if (a.compInst == b.compInst) return 0;
    const int ca = paramClass(a.originalName), cb = paramClass(b.originalName);
    if (ca != cb) return ca < cb ? -1 : 1;
    const int cut = (a.compInst.contains(QStringLiteral("USTD")) || a.compInst.contains(QStringLiteral("TEKD"))) ? 4 : 3;
    std::int32_t na = 0, nb = 0;
    if (!TryStrToInt(QStringView(a.compInst).mid(cut), na) || !TryStrToInt(QStringView(b.compInst).mid(cut), nb))
        return 0;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int CompareConstFloat(int i, int j) {
    const auto& comps = netlist().TblOpisComponentAll;
    // ConstValue holds the single's bit pattern, so -1.0 sorts before 2.0 even though its bits are
    // larger as unsigned.
    const float a = std::bit_cast<float>(static_cast<std::uint32_t>(comps[i].ConstValue));
    const float b = std::bit_cast<float>(static_cast<std::uint32_t>(comps[j].ConstValue));
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int CompareConstInt(int i, int j) {
    const auto& comps = netlist().TblOpisComponentAll;
    const auto a = static_cast<std::uint32_t>(comps[i].ConstValue);
    const auto b = static_cast<std::uint32_t>(comps[j].ConstValue);
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace movra
