// The work-memory and non-volatile headers against files worked out by hand
// from the layout rules, the layout values handed on, the edge shapes of the
// bit area, and a compile of the generated generic headers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "gen/gen_run.h"
#include "gen/mem_image.h"
#include "gen/ram_headers.h"
#include "compiler/sort_orders.h"
#include "gen/work_memory.h"
#include "gen_fixture.h"
#include "platform/modbus_crc.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"
#include "test_support.h"

namespace movra {
namespace {

using test::GenProject;
using test::leU16;
using test::leU32;

// Runs the work-memory half of one generator run into dir.
WorkMemLayout runHeaders(GenProject& p, GenLayout l, int target, const QString& dir,
                         const QString& project = QStringLiteral("demo")) {
    GenRun run(l, target, dir + QLatin1Char('/') + project + QStringLiteral(".pjk"));
    BeginMemImage(run);
    WorkMemSources src = p.sources();
    WorkMemLayout lay;
    // The result is only expected, not asserted, so a failed RAM header still lets the NV header
    // be written and the later checks report what went wrong. WriteNvRamHeader takes the layout
    // that WriteRamHeader has just filled in, so the two calls must stay in this order.
    EXPECT_TRUE(WriteRamHeader(run, src, lay));
    WriteNvRamHeader(run, src, lay);
    return lay;
}

// One row per layout and target pair. The fields hold the values worked out by hand for the
// example project, in the target's units.
struct GoldenCase {
    GenLayout layout;
    int target;
    // Folder under gen/ that holds the hand-written _RAM.h and _NVRAM.h files for this row.
    const char* fixture;
    // Expected layout, target units.
    std::uint32_t sizeBit, pntS32, pntS16, fictFloat, fictS32, fictS16, pntState, sizeAllPrm, sizeAllNV;
    // Expected AdrNet of the project's first three float nets.
    std::vector<std::uint32_t> floatAdr;
    // Expected state addresses of the example's second component, in the work memory and in the
    // non-volatile memory.
    std::int32_t adrRam, adrNV;
    // Net address of the first bit. Bits follow one per unit, so the fictitious bit comes after
    // the example's 20 bits.
    std::uint32_t firstBit;
};

class GoldenHeaders : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenHeaders, MatchTheHandWrittenFilesAndLayout) {
    const GoldenCase& c = GetParam();
    test::ScopedUi ui;
    QTemporaryDir dir;
    GenProject p = GenProject::example(isAdr32(c.layout));
    const WorkMemLayout lay = runHeaders(p, c.layout, c.target, dir.path());

    // On the TMS target every file name gains "_TMS", for example demo_TMS_RAM.h.
    const QString tms = c.target == TargetTms ? QStringLiteral("_TMS") : QString();
    for (const QString& suffix : {QStringLiteral("_RAM.h"), QStringLiteral("_NVRAM.h")}) {
        const QString name = QStringLiteral("demo") + tms + suffix;
        const QByteArray expected = test::readAll(test::fixturePath(QStringLiteral("gen/%1/").arg(QLatin1String(c.fixture)) + name));
        ASSERT_FALSE(expected.isEmpty()) << name.toStdString();
        EXPECT_EQ(test::readAll(dir.filePath(name)), expected) << name.toStdString();
        // The temporary header is the suffix without ".h" plus "TMP.h", for example demo_RAMTMP.h.
        // It must be gone once the run finishes.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("demo") + tms + suffix.chopped(2) + QStringLiteral("TMP.h"))));
    }

    EXPECT_EQ(lay.setpointCount, isAdr32(c.layout) ? 3 : 2);
    EXPECT_EQ(lay.sizeBit, c.sizeBit);
    EXPECT_EQ(lay.pntS32, c.pntS32);
    EXPECT_EQ(lay.pntS16, c.pntS16);
    EXPECT_EQ(lay.fictFloat, c.fictFloat);
    EXPECT_EQ(lay.fictS32, c.fictS32);
    EXPECT_EQ(lay.fictS16, c.fictS16);
    EXPECT_EQ(lay.pntState, c.pntState);
    EXPECT_EQ(lay.sizeAllPrm, c.sizeAllPrm);
    EXPECT_EQ(lay.sizeAllNV, c.sizeAllNV);
    EXPECT_EQ(lay.fictBit, c.firstBit + 20);

