// The firmware memory image of the tiny project, byte for byte, in the four
// layouts and both targets. The expected bytes are worked out by hand from
// the layout rules; positions are noted beside them.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <tuple>

#include "mem_image_fixture.h"
#include "test_support.h"

namespace movra::test {
namespace {

struct ImageCase : ::testing::Test {
    ScopedUi ui;
    QTemporaryDir dir;
    QString pjk() const { return dir.filePath(QStringLiteral("tiny.pjk")); }
    void TearDown() override { ReleaseMicroProgStream(); }
};

// Checksum bytes 0..3 as the image must hold them: the CRC-16/MODBUS of bytes
// 4 to the end, low byte first, then two zero bytes.
void expectCrc(const QByteArray& image) {
    const std::uint16_t crc = bitwiseCrc16Modbus(image, 4);
    EXPECT_EQ(std::uint8_t(image[0]), crc & 0xFF);
    EXPECT_EQ(std::uint8_t(image[1]), crc >> 8);
    EXPECT_EQ(image[2], 0);
    EXPECT_EQ(image[3], 0);
}

// Header of a 16-bit image, bytes 4..91 (the checksum is checked apart).
QByteArray header16(std::uint32_t sizeImage, std::uint32_t pntConstFloat, std::uint32_t pntConstS16,
                    std::uint32_t adrRamMB1, std::uint32_t pntGroup, std::uint32_t pntUst, std::uint32_t pntTek,
                    std::uint32_t pntFunc, std::uint32_t pntDefault, std::uint32_t pntIdent) {
    QByteArray h;
    h += le16(0x1234);       // 4 Sign
    h += le16(sizeImage);    // 6
    h += le16(40) + le16(16) + le16(0) + le16(8) + le16(12) + le16(4);  // 8..18 from the work-memory layout
    h += le16(adrRamMB1);    // 20
    h += le16(1);            // 22 CountFuncMB
    h += le16(pntConstFloat) + le16(1);  // 24, 26
    h += le16(0) + le16(0);              // 28, 30 no s32 constants
    h += le16(pntConstS16) + le16(2);    // 32, 34: one constant + one formula
    h += le16(24);                       // 36 PntState
    h += le32(12);                       // 38 VerNumber
    h += QByteArray(26, char(0xFF));     // 42..67 reserved
    h += le16(pntGroup) + le16(3);       // 68, 70
    h += le16(pntUst) + le16(3);         // 72, 74
    h += le16(pntTek) + le16(1);         // 76, 78
    h += le16(pntFunc) + le16(2);        // 80, 82
    h += le16(pntDefault);               // 84
    h += le16(0xBEEF);                   // 86 CrcNV as stored by the non-volatile header
    h += le16(pntIdent) + le16(27);      // 88, 90
    return h;
}

TEST_F(ImageCase, Plain16GenericByteForByte) {
    TinyProject p(false, TargetGeneric);
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();

    QByteArray body;
    body += hexBytes("00 00 80 3F");  // 92 float constant
    body += hexBytes("07 00");        // 96 s16 constant
    body += hexBytes("E0 00");        // 98 formula pointer -> 224
    // 100 setpoint descriptors (20 bytes): P1, its high word, P2
    body += hexBytes("00 00 0A 00 64 00 03 02 01 10 00 00 41 42 43 44 01 00 01 00");
    body += hexBytes("02 00 11 11 22 22 03 02 00 00 00 00 00 00 00 00 00 00 02 00");
    body += hexBytes("0C 00 FF FF 05 00 07 00 03 00 00 20 00 00 00 00 00 01 00 00");
    // 160 current value T1: no net, so no address, limits or units
    body += hexBytes("00 00 00 00 00 00 00 00 02 00 00 00 31 00 00 00 00 00 FF FF");
    body += hexBytes("A0 00 64 00");  // 180 group 0: numbers 0 (T1 at 160) and 1 (P1 at 100)
    body += hexBytes("8C 00");        // 184 group 2: number 0 (P2 at 140)
    body += hexBytes("00 00");        // 186 alignment
    // 188 group table: groups 0, 1 (empty), 2; names from TblParam[g]
    body += hexBytes("B4 00 02 00 41 42 43 44 01 00 00 00");
    body += hexBytes("FF FF 00 00 00 00 00 00 E3 31 00 00");
    body += hexBytes("B8 00 01 00 00 00 00 00 00 01 00 00");
    body += hexBytes("01 02 03 00");  // 224 formula code, padded to even
    // 228 MB1: function 5, state 20, B1 (bit 16), fictitious bit 17, S1 (12)
    body += hexBytes("05 00 14 00 10 80 11 80 0C 00");
    // 238 ADD1: function 2, NV 8, F1 (0), Fict_Float (4)
    body += hexBytes("02 00 08 00 00 00 04 00");
    body += hexBytes("32 00 03 00 04 00");  // 246 defaults
    body += tinyIdentBlock();               // 252
    body += hexBytes("00");                 // 279 end padding

    ASSERT_EQ(image.size(), 280);
    EXPECT_EQ(image.mid(4, 88).toHex(' '), header16(280, 92, 96, 20, 188, 100, 160, 228, 246, 252).toHex(' '));
    EXPECT_EQ(image.mid(92).toHex(' '), body.toHex(' '));
    expectCrc(image);

    // The saved file is the image; the fields the rest of the build reads.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("tiny.mem"))), image);
    EXPECT_EQ(p.params[0].AdrVisible, 1);
    EXPECT_EQ(p.params[2].AdrVisible, 14);
    EXPECT_EQ(p.params[3].AdrVisible, 1);
    EXPECT_EQ(p.components[3].AdrMicroProg, 228);
    EXPECT_EQ(p.components[4].AdrMicroProg, 238);
    ASSERT_NE(MemHeader16(), nullptr);
    EXPECT_EQ(MemHeader32(), nullptr);
    EXPECT_EQ(MemHeader16()[p.components[4].AdrMicroProg], 0x02);  // header + AdrMicroProg addresses the entry
    EXPECT_TRUE(memImageWarnings().empty());
}

TEST_F(ImageCase, Plain16TmsCountsWordsAndSwapsTheIdentBlock) {
    TinyProject p(false, TargetTms);
    GenRun run(GenLayout::Plain16, TargetTms, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();

    QByteArray body;
    body += hexBytes("00 00 80 3F");  // 92 (46)
    body += hexBytes("07 00");        // 96 (48)
    body += hexBytes("70 00");        // 98 formula pointer -> word 112
    body += hexBytes("00 00 0A 00 64 00 03 02 01 10 00 00 41 42 43 44 01 00 01 00");  // 100 (50)
    body += hexBytes("01 00 11 11 22 22 03 02 00 00 00 00 00 00 00 00 00 00 02 00");  // high word at 0 + 1
    body += hexBytes("06 00 FF FF 05 00 07 00 03 00 00 20 00 00 00 00 00 01 00 00");  // S1 at word 6
    body += hexBytes("00 00 00 00 00 00 00 00 02 00 00 00 31 00 00 00 00 00 FF FF");  // 160 (80)
    body += hexBytes("50 00 32 00");  // 180 (90) group 0
    body += hexBytes("46 00");        // 184 (92) group 2
    body += hexBytes("00 00");
    body += hexBytes("5A 00 02 00 41 42 43 44 01 00 00 00");  // 188 (94)
    body += hexBytes("FF FF 00 00 00 00 00 00 E3 31 00 00");
    body += hexBytes("5C 00 01 00 00 00 00 00 00 01 00 00");
    body += hexBytes("0A 0B");                          // 224 (112) the TMS320 formula code
    body += hexBytes("05 00 0A 00 10 80 11 80 06 00");  // 226 (113)
    body += hexBytes("02 00 04 00 00 00 02 00");        // 236 (118)
    body += hexBytes("32 00 03 00 04 00");              // 244 (122)
    // 250 (125): the block in byte pairs exchanged; odd length: 00 then the last byte
    body += hexBytes("0E 2B 01 01 00 00 00 03 41 02 01 42 58 02 02 59 76 0A 72 65 20 20 20 20 2E 31 00 32");
    body += hexBytes("00 00");  // 278: to a multiple of 4

    ASSERT_EQ(image.size(), 280);
    EXPECT_EQ(image.mid(4, 88).toHex(' '), header16(140, 46, 48, 10, 94, 50, 80, 113, 122, 125).toHex(' '));
    EXPECT_EQ(image.mid(92).toHex(' '), body.toHex(' '));
    expectCrc(image);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("tiny_TMS.mem"))), image);
    EXPECT_EQ(p.params[2].AdrVisible, 7);
    EXPECT_EQ(p.components[4].AdrMicroProg, 118);
}

