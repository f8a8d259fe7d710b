// The single-language console image: its primitives, its header and body
// laid out for small projects, worked out by hand, and the build entry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "compiler/component_model.h"
#include "consoleimage/console_image.h"
#include "consoleimage/pult_image.h"
#include "consoleimage/pult_stream.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "image_bytes.h"
#include "test_support.h"

namespace movra::test {
namespace {

// AlignStream4 pads with zero bytes up to the next multiple of 4, so a start of 129 gains 3 bytes
// and ends at 132 while 128 gains none; WriteFixText cuts or pads a text to the given character
// count, at one byte per character or, with the last argument true, two bytes per character, so 8
// characters take 16 bytes.
TEST(PultStreamTest, AlignmentTextsAndRecordSizes) {
    // The four starts cover every remainder modulo 4.
    for (int start : {128, 129, 130, 131}) {
        PultStream s;
        // The stream stands at position start afterwards, so every byte from start on is padding.
        s.fill(start, 1);
        AlignStream4(s);
        const int end = start == 128 ? 128 : 132;  // 0, 3, 2 and 1 zero bytes
        EXPECT_EQ(s.pos(), end) << start;
        EXPECT_EQ(s.bytes().mid(start), QByteArray(end - start, '\0'));
    }
    PultStream a, u, nul;
    WriteFixText(a, QStringLiteral("ABCDEFGHIJ"), 8, false);
    EXPECT_EQ(a.bytes(), QByteArray("ABCDEFGH"));
    // An empty wide text still takes the full 8 × 2 = 16 bytes.
    WriteFixText(u, QString(), 8, true);
    EXPECT_EQ(u.bytes(), QByteArray(16, '\0'));
    // The embedded NUL ends the text: the two characters are written as 1F 04 and 43 04, and the x
    // after the NUL is not written, so 12 zero bytes follow.
    WriteFixText(nul, QStringLiteral(u"Пу") + QChar(0) + QStringLiteral("x"), 8, true);
    EXPECT_EQ(nul.bytes(), hex("1F044304") + QByteArray(12, '\0'));
    // For the same 16-character name, the IdAdr32 layout takes 6 bytes more than Plain16.
    EXPECT_EQ(descriptorSize(PrmLayout::Plain16, 16), 44);
    EXPECT_EQ(descriptorSize(PrmLayout::IdAdr32, 16), 50);
    PultStream m;
    TDescriptorMenuPult menu;
    menu.Name = fixText8(QStringLiteral("M"), 16);
    WriteDescriptorMenuPult(m, menu);
    EXPECT_EQ(m.pos(), 32);
    EXPECT_EQ(textOffset(3, 2), 2);  // 1.5 rounds to even
    EXPECT_EQ(textOffset(5, 2), 2);  // 2.5 rounds to even
    EXPECT_EQ(structOffset(6, 2), 2);
    EXPECT_THROW(textOffset(65536, 1), ConsoleImageError);
}

// The first argument holds little-endian words 0x1234 and 0xABCD; the second divides the address
// column, so 1 gives byte offsets (0x0002) and 2 gives word offsets (0x0001). Lines end in CRLF
// and the last entry has no comma.
TEST(PultStreamTest, Listings) {
    EXPECT_EQ(pultListing(hex("3412CDAB"), 1, false),
              QByteArray("const u16 PultProgTabl[] = {\r\n 0x1234,  //0x0000\r\n 0xABCD   //0x0002\r\n };\r\n"));
    EXPECT_EQ(pultListing(hex("3412CDAB"), 2, false),
              QByteArray("const u16 PultProgTabl[] = {\r\n 0x1234,  //0x0000\r\n 0xABCD   //0x0001\r\n };\r\n"));
    // A last word the image does not fill: the missing bytes count as zero.
    EXPECT_EQ(pultListing(hex("0102030405"), 1, true),
              QByteArray("const u32 PultProgTabl[] = {\r\n 0x04030201,  //0x00000000\r\n 0x00000005   //0x00000004\r\n };\r\n"));
}

// Each test starts from emptied global tables and default settings, so no test sees rows left by
// another; the vendor "V", product "P" and version 37000 set here appear in every image header.
class PultImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        resetNetlist();
        resetProjectFileState();
        consoleImageSettings() = ConsoleImageSettings{};
        netlist().VendorName = QStringLiteral("V");
        netlist().ProductCode = QStringLiteral("P");
        netlist().VerNumber = 37000;
    }
    // The k-th parameter added is paired with the k-th firmware descriptor, whose address is
    // 0x1000 + k until a test sets it; the reference returned points into the table, so it is used
    // before the next call adds a row.
    TParam& param(std::uint32_t flg, int gr, int num, const QString& name) {
        TParam p;
        p.FLGPRM = flg;
        p.IDGR = std::uint8_t(gr);
        p.IDPRM = std::uint8_t(num);
        p.FullName = name;
        model().TblParam.push_back(p);
        fw.descriptors.push_back({0x1000u + std::uint32_t(fw.descriptors.size()), 0, 0, 0});
        return model().TblParam.back();
    }
    // IsMenu is 1 only for a group of groups; the name is "G" followed by the group number.
    TGroup& group(int gr, std::uint8_t flags, bool mega, const QString& help) {
        TGroup g;
        g.Gr = std::uint8_t(gr);
        g.Flags = flags;
        g.IsMenu = mega ? 1 : 0;
        g.Name = QStringLiteral("G%1").arg(gr);
        g.Help = help;
        model().TblGroup.push_back(g);
        return model().TblGroup.back();
    }
    FirmwareFacts fw;
    ScopedUi ui;
};