    // Addresses written into the tables of the run's width.
    const bool a32 = isAdr32(c.layout);
    // Addresses are read from the net table of the run's width, net32 for the 32-bit layouts and
    // net16 otherwise.
    const auto adr = [&](int net) -> std::uint32_t { return a32 ? p.net32[std::size_t(net)].AdrNet : p.net16[std::size_t(net)].AdrNet; };
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(adr(p.floats[k]), c.floatAdr[k]);
    // Bit nets get consecutive addresses in list order, starting at firstBit.
    for (std::size_t k = 0; k < p.bits.size(); ++k) EXPECT_EQ(adr(p.bits[k]), c.firstBit + k);
    // The expression reduces to c.pntS32, for example 16 on the first target.
    EXPECT_EQ(adr(p.s32s[0]), c.fictFloat + c.pntS32 - c.fictFloat);  // first s32 at the area start
    EXPECT_EQ(adr(p.s16s[0]), c.pntS16);
    EXPECT_EQ(p.components[1].AdrRam, c.adrRam);
    EXPECT_EQ(p.components[1].AdrNV, c.adrNV);
    EXPECT_EQ(p.components[2].AdrRam, -7) << "no state: left alone";
    // The other width's table is not touched.
    EXPECT_EQ(a32 ? p.net16[std::size_t(p.floats[2])].AdrNet : p.net32[std::size_t(p.floats[2])].AdrNet, 0u);