// Header of a 32-bit image, bytes 4..179.
QByteArray header32(std::uint32_t sizeImage, std::uint32_t pntConstFloat, std::uint32_t pntConstS16,
                    std::uint32_t pntGroup, std::uint32_t pntUst, std::uint32_t pntTek, std::uint32_t pntFunc,
                    std::uint32_t pntDefault, std::uint32_t pntIdent) {
    QByteArray h;
    h += le32(0x1234) + le32(sizeImage);                                       // 4, 8
    h += le32(40) + le32(16) + le32(0) + le32(8) + le32(12) + le32(4);         // 12..32
    h += le32(20) + le32(1);                                                   // 36 AdrRamMB1, 40 CountFuncMB
    h += le32(pntConstFloat) + le32(1) + le32(0) + le32(0) + le32(pntConstS16) + le32(2);  // 44..64
    h += le32(24);                                                             // 68 PntState
    h += le32(12) + le32(0);                                                   // 72, 76 VerNumber low, high
    h += QByteArray(52, char(0xFF));                                           // 80..131
    h += le32(pntGroup) + le32(3) + le32(pntUst) + le32(3) + le32(pntTek) + le32(1);  // 132..152
    h += le32(pntFunc) + le32(2) + le32(pntDefault) + le32(0xBEEF) + le32(pntIdent) + le32(27);  // 156..176
    return h;
}