// A single Plain16 parameter gives a 128-byte header plus one 44-byte descriptor, 172 bytes, for
// both targets.
TEST_F(PultImageTest, OneParameterImageByteForByte) {
    TParam& p = param(3, 1, 2, QStringLiteral("Speed"));
    p.UNITRAZM = 5;
    p.LOWLIM = 0xFFF6;
    p.HIGHLIM = 100;
    p.DEFAULTSET = 50;
    p.VER = 7;
    p.AdrVisible = 1;
    fw.descriptors[0].address = 0x1234;
    fw.quantityUst = 1;
    fw.sign = 0xA5A5A5A5u;

    // Only the header's address fields differ between the targets: target 1 counts them in 2-byte
    // units and target 2 in 4-byte units.
    for (int target : {1, 2}) {
        SCOPED_TRACE(target);
        const QByteArray img = buildPultImage(PrmLayout::Plain16, target, fw);
        ASSERT_EQ(img.size(), 172);
        // The descriptor's fields in little-endian order as set above: group 1, number 2, units 5,
        // flags 3, the limits 0xFFF6 and 100, default 50, the name padded to 16 bytes, version 7
        // and the firmware address 0x1234 written as 34 12.
        const QByteArray descriptor = hex("0102" "0500" "03000000" "F6FF" "6400" "FFFF" "3200") + "Speed" + QByteArray(11, '\0') +
                                      hex("0000" "FFFF" "0700" "3412" "0100" "0000");
        EXPECT_EQ(img.mid(128), descriptor);
        // The descriptors start at byte 128: 128 / 2 = 64 = 0x40 for target 1 and 128 / 4 = 32 =
        // 0x20 for target 2.
        const QByteArray prmStart = target == 1 ? hex("4000") : hex("2000");
        const QByteArray end = target == 1 ? hex("5600") : hex("2B00");  // 172 / 2 = 86; 172 / 4 = 43
        // The first two bytes hold the CRC and are filled in below; the image size 0x56 = 86
        // counts 2-byte units for both targets, and version 37000 = 0x9088 is written as 88 90 00
        // 00.
        QByteArray header = QByteArray(4, '\0') + hex("A5A5A5A5") + hex("5600") + end + prmStart + hex("0000" "0100") + "V" +
                            QByteArray(31, '\0') + "P" + QByteArray(31, '\0') + hex("88900000") + QByteArray(12, char(0xFF)) +
                            hex("0100") + end + hex("0000" "0000" "00") + QByteArray(15, char(0xFF)) + hex("0000") +
                            QByteArray(4, '\0');
        // The data CRC over bytes 128 to the end is stored at bytes 0–1 first, because the header
        // CRC over bytes 0–123 includes it.
        const std::uint16_t dataCrc = crc16(img, 128, img.size());
        header[0] = char(dataCrc & 0xFF);
        header[1] = char(dataCrc >> 8);
        const std::uint16_t headCrc = crc16(header, 0, 124);
        header[124] = char(headCrc & 0xFF);
        header[125] = char(headCrc >> 8);
        // The comparison uses spaced hex, so a failure shows the position of the byte that
        // differs.
        EXPECT_EQ(img.left(128).toHex(' '), header.toHex(' '));
    }
}