    // The image header: byte offsets of the 16-bit and the 32-bit header.
    const QByteArray& h = MicroProgStream();
    // Reads one image-header field at its offset in either header form. The 32-bit offset is twice
    // the 16-bit one minus 4: 8 gives 12, 36 gives 68 and 86 gives 168.
    const auto field = [&](int off16, int off32) { return a32 ? leU32(h, off32) : leU16(h, off16); };
    EXPECT_EQ(field(8, 12), c.sizeAllPrm);
    EXPECT_EQ(field(10, 16), c.sizeAllNV);
    // This field is zero in every listed case.
    EXPECT_EQ(field(12, 20), 0u);
    EXPECT_EQ(field(14, 24), c.pntS32);
    EXPECT_EQ(field(16, 28), c.pntS16);
    EXPECT_EQ(field(18, 32), c.sizeBit);
    EXPECT_EQ(field(36, 68), c.pntState);
    const QByteArray nv = test::readAll(dir.filePath(QStringLiteral("demo") + tms + QStringLiteral("_NVRAM.h")));
    // The CRC covers the NVRAM header bytes exactly as written to disk. Any change to that file's
    // text therefore changes the value stored in the image and in lay.crcNV.
    const std::uint16_t crc = ModbusCRC16(reinterpret_cast<const std::uint8_t*>(nv.constData()), std::size_t(nv.size()));
    EXPECT_EQ(field(86, 168), crc);
    EXPECT_EQ(lay.crcNV, crc);
}

// Float addresses step by 4 units on the first target and by 2 on the second.
const std::vector<std::uint32_t> kFloats1{0, 4, 8}, kFloats2{0, 2, 4};

// Plain16 and Id16 rows hold the same values, as do Adr32 and IdAdr32. Each target-2 row is the
// target-1 row halved, except for firstBit. The 32-bit rows differ from the 16-bit ones only in
// sizeBit, pntState, the two totals, adrNV and firstBit; for example sizeBit is 8 instead of 4.
INSTANTIATE_TEST_SUITE_P(
    AllLayouts, GoldenHeaders,
    ::testing::Values(
        GoldenCase{GenLayout::Plain16, 1, "example16", 4, 16, 24, 12, 20, 32, 44, 56, 16, kFloats1, 40, 8, 16},
        GoldenCase{GenLayout::Plain16, 2, "example16", 2, 8, 12, 6, 10, 16, 22, 28, 8, kFloats2, 20, 4, 16},
        GoldenCase{GenLayout::Id16, 1, "example16", 4, 16, 24, 12, 20, 32, 44, 56, 16, kFloats1, 40, 8, 16},
        GoldenCase{GenLayout::Id16, 2, "example16", 2, 8, 12, 6, 10, 16, 22, 28, 8, kFloats2, 20, 4, 16},
        GoldenCase{GenLayout::Adr32, 1, "example32", 8, 16, 24, 12, 20, 32, 48, 64, 20, kFloats1, 40, 12, 32},
        GoldenCase{GenLayout::Adr32, 2, "example32", 4, 8, 12, 6, 10, 16, 24, 32, 10, kFloats2, 20, 6, 32},
        GoldenCase{GenLayout::IdAdr32, 1, "example32", 8, 16, 24, 12, 20, 32, 48, 64, 20, kFloats1, 40, 12, 32},
        GoldenCase{GenLayout::IdAdr32, 2, "example32", 4, 8, 12, 6, 10, 16, 24, 32, 10, kFloats2, 20, 6, 32}));

QStringList readLines(const QString& path) {
    QStringList lines;
    // Wraps readTextLines so that callers can take the lines as a return value.
    readTextLines(path, lines);
    return lines;
}

// The structure lines between " typedef struct {" and the first word-area line.
QStringList bitFieldLines(const QStringList& all) {
    QStringList out;
    bool in = false;
    for (const QString& l : all) {
        // The opening line itself is not collected.
        if (l == QStringLiteral(" typedef struct {")) { in = true; continue; }
        if (in && l.startsWith(QStringLiteral("/* 0x"))) break;
        if (in) out << l;
    }
    return out;
}

// One bit-area shape on the generic target. padding tells whether a full-width Net_Fict1_bit line
// comes first. fictWidth is the width of Net_Fict_bit, and fullWords is the number of complete
// words of real bits.
struct BitCase {
    bool adr32;
    int nBit;
    std::uint32_t sizeBit;   // bytes (generic target)
    bool padding;
    int fictWidth;
    int fullWords;
};

// Net_Fict_bit fills the last partial word: fictWidth is W minus nBit mod W, or W when that
// remainder is zero. For example, 16-bit with 33 bits gives 15, and 32-bit with 40 bits gives 24.
// In the 16-bit cases padding appears when the word count would otherwise be odd; for example 0
// bits plus 16 fictitious plus 16 padding make 4 bytes. Every 32-bit case listed has padding: 32
// bits give 64 bits plus one padding word, which is 12 bytes.
TEST(BitArea, ShapesOfTheBitStructure) {
    const BitCase cases[] = {
        {false, 0, 4, true, 16, 0},   {false, 15, 4, true, 1, 0},  {false, 16, 4, false, 16, 1},
        {false, 20, 4, false, 12, 1}, {false, 31, 4, false, 1, 1}, {false, 32, 8, true, 16, 2},
        {false, 33, 8, true, 15, 2},  {false, 48, 8, false, 16, 3},
        {true, 0, 8, true, 32, 0},    {true, 31, 8, true, 1, 0},   {true, 32, 12, true, 32, 1},
        {true, 40, 12, true, 24, 1},  {true, 64, 16, true, 32, 2},
    };
    for (const BitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.adr32 ? "32-bit " : "16-bit ") << "nBit " << c.nBit);
        // A fresh directory and UI recorder for each case, so no case reads another case's files
        // or dialogs.
        test::ScopedUi ui;
        QTemporaryDir dir;
        GenProject p = GenProject::shape(c.nBit, 0, 0, 0);
        const WorkMemLayout lay = runHeaders(p, c.adr32 ? GenLayout::Adr32 : GenLayout::Plain16, 1, dir.path());
        EXPECT_EQ(lay.sizeBit, c.sizeBit);
        EXPECT_EQ(bitAreaBytes(c.nBit, c.adr32), c.sizeBit);
        const QStringList all = readLines(dir.filePath(QStringLiteral("demo_RAM.h")));
        const QStringList bitsOut = bitFieldLines(all);
        const int W = c.adr32 ? 32 : 16;
        const QString t = c.adr32 ? QStringLiteral("u32") : QStringLiteral("u16");
        // The count is one padding line when present, one Net_Fict_bit line and one line per real
        // bit.
        ASSERT_EQ(bitsOut.size(), (c.padding ? 1 : 0) + 1 + c.nBit) << bitsOut.join(QLatin1Char('\n')).toStdString();
        int i = 0;
        if (c.padding)
            EXPECT_EQ(bitsOut[i++], QStringLiteral("               %1  Net_Fict1_bit                 : %2 ;   //--").arg(t).arg(W));
        // The bits of the partial word come before Net_Fict_bit and the full words come after it.
        // For example, 20 bits on 16-bit skip 4 lines, so Net_Fict_bit sits at index 4.
        i += c.nBit - c.fullWords * W;  // partial word
        // The trailing comment and the define both carry nBit plus W, for example 20 plus 16 gives
        // 36.
        EXPECT_EQ(bitsOut[i], QStringLiteral("               %1  Net_Fict_bit                  : %2  ;   //%3")
                                  .arg(t).arg(c.fictWidth).arg(c.nBit + W));
        // The define of the fictitious bit and the first full word begins at list position (fullWords-1)*W.
        EXPECT_TRUE(all.contains(QStringLiteral("  #define defNet_Fict_bit                    %1").arg(c.nBit + W)));
        // The line right after Net_Fict_bit is one bit wide and its comment is fullWords times W.
        // For example, 20 bits on 16-bit give "//16".
        if (c.fullWords > 0)
            EXPECT_TRUE(bitsOut[i + 1].endsWith(QStringLiteral(": 1  ;   //%1").arg((c.fullWords - 1) * W + W)));
        // The first word-area line sits right after the bit area.
        EXPECT_TRUE(all.contains(QStringLiteral("/* 0x%1*/    float              Fict_Float;")
                                     .arg(QString::number(c.sizeBit, 16).toUpper().rightJustified(c.adr32 ? 8 : 4, QLatin1Char('0')))));
    }
}

