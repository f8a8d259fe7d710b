#pragma once
// A tiny compiled project for the image tests, laid out by hand: one float
// setpoint (two records), one s16 setpoint whose visibility comes from an s16
// net, one current value without a net, two function blocks, one constant of
// each of the float and s16 pools, one formula.
//
// Work memory of the generic target (bytes): float area 0 (F1 at 0,
// Fict_Float 4), s32 area 8 (Fict_S32 8), s16 area 12 (S1 12, V16 14,
// Fict_S16_1 16); bit B1 has number 16 (32 in the 32-bit layouts), the
// fictitious bit 17 (33). The TMS320 target counts 16-bit words: halve them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "compiler/component_model.h"
#include "core/project_model.h"
#include "gen/gen_run.h"
#include "gen/mem_image.h"
#include "gen/work_memory.h"
#include "gen_fixture.h"

namespace movra::test {

// "0A 0b 1c" -> bytes; blanks and line breaks are ignored.
inline QByteArray hexBytes(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('\n', "")); }

// Little-endian helpers for writing expected bytes.
inline QByteArray le16(std::uint32_t v) {
    QByteArray b;
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return b;
}
inline QByteArray le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// CRC-16/MODBUS, bit by bit: poly 0xA001 reflected, start 0xFFFF. Returns the
// standard value (its low byte is sent first).
inline std::uint16_t bitwiseCrc16Modbus(const QByteArray& data, qsizetype from) {
    std::uint16_t crc = 0xFFFF;
    for (qsizetype i = from; i < data.size(); ++i) {
        crc ^= std::uint8_t(data[i]);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

struct TinyProject : GenProject {
    WorkMemSources src;
    WorkMemLayout layout;
    MemImageSources img;

    TinyProject(bool adr32, int target) {
        const int t = target;
        const std::uint32_t bit0 = adr32 ? 32 : 16;
        auto placedNet = [&](const char* name, std::uint32_t adr) {
            const int i = net(QString::fromLatin1(name));
            net16[std::size_t(i)].AdrNet = std::uint16_t(adr);
            net32[std::size_t(i)].AdrNet = adr;
        };
        placedNet("F1", 0);
        placedNet("S1", 12 / t);
        placedNet("B1", bit0);
        placedNet("V16", 14 / t);
        bits = {2};
        floats = {0};
        s16s = {1, 3};
        funcNum = {3, 4};

        auto comp = [&](const char* inst, const char* proto, std::uint8_t k, int pins) -> OpisComponent_type& {
            OpisComponent_type c;
            c.compInst = QString::fromLatin1(inst);
            c.originalName = QString::fromLatin1(proto);
            c.KindComp = k;
            c.CountPin = std::uint16_t(pins);
            components.push_back(c);
            return components.back();
        };
        comp("UST1", "UST_FLOAT", kind::Param, 1).setPinNet(1, QStringLiteral("F1"));
        {
            OpisComponent_type& c = comp("UST2", "UST_S16_VIS", kind::Param, 2);
            c.setPinNet(1, QStringLiteral("S1"));
            c.setPinNet(2, QStringLiteral("V16"));
        }
        comp("TEK1", "TEK_S16", kind::Param, 1);
        {
            OpisComponent_type& c = comp("MB1", "AND", kind::Function, 3);
            c.NumOpisFunc = 5;
            c.SizeRam = 4;
            c.AdrRam = 20 / t;
            c.setPinNet(1, QStringLiteral("B1"));
            c.setPinType(1, nettype::Bit);
            c.setPinType(2, nettype::Bit);  // unconnected: the fictitious bit
            c.setPinNet(3, QStringLiteral("S1"));
            c.setPinType(3, nettype::S16);
        }
        {
            OpisComponent_type& c = comp("ADD1", "ADD", kind::Function, 2);
            c.NumOpisFunc = 2;
            c.SizeNV = 2;
            c.AdrNV = 8 / t;
            c.setPinNet(1, QStringLiteral("F1"));
            c.setPinType(1, nettype::Float);
            c.setPinType(2, nettype::Float);  // unconnected: Fict_Float
        }

        auto prm = [&](const char* name, const char* kindText, int gr, int num, std::uint32_t flg, int comp) -> TParam& {
            TParam p;
            p.Name = QString::fromLatin1(name);
            p.Kind = QString::fromLatin1(kindText);
            p.IDGR = std::uint8_t(gr);
            p.IDPRM = std::uint8_t(num);
            p.FLGPRM = flg;
            p.CompIndex = comp;
            params.push_back(p);
            return params.back();
        };
        {
            TParam& p = prm("P1", "UST", 0, 1, 0x1001, 0);  // format 1, two decimals
            p.LOWLIM = 10;
            p.HIGHLIM = 100;
            p.UNITRAZM = 3;
            p.SHORTNAME = 0x44434241;  // "ABCD"
            p.VER = 1;
            p.ID = 1001;
            p.DEFAULTSET = 50;
        }
        {
            TParam& p = prm("P1", "UST", 99, 99, 0, 0);  // its high word
            p.LOWLIM = 0x1111;
            p.HIGHLIM = 0x2222;
            p.VER = 2;
            p.DEFAULTSET = 3;
        }
        {
            TParam& p = prm("P2", "UST", 2, 0, 0x20000003, 1);  // format 3, _VISIBLE
            p.LOWLIM = 0xFFFF;
            p.HIGHLIM = 5;
            p.UNITRAZM = 7;
            p.ID = 1002;
            p.DEFAULTSET = 4;
        }
        {
            TParam& p = prm("T1", "TEK", 0, 0, 2, 2);
            p.UNITRAZM = 1;
            p.SHORTNAME = 0x31;
            p.VER = 0xFFFF;
            p.ID = 2001;
        }

        src = sources();

        layout.setpointCount = 3;
        layout.nBit = 1;
        layout.nFloat = 1;
        layout.nS16 = 2;
        layout.fictBit = bit0 + 1;
        layout.pntFloat = 0;
        layout.pntS32 = 8 / t;
        layout.pntS16 = 12 / t;
        layout.fictFloat = 4 / t;
        layout.fictS32 = 8 / t;
        layout.fictS16 = 16 / t;

        img.poolConstFloat = {0x3F800000};
        img.poolConstS16 = {7};
        img.formulaCode = {hexBytes("01 02 03")};
        img.formulaCodeTMS = {hexBytes("0A 0B")};
        img.sign = 0x1234;
        img.yesLedName = true;
        img.vendorName = QStringLiteral("AB");
        img.productCode = QStringLiteral("XY");
        img.verNumber = 12;
        img.verDigits = 1;
        img.countFuncMB = 1;
        img.paramsOut = &params;
    }

    // Stands in for the work-memory headers: the header fields they store.
    static void ramHeaderFields(const GenRun& run) {
        setMemHeaderField(run, MemField::SizeAllPrm, 40);
        setMemHeaderField(run, MemField::SizeAllNV, 16);
        setMemHeaderField(run, MemField::PntFloat, 0);
        setMemHeaderField(run, MemField::PntS32, 8);
        setMemHeaderField(run, MemField::PntS16, 12);
        setMemHeaderField(run, MemField::SizeBit, 4);
        setMemHeaderField(run, MemField::PntState, 24);
        setMemHeaderField(run, MemField::CrcNV, 0xBEEF);
    }

    // One image run; the image is left in MicroProgStream().
    void run(GenRun& r) {
        BeginMemImage(r, img);
        ramHeaderFields(r);
        FinishMemImage(r, src, layout, img);
    }
};

// The identification block of the tiny project as sent (27 bytes).
inline QByteArray tinyIdentBlock() {
    return hexBytes("2B 0E 01 01 00 00 03") + hexBytes("00 02") + QByteArray("AB") + hexBytes("01 02") + QByteArray("XY") +
           hexBytes("02 0A") + QByteArray("ver    1.2");
}

}  // namespace movra::test