TEST_F(PultImageTest, TextsListsMenusAndArrays) {
    // With LengthName 16, each list text takes 16 bytes, which sets the 32-byte step between the
    // list blocks checked below.
    model().ProjectNastr.LengthName = 16;
    // Parameters a and b carry equal lists, so the image stores that list only once.
    param(1, 1, 11, QStringLiteral("a")).Texts = {QStringLiteral("Off"), QStringLiteral("On")};
    model().TblParam.back().OFSHLP = QStringLiteral("Abcd");
    param(1, 1, 100, QStringLiteral("b")).Texts = {QStringLiteral("Off"), QStringLiteral("On")};
    param(1, 2, 1, QStringLiteral("c")).Texts = {QStringLiteral("On"), QStringLiteral("Off")};
    model().TblParam.back().OFSHLP = QStringLiteral("Abcde");
    param(14, 5, 1, QStringLiteral("jr"));  // a journal reference
    group(1, 15, false, QStringLiteral("H"));
    group(2, 15, false, QString());
    // Flags 3 << 3 | 7 = 31.
    group(3, 3 << 3 | 7, true, QString());  // a group of groups of kind 3
    TJrnRec j;
    j.Num = 5;
    j.Name = QStringLiteral("J");
    j.Group = 2;
    model().TblJrnRec = {j};

    const QByteArray img = buildPultImage(PrmLayout::Plain16, 1, fw);
    ASSERT_EQ(img.size(), 528);
    EXPECT_EQ(le(img, 8, 2), 264u);     // ImageSize
    EXPECT_EQ(le(img, 10, 2), 200u);    // MenuStart (400 / 2)
    EXPECT_EQ(le(img, 12, 2), 102u);    // PrmStart (204 / 2)
    EXPECT_EQ(le(img, 14, 2), 3u);      // QuantityMenu
    EXPECT_EQ(le(img, 16, 2), 3u);      // QuantityPrm
    EXPECT_EQ(le(img, 100, 2), 168u);   // JrnStart (336 / 2)
    EXPECT_EQ(le(img, 102, 2), 1u);     // QuantityJrn
    EXPECT_EQ(le(img, 104, 2), 1u);     // QuantityFildJrn
    // Help texts: 4 characters then the next item at once, 5 characters then 3 zero bytes.
    EXPECT_EQ(img.mid(128, 12), QByteArray("AbcdAbcde\0\0\0", 12));
    // Lists: the first two parameters share one, the third has its own.
    EXPECT_EQ(img.mid(140, 64), QByteArray("Off", 3) + QByteArray(13, '\0') + "On" + QByteArray(14, '\0') + "On" +
                                    QByteArray(14, '\0') + "Off" + QByteArray(13, '\0'));
    // Plain16 descriptors are 44 bytes each and start at byte 204.
    const auto prmField = [&](int k, int off, int n) { return le(img, 204 + 44 * k + off, n); };
    EXPECT_EQ(prmField(0, 12, 2), 140u);  // PntList
    EXPECT_EQ(prmField(1, 12, 2), 140u);
    // The second list block starts at 140 + 2 × 16 = 172.
    EXPECT_EQ(prmField(2, 12, 2), 172u);
    // LenHelp is one more than the help text's length: 5 for "Abcd" and 6 for "Abcde". The 4-byte
    // text at 128 leaves the next text at 132, and that one's 5 bytes are padded to 8, ending at
    // 140, where the lists start.
    EXPECT_EQ(prmField(0, 32, 2), 5u);     // LenHelp
    EXPECT_EQ(prmField(0, 34, 2), 128u);   // PntHelp
    // A parameter without help text has pointer 0xFFFF.
    EXPECT_EQ(prmField(1, 34, 2), 0xFFFFu);
    EXPECT_EQ(prmField(2, 32, 2), 6u);
    EXPECT_EQ(prmField(2, 34, 2), 132u);
    EXPECT_EQ(le(img, 336 + 40, 2), 0u);   // the journal reference's AdrVisible
    // Menu help of a top-level entry, then the number arrays.
    EXPECT_EQ(img.mid(380, 4), QByteArray("H\0\0\0", 4));
    EXPECT_EQ(img.mid(384, 16), hex("01000000" "02000000" "0300" "0000" "0000" "0000"));
    const auto menu = [&](int k, int off, int n) { return le(img, 400 + 32 * k + off, n); };
    EXPECT_EQ(menu(0, 0, 1), 1u);        // Num
    EXPECT_EQ(menu(0, 1, 1), 2u);        // Count: keys "100" then "11"
    // The arrays at byte 384 are addressed in 2-byte units, so 384 / 2 = 192, and each later
    // menu's array is 2 units, or 4 bytes, further on.
    EXPECT_EQ(menu(0, 2, 2), 192u);      // PntMass
    // Group 1 has flags 15, so 15 + 8 = 23.
    EXPECT_EQ(menu(0, 4, 2), 23u);       // TypeMenu = FLAGS + 8
    EXPECT_EQ(menu(0, 22, 2), 1u);       // LenText of a top-level entry
    EXPECT_EQ(menu(0, 24, 2), 380u);     // PntText
    EXPECT_EQ(menu(1, 2, 2), 194u);
    EXPECT_EQ(menu(1, 24, 2), 0xFFFFu);
    EXPECT_EQ(menu(2, 4, 2), 31u + 16);  // a group of groups of kind 3
    EXPECT_EQ(menu(2, 1, 1), 1u);
    EXPECT_EQ(menu(2, 2, 2), 196u);      // its journal array: the journal's menu index 3
    EXPECT_EQ(menu(3, 0, 1), 5u);        // the journal entry
    EXPECT_EQ(menu(3, 2, 2), 198u);
    EXPECT_EQ(le(img, 0, 2), crc16(img, 128, img.size()));
    EXPECT_EQ(le(img, 124, 2), crc16(img, 0, 124));
}

