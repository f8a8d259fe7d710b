/*
 * Builds small netlists for generator tests. Each net name is entered in both a 16-bit and a
 * 32-bit net table at the same index, and the bit, float, s32 and s16 lists hold indices into
 * those tables rather than names. sources() hands out pointers to this object's own members, so
 * the GenProject must stay alive, at the same address, while the returned WorkMemSources is used.
 * leU16 and leU32 read little-endian values back out of generated byte images.
 */
#include "gen_fixture.h"

namespace movra::test {

// Both tables grow together, so the returned index is valid in each.
int GenProject::net(const QString& name) {
    TNetVar v;
    v.NameNet = name;
    net16.push_back(v);
    TNetVarAdr32 w;
    w.NameNet = name;
    net32.push_back(w);
    // The index of the new entry, later pushed into one of the typed lists by the caller.
    return int(net16.size()) - 1;
}

int GenProject::component(const QString& inst, const QString& proto, std::uint16_t sizeRam, std::uint16_t sizeNV) {
    OpisComponent_type c;
    c.compInst = inst;
    c.originalName = proto;
    c.SizeRam = sizeRam;
    c.SizeNV = sizeNV;
    c.KindComp = kind::Function;
    c.AdrRam = -7;  // left alone unless the layout assigns it
    c.AdrNV = -7;
    components.push_back(c);
    // The index in components, which funcNum refers to.
    return int(components.size()) - 1;
}

void GenProject::param(const QString& name, const QString& kind, int format, const QString& fullName) {
    TParam p;
    p.Name = name;
    p.Kind = kind;
    p.FullName = fullName;
    // The format is packed into FLGPRM by flgWithFormat, starting from no flags.
    p.FLGPRM = flgWithFormat(0, format);
    params.push_back(p);
}

WorkMemSources GenProject::sources() {
    WorkMemSources s;
    s.listNetBit = &bits;
    s.listNetFloat = &floats;
    s.listNetS32 = &s32s;
    s.listNetS16 = &s16s;
    s.netVar16 = &net16;
    s.netVar32 = &net32;
    s.components = &components;
    s.listFuncNum = &funcNum;
    s.params = &params;
    return s;
}

GenProject GenProject::example(bool longSetpoint) {
    GenProject p;
    // Net table order differs from list order: the lists index into it.
    const int torque = p.net(QStringLiteral("Torque"));
    const int count = p.net(QStringLiteral("Count"));
    p.bits.push_back(p.net(QStringLiteral("0_BIT")));
    p.bits.push_back(p.net(QStringLiteral("1_BIT")));
    // Zero-padded to two digits: b02 to b19, making 20 bits with the first two.
    for (int i = 2; i < 20; ++i) p.bits.push_back(p.net(QStringLiteral("b%1").arg(i, 2, 10, QLatin1Char('0'))));
    p.floats = {p.net(QStringLiteral("Speed")), p.net(QStringLiteral("2Ref")), torque};
    p.s32s = {count};
    for (const char* n : {"Mode", "Level", "_State", "W3"}) p.s16s.push_back(p.net(QString::fromLatin1(n)));
    p.component(QStringLiteral("UST1"), QStringLiteral("UST"), 0, 0);  // not a block function
    const int pi = p.component(QStringLiteral("PI1"), QStringLiteral("PI_REG"), 10, 6);
    const int andBlock = p.component(QStringLiteral("AND2"), QStringLiteral("AND"), 0, 0);
    // funcNum lists AND2 before PI1, the reverse of their order in components.
    p.funcNum = {andBlock, pi};
    p.param(QStringLiteral("Ust1"), QStringLiteral("UST"), 3, QStringLiteral(u"Уставка 1"));
    if (longSetpoint) {
        p.param(QStringLiteral("UstL"), QStringLiteral("UST_4BYTE"), 7, QStringLiteral(u"Длинная уставка"));
        // The same name appears a second time, with format 0 and no full name.
        p.param(QStringLiteral("UstL"), QStringLiteral("UST_4BYTE"), 0);
    } else {
        p.param(QStringLiteral("Ust2"), QStringLiteral("UST"), 3, QStringLiteral(u"Уставка скорости"));
    }
    p.param(QStringLiteral("Tek1"), QStringLiteral("TEK"), 3, QStringLiteral(u"Ток"));
    // A setpoint after the first current value is not in the non-volatile memory.
    p.param(QStringLiteral("Ust9"), QStringLiteral("UST"), 3, QStringLiteral(u"Поздняя"));
    return p;
}

// Fills only the four typed lists, naming nets by kind and position, with one UST and one TEK
// parameter.
GenProject GenProject::shape(int nBit, int nFloat, int nS32, int nS16) {
    GenProject p;
    for (int i = 0; i < nBit; ++i) p.bits.push_back(p.net(QStringLiteral("bit%1").arg(i)));
    for (int i = 0; i < nFloat; ++i) p.floats.push_back(p.net(QStringLiteral("f%1").arg(i)));
    for (int i = 0; i < nS32; ++i) p.s32s.push_back(p.net(QStringLiteral("l%1").arg(i)));
    for (int i = 0; i < nS16; ++i) p.s16s.push_back(p.net(QStringLiteral("w%1").arg(i)));
    p.param(QStringLiteral("Ust1"), QStringLiteral("UST"), 3, QStringLiteral("u"));
    p.param(QStringLiteral("Tek1"), QStringLiteral("TEK"), 3, QStringLiteral("t"));
    return p;
}

std::uint32_t leU16(const QByteArray& b, int off) {
    // Reads little-endian: bytes 0x34, 0x12 give 0x1234. A buffer too short returns a value above
    // 0xFFFF, which no real read can produce.
    if (b.size() < off + 2) return 0xDEADBEEF;
    return std::uint32_t(std::uint8_t(b[off])) | std::uint32_t(std::uint8_t(b[off + 1])) << 8;
}

std::uint32_t leU32(const QByteArray& b, int off) {
    if (b.size() < off + 4) return 0xDEADBEEF;
    // The low half is read at off and the high half at off + 2. Once the four-byte check passes,
    // both inner reads are in range.
    return leU16(b, off) | leU16(b, off + 2) << 16;
}

}  // namespace movra::test
