#include "compiler/sort_orders.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "compiler/component_model.h"
#include "compiler/cp1251_append.h"
#include "compiler/func_order.h"
#include "platform/cp1251.h"
#include "platform/delphi_numerics.h"

namespace movra {

namespace {

template <typename T>
int cmp3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

const OpisComponent_type& comp(int i) { return netlist().TblOpisComponentAll[static_cast<std::size_t>(i)]; }

template <typename Net>
int compareBitNets(const std::vector<Net>& nets, int i, int j) {
    auto rank = [](const QString& n) {
        if (n == u"0_BIT") return 0;
        if (n == u"1_BIT") return 1;
        return 2;
    };
    const QString& a = nets[static_cast<std::size_t>(i)].NameNet;
    const QString& b = nets[static_cast<std::size_t>(j)].NameNet;
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return cmp3(ra, rb);
    return ra < 2 ? 0 : CompareTexts(a, b);
}

template <typename Net>
int compareTypedNets(const std::vector<Net>& nets, int i, int j) {
    const Net& a = nets[static_cast<std::size_t>(i)];
    const Net& b = nets[static_cast<std::size_t>(j)];
    auto cls = [](const Net& n) { return n.IdxConstNet >= 0 ? 0 : (n.IdxFrmNet >= 0 ? 1 : 2); };
    const int ca = cls(a), cb = cls(b);
    if (ca != cb) return cmp3(ca, cb);
    if (ca == 0) return cmp3(a.IdxConstNet, b.IdxConstNet);
    if (ca == 1) return cmp3(a.IdxFrmNet, b.IdxFrmNet);
    return CompareTexts(a.NameNet, b.NameNet);
}

// Class of a parameter component by its prototype: setpoints, 32-bit
// setpoints, current values, 32-bit current values.
int paramCompClass(const QString& proto) {
    if (proto.contains(u"UST_4BYTE")) return 2;
    if (proto.contains(u"UST")) return 1;
    if (proto.contains(u"TEK_4BYTE")) return 5;
    if (proto.contains(u"TEK")) return 4;
    return 0;
}

// Start of the run of decimal digits that ends the text; size() when none.
qsizetype trailingDigits(const QString& s) {
    qsizetype k = s.size();
    while (k > 0 && s[k - 1] >= u'0' && s[k - 1] <= u'9') --k;
    return k;
}

// Two runs of decimal digits by value, of any length.
int compareDigitRuns(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == u'0') a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0') b = b.mid(1);
    if (a.size() != b.size()) return cmp3(a.size(), b.size());
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareBytes(const QByteArray& x, const QByteArray& y) {
    const qsizetype n = std::min(x.size(), y.size());
    const int r = n > 0 ? std::memcmp(x.constData(), y.constData(), static_cast<std::size_t>(n)) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    return cmp3(x.size(), y.size());
}

}  // namespace

int CompareTexts(const QString& a, const QString& b) {
    // Character by character through the code page, without converting the
    // texts; a surrogate pair (one "?" in the code page) takes the slow way.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        const QChar ca = a[k], cb = b[k];
        if (ca.isSurrogate() || cb.isSurrogate()) return compareBytes(toCp1251(a), toCp1251(b));
        if (ca == cb) continue;
        const auto x = static_cast<unsigned char>(toCp1251Char(ca));
        const auto y = static_cast<unsigned char>(toCp1251Char(cb));
        if (x != y) return x < y ? -1 : 1;
    }
    // Every character after the common part is at least one byte.
    return cmp3(a.size(), b.size());
}