TEST(WorkMemRules, FictitiousS16StateCountsAndNameOrder) {
    // At these four points an even argument gives 3 and an odd one gives 2.
    EXPECT_EQ(fictS16Count(0), 3);
    EXPECT_EQ(fictS16Count(1), 2);
    EXPECT_EQ(fictS16Count(4), 3);
    EXPECT_EQ(fictS16Count(7), 2);
    // SizeRam in bytes -> s16 elements (16-bit) / s32 elements (32-bit).
    EXPECT_EQ(stateArrayCount(1, false), 2);
    EXPECT_EQ(stateArrayCount(4, false), 2);
    EXPECT_EQ(stateArrayCount(5, false), 4);
    EXPECT_EQ(stateArrayCount(8, true), 2);
    EXPECT_EQ(stateArrayCount(9, true), 4);
    EXPECT_EQ(nvStateArrayCount(6), 4);

    // Letter prefixes compare first, so A10 sorts before B2, PI1 before PID1 and T9 before TT1.
    // Trailing numbers compare by value, so PI2 sorts before PI10 and PI02 equals PI2.
    struct Order { const char* a; const char* b; int r; };
    const Order orders[] = {
        {"PI2", "PI10", -1}, {"PI10", "PI2", 1}, {"PI02", "PI2", 0}, {"PI1", "PID1", -1},
        {"AB", "ABC", -1},   {"T9", "TT1", -1},  {"A10", "B2", -1},  {"X1", "X1", 0},
    };
    for (const Order& o : orders)
        EXPECT_EQ(CompareCompInstNames(QString::fromLatin1(o.a), QString::fromLatin1(o.b)), o.r) << o.a << " " << o.b;
}