TEST_F(ImageCase, Adr32GenericEndsRightAfterTheIdentBlock) {
    TinyProject p(true, TargetGeneric);
    GenRun run(GenLayout::Adr32, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();

    QByteArray body;
    body += hexBytes("00 00 80 3F");   // 180
    body += hexBytes("07 00");         // 184
    body += hexBytes("58 01 00 00");   // 186 formula pointer -> 344
    body += hexBytes("00 00");         // 190 alignment
    // 192 descriptors (24 bytes)
    body += hexBytes("00 00 00 00 0A 00 64 00 03 02 00 00 01 10 00 00 41 42 43 44 01 00 01 00");
    body += hexBytes("02 00 00 00 11 11 22 22 03 02 00 00 00 00 00 00 00 00 00 00 00 00 02 00");
    body += hexBytes("0C 00 00 00 FF FF 05 00 07 00 00 00 03 00 00 20 00 00 00 00 00 01 00 00");
    body += hexBytes("00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 31 00 00 00 00 00 FF FF");  // 264
    body += hexBytes("08 01 C0 00");  // 288 group 0 (16-bit entries in every layout)
    body += hexBytes("F0 00");        // 292 group 2
    body += hexBytes("00 00");        // 294
    body += hexBytes("20 01 00 00 02 00 00 00 41 42 43 44 01 00 00 00");  // 296 group table
    body += hexBytes("FF FF FF FF 00 00 00 00 00 00 00 00 E3 31 00 00");
    body += hexBytes("24 01 00 00 01 00 00 00 00 00 00 00 00 01 00 00");
    body += hexBytes("01 02 03 00");  // 344
    // 348 MB1 with the 32-bit bit mark; bit numbers from 32
    body += hexBytes("05 00 00 00 14 00 00 00 20 00 00 80 21 00 00 80 0C 00 00 00");
    body += hexBytes("02 00 00 00 08 00 00 00 00 00 00 00 04 00 00 00");  // 368 ADD1
    body += hexBytes("32 00 03 00 04 00");  // 384 defaults
    body += hexBytes("00 00");              // 390 alignment before the block
    body += tinyIdentBlock();               // 392, no padding after it

    ASSERT_EQ(image.size(), 419);
    EXPECT_EQ(image.mid(4, 176).toHex(' '), header32(419, 180, 184, 296, 192, 264, 348, 384, 392).toHex(' '));
    EXPECT_EQ(image.mid(180).toHex(' '), body.toHex(' '));
    expectCrc(image);
    ASSERT_NE(MemHeader32(), nullptr);
    EXPECT_EQ(MemHeader16(), nullptr);
}

TEST_F(ImageCase, IdFormsCarryTheParameterId) {
    struct Case {
        GenLayout layout;
        int target;
        int descSize, pntUst, pntTek, pntGroup, pntFunc, pntIdent, size;
    };
    // Id16 generic: header 92, constants to 100, descriptors of 24 bytes;
    // IdAdr32 generic: header 180, constants and the aligned pointer to 192,
    // descriptors of 28 bytes, end padding after the block.
    // Id16 TMS320: as Id16 generic, halved, up to the 2-byte formula code;
    // then the function table at 242, the block at 266 (28 bytes), end 296.
    const Case cases[] = {
        {GenLayout::Id16, TargetGeneric, 24, 100, 172, 204, 244, 268, 296},
        {GenLayout::IdAdr32, TargetGeneric, 28, 192, 276, 312, 364, 406, 436},
        {GenLayout::Id16, TargetTms, 24, 50, 86, 102, 121, 133, 148},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((generatorName(c.layout) + QString::number(c.target)).toStdString());
        const bool adr32 = isAdr32(c.layout);
        TinyProject p(adr32, c.target);
        GenRun run(c.layout, c.target, pjk());
        p.run(run);
        const QByteArray image = MicroProgStream();
        ASSERT_EQ(image.size(), c.size * c.target);
        EXPECT_EQ(memHeaderField(adr32, MemField::SizeImage), std::uint32_t(c.size));
        EXPECT_EQ(memHeaderField(adr32, MemField::PntUst), std::uint32_t(c.pntUst));
        EXPECT_EQ(memHeaderField(adr32, MemField::PntTek), std::uint32_t(c.pntTek));
        EXPECT_EQ(memHeaderField(adr32, MemField::PntGroup), std::uint32_t(c.pntGroup));
        EXPECT_EQ(memHeaderField(adr32, MemField::PntFunc), std::uint32_t(c.pntFunc));
        EXPECT_EQ(memHeaderField(adr32, MemField::PntIdent), std::uint32_t(c.pntIdent));
        EXPECT_EQ(image.size() % 4, 0);
        expectCrc(image);
        // The ID follows the version word; the high word record of P1 has
        // none.
        const qsizetype d0 = qsizetype(c.pntUst) * c.target;
        const qsizetype idAt = c.descSize - 4;
        EXPECT_EQ(image.mid(d0 + idAt, 4).toHex(' '), le32(1001).toHex(' '));
        EXPECT_EQ(image.mid(d0 + c.descSize + idAt, 4).toHex(' '), le32(0).toHex(' '));
        EXPECT_EQ(image.mid(d0 + 2 * c.descSize + idAt, 4).toHex(' '), le32(1002).toHex(' '));
        EXPECT_EQ(image.mid(qsizetype(c.pntTek) * c.target + idAt, 4).toHex(' '), le32(2001).toHex(' '));
    }
}

// Tables that are empty take no bytes and are marked as the firmware expects.
TEST_F(ImageCase, EmptyTablesAndAbsentGroups) {
    TinyProject p(false, TargetGeneric);
    p.img.poolConstFloat.clear();
    p.img.poolConstS16.clear();
    p.img.formulaCode.clear();
    p.img.formulaCodeTMS.clear();
    for (TParam& prm : p.params) prm.IDGR = prm.IDPRM = 99;
    p.funcNum.clear();
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    EXPECT_EQ(memHeaderField(false, MemField::PntConstFloat), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityConstFloat), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::PntConstS16), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityConstS16), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::PntUst), 92u);  // right after the header
    EXPECT_EQ(memHeaderField(false, MemField::PntGroup), 0xFFFFu);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityGroup), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::AdrRamMB1), 0xFFFFu);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityFunc), 0u);
    // Descriptors 92..172, defaults at 172, block at 178.
    EXPECT_EQ(memHeaderField(false, MemField::PntFunc), 172u);
    EXPECT_EQ(memHeaderField(false, MemField::PntIdent), 178u);
}

