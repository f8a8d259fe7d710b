// The image listing "_Mem.h": one C array line per image item, with its
// offset in target units, each line ended by CR LF.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "compiler/plugin_loader.h"
#include "gen/mem_listing.h"
#include "mem_image_fixture.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra::test {
namespace {

QStringList listingLines(const QByteArray& image, bool adr32, int target) {
    const QByteArray text = MemListingText(image, adr32, target);
    EXPECT_TRUE(text.endsWith("\r\n"));
    return splitTextLines(text);
}

// Items are read little-endian, so bytes 11 22 become 0x2211. The last item has a space in place
// of the comma so the offset column stays aligned.
TEST(MemListing, SixteenBitItemsWithOffsetsPerTarget) {
    const QByteArray image = hexBytes("11 22 33 44 AB CD");
    EXPECT_EQ(listingLines(image, false, 1),
              (QStringList{QStringLiteral("const u16 MicroProgTabl[] = {"), QStringLiteral(" 0x2211,  //0x0000"),
                           QStringLiteral(" 0x4433,  //0x0002"), QStringLiteral(" 0xCDAB   //0x0004"),
                           QStringLiteral(" };")}));
    // With target 2 the offset counts 16-bit words rather than bytes: the third item sits at byte
    // 4, which is word 2.
    EXPECT_EQ(listingLines(image, false, 2),
              (QStringList{QStringLiteral("const u16 MicroProgTabl[] = {"), QStringLiteral(" 0x2211,  //0x0000"),
                           QStringLiteral(" 0x4433,  //0x0001"), QStringLiteral(" 0xCDAB   //0x0002"),
                           QStringLiteral(" };")}));
}

// 96 bytes give 48 two-byte items plus the opening and closing lines, 50 in all. The last item
// starts at byte 94, shown as 0x005E for target 1 and as word 47 (0x002F) for target 2.
TEST(MemListing, NinetySixBytesGiveFortyEightLines) {
    const QByteArray image(96, '\0');
    for (int t : {1, 2}) {
        const QStringList lines = listingLines(image, false, t);
        ASSERT_EQ(lines.size(), 50);
        EXPECT_EQ(lines[1], QStringLiteral(" 0x0000,  //0x0000"));
        EXPECT_EQ(lines[48], t == 1 ? QStringLiteral(" 0x0000   //0x005E") : QStringLiteral(" 0x0000   //0x002F"));
        EXPECT_EQ(lines[49], QStringLiteral(" };"));
    }
}

// The 32-bit plain layout may end inside an item: the missing bytes read 0.
TEST(MemListing, ThirtyTwoBitItemsAndAShortLastItem) {
    // The second item has only bytes 05 06 07; the missing fourth byte reads as 0, giving
    // 0x00070605.
    const QByteArray image = hexBytes("01 02 03 04 05 06 07");
    EXPECT_EQ(listingLines(image, true, 1),
              (QStringList{QStringLiteral("const u32 MicroProgTabl[] = {"), QStringLiteral(" 0x04030201,  //0x00000000"),
                           QStringLiteral(" 0x00070605   //0x00000004"), QStringLiteral(" };")}));
}

// A 16-bit image beyond 64 KiB: the offset widens to five digits rather than
// being cut, the item keeps its four.
TEST(MemListing, OffsetsBeyondFourDigitsWiden) {
    QByteArray image(0x10004, '\0');
    image[0x10002] = char(0xEF);
    image[0x10003] = char(0xBE);
    const QStringList lines = listingLines(image, false, 1);
    ASSERT_EQ(lines.size(), 0x10004 / 2 + 2);
    EXPECT_EQ(lines[0x8000], QStringLiteral(" 0x0000,  //0xFFFE"));
    EXPECT_EQ(lines[0x8001], QStringLiteral(" 0x0000,  //0x10000"));
    EXPECT_EQ(lines[0x8002], QStringLiteral(" 0xBEEF   //0x10002"));
}

// A listing of megabytes is handed on in pieces that end at line ends; put
// together they are the listing, every line as worked out from its item.
TEST(MemListing, ALargeListingComesInWholeLines) {
    constexpr int kItems = 100000;  // about 2.7 MB of text
    QByteArray image;
    for (int i = 0; i < kItems; ++i) {
        // Multiplying by 2654435761 modulo 2^32 gives each item a different pattern; the bytes are
        // stored low first, so item i must list as exactly this v.
        const std::uint32_t v = std::uint32_t(i) * 2654435761u;
        for (int k = 0; k < 4; ++k) image.append(char((v >> (8 * k)) & 0xFF));
    }
    QList<QByteArray> pieces;
    // This form hands the text to the callback in pieces instead of returning it. The test needs
    // more than one piece, and each piece must end on a line end.
    MemListingText(image, true, 1, [&pieces](QByteArrayView piece) { pieces.append(piece.toByteArray()); });
    ASSERT_GT(pieces.size(), 1);
    QByteArray text;
    for (const QByteArray& piece : pieces) {
        EXPECT_TRUE(piece.endsWith("\r\n"));
        text += piece;
    }
    const QStringList lines = splitTextLines(text);
    ASSERT_EQ(lines.size(), kItems + 2);
    for (int i = 0; i < kItems; ++i) {
        // i * 4 is at most 399996, so the int offset cannot overflow here.
        const QString want = QString::asprintf(" 0x%08X%s  //0x%08X", std::uint32_t(i) * 2654435761u,
                                               i + 1 < kItems ? "," : " ", unsigned(i * 4));
        ASSERT_EQ(lines[i + 1], want) << i;
    }
    EXPECT_EQ(lines.back(), QStringLiteral(" };"));
}

TEST(MemListing, EmptyImage) {
    // An empty image still gives both framing lines and no items.
    EXPECT_EQ(MemListingText(QByteArray(), false, 1), QByteArray("const u16 MicroProgTabl[] = {\r\n };\r\n"));
}

// Reads the items of a listing back into bytes.
QByteArray listingBytes(const QStringList& lines, int itemBytes) {
    QByteArray out;
    // Skips the opening and closing lines. mid(3, ...) drops the leading " 0x", and the value is
    // split back into bytes low first, undoing the little-endian reading.
    for (int i = 1; i + 1 < lines.size(); ++i) {
        bool ok = false;
        const std::uint32_t v = lines[i].mid(3, itemBytes * 2).toUInt(&ok, 16);
        EXPECT_TRUE(ok) << lines[i].toStdString();
        for (int k = 0; k < itemBytes; ++k) out.append(char((v >> (8 * k)) & 0xFF));
    }
    return out;
}

struct ListingRun : ::testing::Test {
    ScopedUi ui;
    QTemporaryDir dir;
    OpisFuncMicroProg_type funcs[2]{};
    TRIFaceGUI iface{};
    void SetUp() override {
        // Static, because PinDesc keeps only a pointer and the bytes must outlive SetUp.
        static const unsigned char andPins[] = {0x03, 0x03, 0x12};
        static const unsigned char addPins[] = {0x00, 0x00};
        funcs[0].NameFunc = "AND";
        funcs[0].PinDesc = andPins;
        funcs[0].CountPinFunc = 3;
        funcs[1].NameFunc = "ADD";
        funcs[1].PinDesc = addPins;
        funcs[1].CountPinFunc = 2;
        iface.TblFunc = funcs;
        iface.CountFunc = 2;
        // Both the 16-bit and the 32-bit interface point at this fixture's tables. TearDown clears
        // them, so no pointer into a destroyed fixture remains.
        pluginState().IFaceGUI = &iface;
        pluginState().IFaceGUIAdr32 = &iface;
    }
    void TearDown() override {
        pluginState().IFaceGUI = nullptr;
        pluginState().IFaceGUIAdr32 = nullptr;
        // Releases the image that the run left behind, so each test starts with none.
        ReleaseMicroProgStream();
    }
};

TEST_F(ListingRun, MemHeaderHoldsTheImageBytesAndTheDefinesFollow) {
    struct Case {
        GenLayout layout;
        int target;
        const char* file;
        int itemBytes;
    };
    const Case cases[] = {
        {GenLayout::Plain16, TargetTms, "tiny_TMS_Mem.h", 2},
        {GenLayout::Plain16, TargetGeneric, "tiny_Mem.h", 2},
        {GenLayout::Adr32, TargetGeneric, "tiny_Mem.h", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TinyProject p(isAdr32(c.layout), c.target);
        GenRun run(c.layout, c.target, dir.filePath(QStringLiteral("tiny.pjk")));
        p.run(run);
        // Writes the _Mem.h listing and tiny_define.h from the finished run; this call comes after
        // p.run, which produces the image it lists.
        WriteMemListing(run, p.src, p.layout);
        const QByteArray raw = readAll(dir.filePath(QString::fromLatin1(c.file)));
        const QStringList lines = splitTextLines(raw);
        EXPECT_TRUE(raw.endsWith("\r\n };\r\n"));
        QByteArray bytes = listingBytes(lines, c.itemBytes);
        const QByteArray image = MicroProgStream();
        // The 32-bit plain image of 419 bytes ends inside its last item.
        ASSERT_EQ(bytes.size(), (image.size() + c.itemBytes - 1) / c.itemBytes * c.itemBytes);
        EXPECT_EQ(bytes.left(image.size()), image);
        EXPECT_EQ(bytes.mid(image.size()), QByteArray(bytes.size() - image.size(), '\0'));

        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("tiny_define.h"))),
                  QByteArray("#define present_AND_1                    1\r\n"
                             "#define present_ADD_1                    1\r\n"
                             "// 1\r\n"));
    }
    // After all three runs, no TMP-named listing or define file is left in the directory.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tiny_MemTMP.h"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tiny_defineTMP.h"))));
}

}  // namespace
}  // namespace movra::test