// After each throw the test undoes the fault it provoked before adding the next, so each
// expectation meets exactly one fault.
TEST_F(PultImageTest, Limits) {
    param(3, 100, 1, QStringLiteral("x"));  // group above 99
    EXPECT_THROW(buildPultImage(PrmLayout::Plain16, 1, fw), ConsoleImageError);
    model().TblParam.back().IDGR = 1;
    group(1, 15, false, QString()).Name = QStringLiteral("A name longer than sixteen");
    EXPECT_THROW(buildPultImage(PrmLayout::Plain16, 1, fw), ConsoleImageError);
    model().TblGroup.clear();
    // Units of 0x10000 do not fit 16 bits; they matter only once FLGPRM bit 0x80000 takes the
    // units from the firmware.
    fw.descriptors[0].units = 0x10000;
    model().TblParam.back().FLGPRM |= 0x80000u;  // units from the firmware
    EXPECT_THROW(buildPultImage(PrmLayout::Adr32, 1, fw), ConsoleImageError);
    // A 70000-character help text is too long for the image; FLGPRM is reset to 3 to clear the
    // firmware-units bit, so the help text is the only fault left.
    model().TblParam.back().OFSHLP = QString(70000, QLatin1Char('h'));
    model().TblParam.back().FLGPRM = 3;
    EXPECT_THROW(buildPultImage(PrmLayout::Plain16, 1, fw), ConsoleImageError);
}

TEST_F(PultImageTest, EntryHonoursNoMemAndFailsWithoutFirmwareImage) {
    QTemporaryDir dir;
    // The output file names are built from the project's base name "p".
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("p.pjk"));
    param(3, 1, 1, QStringLiteral("x"));
    consoleImageSettings().NoMemFiles = true;
    // With NoMemFiles set, the entry reports success without writing a file.
    EXPECT_TRUE(MakePultMemFiles(0));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p_PultTMS.mem"))));
    consoleImageSettings().NoMemFiles = false;
    // No firmware pass ran: the first target fails and nothing is written.
    EXPECT_THROW(MakePultMemFiles(0), ConsoleImageError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p_Pult.mem"))));
}

}  // namespace
}  // namespace movra::test