TEST_F(ImageCase, FormulasWithoutS16ConstantsAndGroupGaps) {
    TinyProject p(false, TargetGeneric);
    p.img.poolConstS16.clear();
    p.params[2].IDGR = 5;
    p.params[2].IDPRM = 3;  // group 5 numbers 0..3 with only 3 used
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();
    EXPECT_EQ(memHeaderField(false, MemField::PntConstS16), 0u);
    EXPECT_EQ(memHeaderField(false, MemField::QuantityConstS16), 1u);  // the formula pointer
    EXPECT_EQ(memHeaderField(false, MemField::QuantityGroup), 6u);
    // Descriptors at 100 (96 + 2-byte pointer + alignment); group 0 table at
    // 180 (2 words), group 5 table at 184: FFFF FFFF FFFF 8C00.
    EXPECT_EQ(image.mid(184, 8).toHex(' '), hexBytes("FF FF FF FF FF FF 8C 00").toHex(' '));
    const qsizetype groups = memHeaderField(false, MemField::PntGroup);
    EXPECT_EQ(groups, 192);
    for (int g = 1; g <= 4; ++g)
        EXPECT_EQ(image.mid(groups + 12 * g, 4).toHex(' '), hexBytes("FF FF 00 00").toHex(' ')) << g;
    EXPECT_EQ(image.mid(groups + 12 * 5, 4).toHex(' '), hexBytes("B8 00 04 00").toHex(' '));
    // Group 5 lies beyond the four-entry table: its name field stays zero.
    EXPECT_EQ(image.mid(groups + 12 * 5 + 4, 8).toHex(' '), QByteArray(8, '\0').toHex(' '));
}