TEST(WorkMemRules, StateArraysInNameOrderNotExecutionOrder) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    GenProject p = GenProject::shape(0, 0, 0, 0);
    const int b10 = p.component(QStringLiteral("REG10"), QStringLiteral("R"), 4, 2);
    const int b2 = p.component(QStringLiteral("REG2"), QStringLiteral("R"), 5, 0);
    const int c1 = p.component(QStringLiteral("CNT1"), QStringLiteral("C"), 0, 1);
    // The execution order puts REG10 first. The state arrays below must still follow the name
    // order.
    p.funcNum = {b10, c1, b2};
    runHeaders(p, GenLayout::Plain16, 1, dir.path());
    // s16 area: 3 fictitious values from 8: off 8..14, gap to 16.
    EXPECT_EQ(p.components[std::size_t(b2)].AdrRam, 16);  // REG2 first: 4 elements
    EXPECT_EQ(p.components[std::size_t(b10)].AdrRam, 24);
    // CNT1 has no work-memory state, so its AdrRam is not written.
    EXPECT_EQ(p.components[std::size_t(c1)].AdrRam, -7);
    EXPECT_EQ(p.components[std::size_t(c1)].AdrNV, 4);    // CNT1 before REG10
    EXPECT_EQ(p.components[std::size_t(b10)].AdrNV, 8);
    const QStringList ram = readLines(dir.filePath(QStringLiteral("demo_RAM.h")));
    // The enum value is the block's position in funcNum: REG10 is 0 and REG2 is 2. The last entry
    // carries no comma.
    EXPECT_TRUE(ram.contains(QStringLiteral("  REG10          =  0    ,     //R")));
    EXPECT_TRUE(ram.contains(QStringLiteral("  REG2           =  2          //R")));
}

TEST(WorkMemRules, NoCurrentParameterStopsBeforeAnyFile) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    GenProject p = GenProject::shape(3, 1, 1, 1);
    // With only the setpoint left, WriteRamHeader must return false before it creates any file.
    p.params.pop_back();  // only the setpoint is left
    GenRun run(GenLayout::Plain16, TargetTms, dir.filePath(QStringLiteral("demo.pjk")));
    BeginMemImage(run);
    WorkMemLayout lay;
    WorkMemSources src = p.sources();
    EXPECT_FALSE(WriteRamHeader(run, src, lay));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("demo_TMS_RAM.h"))));
    // Exactly one dialog explains why the run stopped.
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Новое распределение памяти не создано, проблемы системы параметров!\n\r"
                                                           u" В системе параметров нет ни одного текущего параметра!"));
}

TEST(WorkMemRules, AddressBeyondSixteenBitsFailsTheRun) {
    test::ScopedUi ui;
    QTemporaryDir dir;
    // The s16 area starts at 64008 bytes; its 768th net lies beyond 65535.
    GenProject p = GenProject::shape(0, 16000, 0, 1000);
    GenRun run(GenLayout::Plain16, TargetGeneric, dir.filePath(QStringLiteral("demo.pjk")));
    BeginMemImage(run);
    WorkMemLayout lay;
    WorkMemSources src = p.sources();
    // Overflow is reported by throwing GenError. The run records the stage it reached and the
    // message it failed with.
    EXPECT_THROW(WriteRamHeader(run, src, lay), GenError);
    EXPECT_EQ(run.stage(), GenStep::S16Nets);
    EXPECT_EQ(run.failureText(), QStringLiteral(u"Ошибка распределения памяти 10!"));
    // The TMS320 target counts words: the same project fits there.
    GenProject q = GenProject::shape(0, 16000, 0, 1000);
    GenRun tms(GenLayout::Plain16, TargetTms, dir.filePath(QStringLiteral("demo.pjk")));
    BeginMemImage(tms);
    WorkMemSources s2 = q.sources();
    EXPECT_TRUE(WriteRamHeader(tms, s2, lay));
}