bool LeadingNumber(const QString& text, std::uint16_t& out) {
    const qsizetype dash = text.indexOf(u'-');
    const QString head = (dash < 0 ? text : text.left(dash)).trimmed();
    std::int32_t v = 0;
    if (!TryStrToInt(head, v) || v < 0 || v > 65535) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

int CompareNumberedTexts(const QString& a, const QString& b) {
    if (a == b) return 0;
    std::uint16_t na = 0, nb = 0;
    const bool ha = LeadingNumber(a, na);
    const bool hb = LeadingNumber(b, nb);
    if (ha && hb) return cmp3(na, nb);
    if (ha) return -1;
    if (hb) return 1;
    return CompareTexts(a, b);
}

int CompareFuncNum(int i, int j) { return cmp3(GetFuncNumFirst(i), GetFuncNumFirst(j)); }

int CompareCompInst(int i, int j) { return CompareCompInstNames(comp(i).compInst, comp(j).compInst); }

int CompareCompInstNames(const QString& a, const QString& b) {
    return CompareCompInstNames(a, trailingDigits(a), b, trailingDigits(b));
}

int CompareCompInstNames(const QString& a, qsizetype da, const QString& b, qsizetype db) {
    if (da == db && da < a.size() && db < b.size() && QStringView(a).left(da) == QStringView(b).left(db))
        return compareDigitRuns(QStringView(a).mid(da), QStringView(b).mid(db));
    return CompareTexts(a, b);
}

void StableSortByCompInstNames(std::vector<int>& items, const std::function<const QString&(int)>& name) {
    // CompareTexts orders two names as the bytes of their code-page forms
    // (the character loop gives the first differing byte, or the shorter
    // form first), so the forms are made once into one block and compared
    // with memcmp; names with a surrogate are compared as they are.
    struct Key {
        const QString* name;
        qsizetype digits;
        qsizetype at, size;  // the code-page form in `bytes`
        int item;
        bool plain;          // no surrogate: a character is a byte
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    QByteArray bytes;
    for (int item : items) {
        const QString& n = name(item);
        bool plain = true;
        for (QChar c : n) plain = plain && !c.isSurrogate();
        const qsizetype at = bytes.size();
        appendCp1251(bytes, n);
        keys.push_back({&n, trailingDigits(n), at, bytes.size() - at, item, plain});
    }
    const char* b = bytes.constData();
    const auto textOrder = [b](const Key& x, const Key& y) {
        const qsizetype n = std::min(x.size, y.size);
        const int r = n > 0 ? std::memcmp(b + x.at, b + y.at, static_cast<std::size_t>(n)) : 0;
        if (r != 0) return r < 0 ? -1 : 1;
        return cmp3(x.size, y.size);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& x, const Key& y) {
        const qsizetype da = x.digits, db = y.digits;
        if (da == db && da < x.name->size() && db < y.name->size()) {
            // Differing code-page prefixes mean differing prefixes.
            const bool maybeSame = !(x.plain && y.plain) || std::memcmp(b + x.at, b + y.at, static_cast<std::size_t>(da)) == 0;
            if (maybeSame && QStringView(*x.name).left(da) == QStringView(*y.name).left(db))
                return compareDigitRuns(QStringView(*x.name).mid(da), QStringView(*y.name).mid(db)) < 0;
        }
        return textOrder(x, y) < 0;
    });
    for (std::size_t k = 0; k < keys.size(); ++k) items[k] = keys[k].item;
}

int CompareOriginalName(int i, int j) { return CompareTexts(comp(i).originalName, comp(j).originalName); }

int CompareParamComp(int i, int j) {
    const OpisComponent_type& a = comp(i);
    const OpisComponent_type& b = comp(j);
    if (a.compInst == b.compInst) return 0;
    const int ca = paramCompClass(a.originalName), cb = paramCompClass(b.originalName);
    if (ca != cb) return cmp3(ca, cb);
    // The cut is decided by the first name for both.
    const int cut = (a.compInst.contains(u"USTD") || a.compInst.contains(u"TEKD")) ? 4 : 3;
    std::int32_t na = 0, nb = 0;
    if (!TryStrToInt(QStringView(a.compInst).mid(cut), na) || !TryStrToInt(QStringView(b.compInst).mid(cut), nb))
        return 0;
    return cmp3(na, nb);
}

int CompareTextComp(int i, int j) {
    const int r = CompareTexts(comp(i).PinNet(1), comp(j).PinNet(1));
    if (r != 0) return r;
    return CompareNumberedTexts(comp(i).compValue, comp(j).compValue);
}

int CompareConstFloat(int i, int j) {
    const float a = std::bit_cast<float>(static_cast<std::uint32_t>(comp(i).ConstValue));
    const float b = std::bit_cast<float>(static_cast<std::uint32_t>(comp(j).ConstValue));
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int CompareConstInt(int i, int j) {
    return cmp3(static_cast<std::uint32_t>(comp(i).ConstValue), static_cast<std::uint32_t>(comp(j).ConstValue));
}

int CompareBitNets(int i, int j) { return compareBitNets(netlist().TblNetVar16, i, j); }
int CompareBitNetsAdr32(int i, int j) { return compareBitNets(netlist().TblNetVar32, i, j); }
int CompareTypedNets(int i, int j) { return compareTypedNets(netlist().TblNetVar16, i, j); }
int CompareTypedNetsAdr32(int i, int j) { return compareTypedNets(netlist().TblNetVar32, i, j); }

void stableSortIndexes(std::vector<int>& list, IndexOrder order) {
    // Pairs of (item, position before the sort): the position is the last key,
    // so equal items keep their order whatever the order's other properties.
    std::vector<std::pair<int, std::size_t>> items;
    items.reserve(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) items.emplace_back(list[k], k);
    std::stable_sort(items.begin(), items.end(), [order](const auto& x, const auto& y) {
        const int r = order(x.first, y.first);
        if (r != 0) return r < 0;
        return x.second < y.second;
    });
    for (std::size_t k = 0; k < list.size(); ++k) list[k] = items[k].first;
}

}  // namespace movra