// A float parameter whose next record is not its high word is described as
// one record and reported, and nothing is written past the table.
TEST_F(ImageCase, FloatWithoutSecondRecordIsReported) {
    TinyProject p(false, TargetGeneric);
    // T1 becomes a float current value at the table's end.
    p.components[2].setPinNet(1, QStringLiteral("F1"));
    p.params[3].FLGPRM = 1 | 0x20000000;  // _VISIBLE, but its last pin is the float
    p.components[2].CountPin = 1;
    // P2 becomes a float setpoint whose next record is T1 (format 1).
    p.components[1].setPinNet(1, QStringLiteral("F1"));
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();
    ASSERT_EQ(memImageWarnings().size(), 2u);
    EXPECT_TRUE(memImageWarnings()[0].contains(QStringLiteral("P2")));
    EXPECT_TRUE(memImageWarnings()[1].contains(QStringLiteral("T1")));
    // T1 keeps its own descriptor: address 0, its own format word.
    EXPECT_EQ(image.mid(160, 12).toHex(' '), hexBytes("00 00 00 00 00 00 01 00 01 00 00 20").toHex(' '));
    EXPECT_EQ(ui.sink.logLines().size(), 2);
    EXPECT_TRUE(ui.sink.logPanelShown());  // else the build's end leaves the lines unseen
}

// A visibility variable in the s32 area gives the next record its second word
// only when that record is the high word of the same parameter.
TEST_F(ImageCase, VisibleS32SecondWordOnlyIntoAHighWordRecord) {
    TinyProject p(false, TargetGeneric);
    p.net16.push_back(TNetVar{});
    p.net16.back().NameNet = QStringLiteral("V32");
    p.s32s = {4};
    p.components[2].CountPin = 2;
    p.components[2].setPinNet(2, QStringLiteral("V32"));
    p.params[3].FLGPRM |= 0x20000000;  // T1, the last record
    p.params[1].AdrVisible = 77;
    p.components[0].CountPin = 2;
    p.components[0].setPinNet(2, QStringLiteral("V32"));
    p.params[0].FLGPRM |= 0x20000000;  // P1, whose next record is its high word
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    EXPECT_EQ(p.params[0].AdrVisible, 8);   // s32 area
    EXPECT_EQ(p.params[1].AdrVisible, 10);  // its second word
    EXPECT_EQ(p.params[3].AdrVisible, 8);
    EXPECT_EQ(p.params.size(), 4u);
}

TEST_F(ImageCase, LimitAndUnitsVariables) {
    TinyProject p(false, TargetGeneric);
    // P2: limits from s16 nets on pins 2 (high) and 3 (low), units from pin 4.
    OpisComponent_type& c = p.components[1];
    c.CountPin = 4;
    c.setPinNet(2, QStringLiteral("V16"));
    c.setPinNet(3, QStringLiteral("S1"));
    c.setPinNet(4, QStringLiteral("V16"));
    p.params[2].FLGPRM = 3 | FlgLim | FlgFormat;
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();
    // address 12, low 12 (S1), high 14 (V16), units 14 (V16)
    EXPECT_EQ(image.mid(140, 8).toHex(' '), hexBytes("0C 00 0C 00 0E 00 0E 00").toHex(' '));
}