TEST(WorkMemRules, HeadersStayValidCForAwkwardProjects) {
    // A project named with blanks and points, no ordered block, and a bit net
    // whose define reaches the value's column.
    test::ScopedUi ui;
    QTemporaryDir dir;
    GenProject p = GenProject::shape(1, 0, 0, 1);
    // The length is asserted so that the column arithmetic below holds.
    const QString longNet = QStringLiteral("Long_bit_net_name_of_thirty_ch");  // 30 characters
    ASSERT_EQ(longNet.size(), 30);
    p.bits.push_back(p.net(longNet));
    p.bits.push_back(p.net(QStringLiteral("Name_of_twenty_nine_character")));
    runHeaders(p, GenLayout::Plain16, TargetGeneric, dir.path(), QStringLiteral("my drive.v2"));
    const QStringList ram = readLines(dir.filePath(QStringLiteral("my drive.v2_RAM.h")));
    const QStringList nv = readLines(dir.filePath(QStringLiteral("my drive.v2_NVRAM.h")));
    ASSERT_GE(ram.size(), 6);
    // Blanks and points in the project name become underscores in the include guard, so "my
    // drive.v2" gives my_drive_v2_RAM_h.
    EXPECT_EQ(ram[0], QStringLiteral("#ifndef my_drive_v2_RAM_h"));
    EXPECT_EQ(ram[1], QStringLiteral("#define my_drive_v2_RAM_h"));
    EXPECT_EQ(ram.last(), QStringLiteral("#endif //my_drive_v2_RAM_h"));
    EXPECT_EQ(nv[0], QStringLiteral("#ifndef my_drive_v2_NVRAM_h"));
    // With nothing in funcNum, the enum holds only the -1 entry.
    EXPECT_EQ(ram[3], QStringLiteral("typedef enum{ "));
    EXPECT_EQ(ram[4], QStringLiteral("  nameFuncExe_none  =  -1"));
    EXPECT_EQ(ram[5], QStringLiteral("}nameFuncExe_type; "));
    // 15 + 30 characters reach column 45: one blank still parts name and number.
    EXPECT_TRUE(ram.contains(QStringLiteral("  #define defB_Long_bit_net_name_of_thirty_ch 17"))) << ram.join('\n').toStdString();
    EXPECT_TRUE(ram.contains(QStringLiteral("  #define defB_Name_of_twenty_nine_character 18")));
    // Values start at column 45: "  #define " plus "defB_bit0" is 19 characters, plus 26 blanks.
    // The 29-character name reaches 44 and gets one blank. The 30-character name reaches 45 and
    // still gets one blank, pushing its value to column 46.
    EXPECT_TRUE(ram.contains(QStringLiteral("  #define defB_bit0") + QString(26, QLatin1Char(' ')) + QStringLiteral("16")));

    // A C compiler takes both headers.
    QProcess probe;
    probe.start(QStringLiteral("gcc"), {QStringLiteral("--version")});
    // The compile check is skipped when gcc cannot be run, while the text checks above still
    // count.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) GTEST_SKIP() << "gcc not available";
    const QString src = dir.filePath(QStringLiteral("use.c"));
    // Defines the u16, u32, s16 and s32 types the headers use. Including the RAM header a second
    // time tests its include guard under -pedantic-errors.
    test::writeAll(src, QStringLiteral("typedef unsigned short u16; typedef unsigned int u32;\n"
                                       "typedef short s16; typedef int s32;\n"
                                       "#include \"my drive.v2_RAM.h\"\n#include \"my drive.v2_NVRAM.h\"\n"
                                       "#include \"my drive.v2_RAM.h\"\n"
                                       "int bit = defB_Long_bit_net_name_of_thirty_ch;\n")
                            .toUtf8());
    QProcess gcc;
    gcc.start(QStringLiteral("gcc"), {QStringLiteral("-std=c99"), QStringLiteral("-pedantic-errors"),
                                      QStringLiteral("-fsyntax-only"), src});
    ASSERT_TRUE(gcc.waitForFinished(60000));
    EXPECT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
}

// --- compile check ---------------------------------------------------------