// A 4-byte parameter takes two records; with _LIM its limits come from s32
// variables and its high word record keeps zero limits and units.
TEST_F(ImageCase, FourByteParameterWithLimitVariables) {
    TinyProject p(false, TargetGeneric);
    for (const char* name : {"C32", "H32"}) {
        p.net16.push_back(TNetVar{});
        p.net16.back().NameNet = QString::fromLatin1(name);
    }
    p.s32s = {4, 5};  // s32 area at 8: C32 at 8, H32 at 12
    OpisComponent_type& c = p.components[0];
    c.originalName = QStringLiteral("UST_4BYTE");
    c.CountPin = 3;
    c.setPinNet(1, QStringLiteral("C32"));
    c.setPinNet(2, QStringLiteral("H32"));
    c.setPinNet(3, QStringLiteral("C32"));
    p.params[0].FLGPRM |= FlgLim;
    GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
    p.run(run);
    const QByteArray image = MicroProgStream();
    EXPECT_EQ(image.mid(100, 12).toHex(' '), hexBytes("08 00 08 00 0C 00 03 02 01 10 04 00").toHex(' '));
    EXPECT_EQ(image.mid(120, 20).toHex(' '),
              hexBytes("0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00").toHex(' '));
    EXPECT_TRUE(memImageWarnings().empty());
}

TEST_F(ImageCase, IdentVersionTextIgnoresTheLocale) {
    EXPECT_EQ(identVersionText(37000, 3), QByteArray("ver 37.000"));
    EXPECT_EQ(identVersionText(12, 1), QByteArray("ver    1.2"));
    EXPECT_EQ(identVersionText(5, 0), QByteArray("ver      5"));
    EXPECT_EQ(identVersionText(1234567, 2), QByteArray("ver 12345.67"));
}

TEST_F(ImageCase, OverlongTextsAndValuesStopTheRun) {
    {
        TinyProject p(false, TargetGeneric);
        p.img.vendorName = QString(256, QLatin1Char('v'));
        GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
        EXPECT_THROW(p.run(run), GenError);
        EXPECT_EQ(run.stage(), GenStep::IdentBlock);
    }
    {
        // Each text fits, the block of 7 + 122 + 122 + 12 bytes does not.
        EXPECT_THROW(buildIdentBlock(QString(120, QLatin1Char('v')), QString(120, QLatin1Char('p')), 1, 0), GenError);
        // Only the version object pushes it over: the run has reached the
        // version's stage, 20 in the ID form and "19" in its 32-bit form.
        for (const auto& [layout, adr32, text] :
             {std::tuple{GenLayout::Id16, false, QStringLiteral(u"Ошибка распределения памяти 20!")},
              std::tuple{GenLayout::IdAdr32, true, QStringLiteral(u"CreateTheSectionIDAdr32 -шаг № 19")},
              std::tuple{GenLayout::Plain16, false, QStringLiteral(u"Ошибка распределения памяти 22!")}}) {
            TinyProject p(adr32, TargetGeneric);
            p.img.vendorName = QString(120, QLatin1Char('v'));
            p.img.productCode = QString(120, QLatin1Char('p'));
            GenRun run(layout, TargetGeneric, pjk());
            EXPECT_THROW(p.run(run), GenError);
            EXPECT_EQ(run.stage(), GenStep::IdentVersion);
            EXPECT_EQ(run.failureText(), text);
        }
    }
    {
        TinyProject p(false, TargetGeneric);
        p.img.sign = 0x10000;
        GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
        EXPECT_THROW(p.run(run), GenError);
        GenRun run32(GenLayout::Adr32, TargetGeneric, pjk());
        TinyProject q(true, TargetGeneric);
        q.img.sign = 0x10000;
        EXPECT_NO_THROW(q.run(run32));
        EXPECT_EQ(memHeaderField(true, MemField::Sign), 0x10000u);
    }
    {
        TinyProject p(false, TargetGeneric);
        p.params[0].IDGR = 100;
        GenRun run(GenLayout::Plain16, TargetGeneric, pjk());
        EXPECT_THROW(p.run(run), GenError);
        EXPECT_EQ(run.stage(), GenStep::UstDescriptors);
    }
}

}  // namespace
}  // namespace movra::test