// static_asserts that each "/* 0xH*/ type name;" offset comment of a
// structure equals offsetof. State arrays are left out: the alignment gap
// before them is not declared in the structure.
QString offsetAsserts(const QString& header, const QString& type, bool withSize) {
    static const QRegularExpression re(QStringLiteral(R"(^/\* 0x([0-9A-F]+)\*/\s+\w+\s+(\w+)(\[\d+\])?;)"));
    QString out;
    QString last;
    for (const QString& l : readLines(header)) {
        const auto m = re.match(l);
        if (!m.hasMatch() || m.captured(2).startsWith(QStringLiteral("State_"))) continue;
        // The hex digits are pasted behind 0x, so the compiler compares them as a number against
        // offsetof.
        out += QStringLiteral("static_assert(offsetof(%1, %2) == 0x%3, \"%2\");\n").arg(type, m.captured(2), m.captured(1));
    }
    // Lines of the form "// N" with a positive integer give the structure's expected size. Comment
    // lines whose text is not a number convert to 0 and are skipped.
    if (withSize)
        for (const QString& l : readLines(header))
            if (l.startsWith(QStringLiteral("// ")) && l.mid(3).toInt() > 0)
                out += QStringLiteral("static_assert(sizeof(%1) == %2, \"size\");\n").arg(type, l.mid(3));
    return out;
}

struct PeerCase {
    const char* name;
    bool adr32;
    int nBit, nFloat, nS32, nS16;
};

// All cases go into one C++ source, each inside a namespace named after the case, so their
// AllPrm_Type and AllNV_Type names do not clash.
TEST(PeerCompile, GenericHeadersMatchTheCompilersLayout) {
    QProcess probe;
    probe.start(QStringLiteral("g++"), {QStringLiteral("--version")});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0) GTEST_SKIP() << "g++ not available";

    const PeerCase cases[] = {
        {"example16", false, 20, 3, 1, 4}, {"nobits16", false, 0, 0, 0, 0}, {"odd16", false, 15, 2, 0, 1},
        {"words16", false, 33, 1, 2, 5},   {"example32", true, 20, 3, 1, 4}, {"wide32", true, 40, 2, 3, 1},
        {"full32", true, 64, 0, 0, 2},
    };
    QTemporaryDir dir;
    QString cpp = QStringLiteral("#include <cstddef>\n#include <cstdint>\n"
                                 "typedef std::uint16_t u16; typedef std::uint32_t u32;\n"
                                 "typedef std::int16_t s16; typedef std::int32_t s32;\n");
    for (const PeerCase& c : cases) {
        test::ScopedUi ui;
        const QString sub = dir.filePath(QString::fromLatin1(c.name));
        QDir().mkpath(sub);
        GenProject p = GenProject::shape(c.nBit, c.nFloat, c.nS32, c.nS16);
        // A block with work-memory and non-volatile state sizes, so both headers contain state
        // arrays.
        const int blk = p.component(QStringLiteral("BLK1"), QStringLiteral("B"), 10, 6);
        p.funcNum = {blk};
        const QString ns = QString::fromLatin1(c.name);
        // Each case its own project name, so the include guards differ.
        runHeaders(p, c.adr32 ? GenLayout::Adr32 : GenLayout::Plain16, TargetGeneric, sub, ns);
        const QString ram = sub + QLatin1Char('/') + ns + QStringLiteral("_RAM.h");
        const QString nvram = sub + QLatin1Char('/') + ns + QStringLiteral("_NVRAM.h");
        cpp += QStringLiteral("namespace %1 {\n#include \"%2\"\n#include \"%3\"\n").arg(ns, ram, nvram);
        cpp += offsetAsserts(ram, QStringLiteral("AllPrm_Type"), false);
        cpp += offsetAsserts(nvram, QStringLiteral("AllNV_Type"), true);
        cpp += QStringLiteral("}\n");
    }
    const QString src = dir.filePath(QStringLiteral("layout_check.cpp"));
    test::writeAll(src, cpp.toUtf8());
    QProcess gxx;
    // -w silences warnings, so only the static_asserts or a syntax error can fail the compile.
    gxx.start(QStringLiteral("g++"), {QStringLiteral("-std=c++17"), QStringLiteral("-fsyntax-only"), QStringLiteral("-w"), src});
    ASSERT_TRUE(gxx.waitForFinished(60000));
    EXPECT_EQ(gxx.exitCode(), 0) << gxx.readAllStandardError().toStdString() << "\n" << cpp.toStdString();
    // Guards against a regex that matches nothing, which would let the compile pass with no
    // assertions to check.
    EXPECT_GT(cpp.count(QStringLiteral("static_assert")), 40);
}

}  // namespace
}  // namespace movra
