// What the watch windows show and write, per variable type, on a memory made
// in the test; the .wt list; the local watch over the runner on the demo
// project's simulated firmware; and the drive watch through the dump reader.
#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

#include "core/build_state.h"
#include "core/main_state.h"
#include "link/dump_reader.h"
#include "link/link_state.h"
#include "link/request_pool.h"
#include "online/runner_function_table.h"
#include "online/watch_model.h"
#include "runner_demo_project.h"

namespace movra {
namespace {

// 8 bytes of bit area below 64 bytes of variables.
struct Mem {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(72, 0);
    WatchMemory m() {
        WatchMemory w;
        w.vars = bytes.data() + 8;
        w.wordBytes = 64;
        w.bitBytes = 8;
        return w;
    }
    template <class V>
    void put(std::size_t at, V v) { std::memcpy(bytes.data() + 8 + at, &v, sizeof v); }
    template <class V>
    V get(std::size_t at) const {
        V v;
        std::memcpy(&v, bytes.data() + 8 + at, sizeof v);
        return v;
    }
};

TEST(WatchTexts, ValuesAddressesAndIqPerType) {
    Mem mem;
    mem.put<float>(0, 1.5f);
    mem.put<std::int32_t>(4, -2);
    mem.put<std::int16_t>(8, -1);
    mem.put<std::int32_t>(12, 16777216);
    mem.put<std::int32_t>(16, 25165824 + 8389);  // 1.5 + 0.0005000...
    mem.bytes[8 - 2] = 0x04;                     // bit 18: word 1 below, bit 2
    const struct {
        WatchVar v;
        bool hex;
        const char16_t* value;
        const char16_t* address;
        const char16_t* iq;
    } cases[] = {
        {{QStringLiteral("f"), 0, 0}, false, u"1,5", u"$0100", u""},
        {{QStringLiteral("l"), 1, 4}, false, u"-2", u"$0104", u"0"},
        {{QStringLiteral("l"), 1, 4}, true, u"$FFFFFFFE", u"$0104", u""},
        {{QStringLiteral("w"), 2, 8}, false, u"-1", u"$0108", u""},
        {{QStringLiteral("w"), 2, 8}, true, u"$FFFF", u"$0108", u""},
        {{QStringLiteral("b"), 3, 18}, false, u"1", u"Nbit=18", u""},
        {{QStringLiteral("b"), 3, 18}, true, u"1", u"Nbit=$0012", u""},
        {{QStringLiteral("b"), 3, 17}, false, u"0", u"Nbit=17", u""},
        {{QStringLiteral("q"), 1, 12}, false, u"16777216", u"$010C", u"1"},
        {{QStringLiteral("q"), 1, 12}, true, u"$01000000", u"$010C", u""},
        {{QStringLiteral("q"), 1, 16}, false, u"25174213", u"$0110", u"1,501"},
        {{QStringLiteral("x"), 1, 62}, false, u"", u"$013E", u""},  // past the memory
        {{QStringLiteral("x"), 3, 5}, false, u"", u"Nbit=5", u""},    // word 0 of the bit area
        {{QStringLiteral("x"), 3, 80}, false, u"", u"Nbit=80", u""},  // below the bit area
    };
    for (const auto& c : cases) {
        EXPECT_EQ(watchValueText(c.v, mem.m(), c.hex), QString::fromUtf16(c.value)) << c.v.name.toStdString() << c.hex;
        EXPECT_EQ(watchAddressText(c.v, 0x100, c.hex), QString::fromUtf16(c.address)) << c.v.name.toStdString();
        EXPECT_EQ(watchIqText(c.v, mem.m(), c.hex), QString::fromUtf16(c.iq)) << c.v.name.toStdString();
    }
    EXPECT_EQ(watchTypeText(0), QStringLiteral("FLOAT"));
    EXPECT_EQ(watchTypeText(3), QStringLiteral("BIT"));
}

TEST(WatchEdits, PerTypeAsATable) {
    const struct {
        int type;
        bool hex;
        const char* text;
        bool written;
        std::uint32_t bytes;  // the 4 bytes at offset 0 afterwards (little-endian)
    } cases[] = {
        {0, false, "2,25", true, 0x40100000},
        {0, false, "-0,5", true, 0xBF000000},
        {0, false, "1e99", false, 0x11111111},
        {0, false, "abc", false, 0x11111111},
        {1, false, "-2147483648", true, 0x80000000},
        {1, false, "2147483648", false, 0x11111111},
        {1, true, "7FFFFFFF", true, 0x7FFFFFFF},
        {1, true, "80000000", false, 0x11111111},
        {1, false, "$10", false, 0x11111111},
        {2, false, "-32768", true, 0x11118000},
        {2, false, "32768", false, 0x11111111},
        {2, true, "FFFF", true, 0x1111FFFF},
        {2, true, "10000", false, 0x11111111},
        {2, true, "-1", false, 0x11111111},
        {2, false, "", false, 0x11111111},
    };
    for (const auto& c : cases) {
        Mem mem;
        mem.put<std::uint32_t>(0, 0x11111111);
        const WatchVar v{QStringLiteral("v"), c.type, 0};
        EXPECT_EQ(watchWriteValue(v, mem.m(), c.hex, QString::fromLatin1(c.text)), c.written) << c.text;
        EXPECT_EQ(mem.get<std::uint32_t>(0), c.bytes) << c.text;
    }
    // Bits: any non-zero integer sets, 0 clears.
    Mem mem;
    const WatchVar bit{QStringLiteral("b"), watchtype::Bit, 33};  // word 2 below, bit 1
    EXPECT_TRUE(watchWriteValue(bit, mem.m(), false, QStringLiteral("7")));
    EXPECT_EQ(mem.bytes[8 - 4], 0x02);
    EXPECT_TRUE(watchWriteValue(bit, mem.m(), false, QStringLiteral("0")));
    EXPECT_EQ(mem.bytes[8 - 4], 0x00);
    EXPECT_FALSE(watchWriteValue(bit, mem.m(), false, QStringLiteral("x")));

    // The typing filter and the length limits.
    EXPECT_FALSE(watchEditCharAllowed(watchtype::S16, true, QLatin1Char('-')));
    EXPECT_TRUE(watchEditCharAllowed(watchtype::S16, true, QLatin1Char('f')));
    EXPECT_TRUE(watchEditCharAllowed(watchtype::S16, false, QLatin1Char('-')));
    EXPECT_FALSE(watchEditCharAllowed(watchtype::S16, false, QLatin1Char('A')));
    EXPECT_FALSE(watchEditCharAllowed(watchtype::S32, false, QLatin1Char(',')));
    EXPECT_TRUE(watchEditCharAllowed(watchtype::Float, false, QLatin1Char(',')));
    EXPECT_FALSE(watchEditCharAllowed(watchtype::Bit, false, QLatin1Char('2')));
    EXPECT_TRUE(watchEditCharAllowed(watchtype::Bit, false, QChar(8)));
    EXPECT_EQ(watchEditMaxLength(watchtype::S32, false), 10);
    EXPECT_EQ(watchEditMaxLength(watchtype::S32, true), 8);
    EXPECT_EQ(watchEditMaxLength(watchtype::S16, false), 5);
    EXPECT_EQ(watchEditMaxLength(watchtype::Bit, true), 1);
    EXPECT_EQ(watchEditMaxLength(watchtype::Float, false), 0);
    mem.put<std::int16_t>(0, -1);
    EXPECT_EQ(watchEditText({QStringLiteral("w"), 2, 0}, mem.m(), true), QStringLiteral("FFFF"));
}

TEST(WatchState, WordsOfAStateBlock) {
    Mem mem;
    mem.put<std::int16_t>(20, -5);
    mem.put<std::uint16_t>(22, 0xBEEF);
    EXPECT_EQ(watchStateWordText(mem.m(), 20, 0, false), QStringLiteral("-5"));
    EXPECT_EQ(watchStateWordText(mem.m(), 20, 1, true), QStringLiteral("$BEEF"));
    EXPECT_EQ(watchStateEditText(mem.m(), 20, 0, false), QStringLiteral("65531"));
    EXPECT_EQ(watchStateWordText(mem.m(), 62, 1, false), QString());  // past the memory
    EXPECT_TRUE(watchStateWrite(mem.m(), 20, 1, true, QStringLiteral("00ff")));
    EXPECT_EQ(mem.get<std::uint16_t>(22), 0x00FF);
    EXPECT_TRUE(watchStateWrite(mem.m(), 20, 1, false, QStringLiteral("-32768")));
    EXPECT_EQ(mem.get<std::uint16_t>(22), 0x8000);
    for (const char* bad : {"65535", "x", "", "-32769"})
        EXPECT_FALSE(watchStateWrite(mem.m(), 20, 1, false, QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(watchStateCharAllowed(false, QLatin1Char('-')));
    EXPECT_TRUE(watchStateCharAllowed(true, QLatin1Char('C')));
}

// The drive's reads take each watched variable where it lies; a bit, one
// past the project's memory and one past what a 0x66 request can name are
// refused with their names, never read as some other place.
TEST(WatchReadPlanTest, VariablesWhereTheyLieAndTheRefusedNamed) {
    const std::vector<WatchVar> vars = {
        {QStringLiteral("NEAR"), watchtype::Float, 8},      {QStringLiteral("FAR"), watchtype::Float, 100000},
        {QStringLiteral("W"), watchtype::S16, 12},          {QStringLiteral("B"), watchtype::Bit, 40},
        {QStringLiteral("OUT"), watchtype::S32, 200000},    {QStringLiteral("REACH"), watchtype::S32, 131072},
    };
    const WatchReadPlan plan = watchReadPlan(vars, {0, 1, 2, 3, 4, 5, 0}, 140000, 0x100);
    EXPECT_EQ(plan.reached, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(plan.chunks.size(), 2u);
    EXPECT_EQ(plan.chunks[0].wordOffset, 4);      // NEAR and W: bytes 8..13
    EXPECT_EQ(plan.chunks[0].words, 3);
    EXPECT_EQ(plan.chunks[1].wordOffset, 50000);  // FAR, above 64 KB
    EXPECT_EQ(plan.chunks[1].byteOffset, 100000u);
    ASSERT_EQ(plan.refused.size(), 3);
    EXPECT_TRUE(plan.refused[0].startsWith(QStringLiteral(u"B — битовая переменная"))) << plan.refused[0].toStdString();
    EXPECT_EQ(plan.refused[1], QStringLiteral(u"OUT — адрес $30E40 за пределами памяти проекта"));
    EXPECT_EQ(plan.refused[2], QStringLiteral(u"REACH — адрес $20100 за пределами памяти, которую привод отдаёт по "
                                              u"связи (131072 байт от начала области переменных)"));
}

TEST(WatchPeriod, IntensiveOnTcpLinksOnly) {
    const struct {
        int link, intensive, want;
    } cases[] = {{0, 0, 700}, {0, 1, 700}, {1, 0, 700}, {1, 1, 2500}, {2, 1, 2500}};
    for (const auto& c : cases) {
        linkState().TipProtocolConect = c.link;
        mainState().IntensiveMode = c.intensive;
        EXPECT_EQ(watchReadPeriod(700), c.want) << c.link << c.intensive;
    }
    resetLinkState();
    mainState().IntensiveMode = 0;
}

class WatchDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFunctionRunner();
        resetDumpReader();
        ASSERT_TRUE(demo.build());
        resetWatchLists();
        vars = projectNetVars();
        setCycleState(0, 0);
    }
    void TearDown() override {
        resetFunctionRunner();
        resetDumpReader();
        resetWatchLists();
        resetRequestPool();
        resetLinkState();
    }
    const WatchVar& var(const char* name) {
        const int k = findNetVar(vars, QString::fromLatin1(name));
        EXPECT_GE(k, 0) << name;
        return vars[std::size_t(std::max(k, 0))];
    }
    test::ScopedUi ui;
    test::DemoProject demo;
    std::vector<WatchVar> vars;
};

TEST_F(WatchDemoTest, WatchListFileRoundTrip) {
    const QString wt = watchListPath(demo.path);
    EXPECT_TRUE(wt.endsWith(QStringLiteral("/demo.wt")));
    test::writeAll(wt, "N_SUM\r\nNO_SUCH_NET\r\nN_COUNT\r\n");
    loadWatchList(demo.path);
    ASSERT_EQ(watchLists().ListWatch().size(), 2u);
    EXPECT_EQ(vars[std::size_t(watchLists().ListWatch()[0])].name, QStringLiteral("N_SUM"));
    EXPECT_EQ(vars[std::size_t(watchLists().ListWatch()[1])].name, QStringLiteral("N_COUNT"));
    // A second load does not append to a list that has entries.
    loadWatchList(demo.path);
    EXPECT_EQ(watchLists().ListWatch().size(), 2u);

    watchLists().ListWatch().push_back(findNetVar(vars, QStringLiteral("N_DONE")));
    ASSERT_TRUE(saveWatchList(demo.path));
    // The name no variable has is named in the log and kept where it stood.
    EXPECT_EQ(test::readAll(wt), QByteArray("N_SUM\r\nNO_SUCH_NET\r\nN_COUNT\r\nN_DONE\r\n"));
    EXPECT_EQ(watchLists().unloadedNames, QStringList{QStringLiteral("NO_SUCH_NET")});
    // A list never read says nothing about the file: it is kept.
    resetWatchLists();
    EXPECT_TRUE(saveWatchList(demo.path));
    EXPECT_EQ(test::readAll(wt), QByteArray("N_SUM\r\nNO_SUCH_NET\r\nN_COUNT\r\nN_DONE\r\n"));
    // An emptied list is saved: the deleted names do not come back, the
    // name not loaded stays (it once kept the whole file, so the last entry
    // deleted came back at the next opening).
    loadWatchList(demo.path);
    watchLists().ListWatch().clear();
    EXPECT_TRUE(saveWatchList(demo.path));
    EXPECT_EQ(test::readAll(wt), QByteArray("NO_SUCH_NET\r\n"));
    resetWatchLists();
    loadWatchList(demo.path);
    EXPECT_TRUE(watchLists().ListWatch().empty());
    test::writeAll(wt, "N_SUM\r\n");
    resetWatchLists();
    loadWatchList(demo.path);
    watchLists().ListWatch().clear();
    EXPECT_TRUE(saveWatchList(demo.path));
    EXPECT_EQ(test::readAll(wt), QByteArray());
    resetWatchLists();
    loadWatchList(demo.path);
    EXPECT_TRUE(watchLists().ListWatch().empty());
    test::writeAll(wt, "N_SUM\r\nNO_SUCH_NET\r\nN_COUNT\r\nN_DONE\r\n");
    resetWatchLists();
    loadWatchList(demo.path);
    EXPECT_EQ(watchLists().ListWatch().size(), 3u);
    // Blank lines between the names (the user's grouping): a list loaded and
    // saved unchanged leaves the file byte for byte.
    const QByteArray grouped = "N_SUM\r\n\r\nNO_SUCH_NET\r\nN_COUNT\r\n  \r\nN_DONE\r\n";
    test::writeAll(wt, grouped);
    resetWatchLists();
    loadWatchList(demo.path);
    EXPECT_EQ(watchLists().ListWatch().size(), 3u);
    EXPECT_TRUE(saveWatchList(demo.path));
    EXPECT_EQ(test::readAll(wt), grouped);
    // With no file, an empty list makes none.
    ASSERT_TRUE(QFile::remove(wt));
    resetWatchLists();
    loadWatchList(demo.path);
    EXPECT_TRUE(saveWatchList(demo.path));
    EXPECT_FALSE(QFileInfo::exists(wt));
}

TEST_F(WatchDemoTest, AWatchListInAnotherEncodingIsNotTakenNorReplaced) {
    const QString wt = watchListPath(demo.path);
    // UTF-8 with Cyrillic (a comment line a user typed), and UTF-16.
    for (const QByteArray& bytes : {QByteArray("N_SUM\r\n\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA\r\n"),
                                    QByteArray("\xFF\xFEN\0_\0S\0U\0M\0\r\0\n\0", 16)}) {
        resetWatchLists();
        test::writeAll(wt, bytes);
        loadWatchList(demo.path);
        EXPECT_TRUE(watchLists().ListWatch().empty());
        EXPECT_FALSE(watchLists().refusedReason.isEmpty());
        watchLists().ListWatch().push_back(findNetVar(vars, QStringLiteral("N_DONE")));
        EXPECT_FALSE(saveWatchList(demo.path));
        EXPECT_EQ(test::readAll(wt), bytes);
    }
    resetWatchLists();
}

TEST_F(WatchDemoTest, LocalWatchFollowsTheRunner) {
    const WatchMemory m = workMemVars();
    ASSERT_TRUE(m.valid());
    const WatchVar& ref = var("N_SPEED_REF");
    const WatchVar& sum = var("N_SUM");
    const WatchVar& offset = var("N_OFFSET");
    EXPECT_EQ(watchTypeText(sum.type), QStringLiteral("S16"));
    const int off = watchValueText(offset, m, false).toInt();
    ASSERT_TRUE(watchWriteValue(ref, m, false, QStringLiteral("1000")));
    ASSERT_TRUE(RunFunctionTable(-1));
    EXPECT_EQ(watchValueText(sum, m, false), QString::number(1000 + off));
    ASSERT_TRUE(watchWriteValue(ref, m, true, QStringLiteral("0100")));
    ASSERT_TRUE(RunOneFunction());  // block 0 is the adder
    EXPECT_EQ(watchValueText(sum, m, false), QString::number(256 + off));
    EXPECT_EQ(watchValueText(var("N_SUM_F"), m, false), QString::number(1000 + off));  // I2F ran in the table
}

TEST_F(WatchDemoTest, TheDemosLogicRunsOnItsConstantsAndFormulas) {
    const WatchMemory m = workMemVars();
    ASSERT_TRUE(m.valid());
    const auto expect = [&](const char* when, std::initializer_list<std::pair<const char*, double>> values) {
        for (const auto& [name, want] : values)
            EXPECT_EQ(watchValueText(var(name), m, false).toDouble(), want) << when << ": " << name;
    };
    // Loaded at Init, before any pass: the 16-bit constants 10, 0x0106
    // (FAIL_MODE_STOP), 0x0208 (kHzRasm(2)), 1000 and 16000 in their pool's
    // order, the float gains, and the formulas on A..D = 10, 262, 520, 1000:
    // ((A-B)*C)/A, !(A==B) and ((B-C)*D)/A.
    expect("at Init", {{"N_OFFSET", 10}, {"N_STATE_CONST", 0x0106}, {"N_UNIT_CONST", 0x0208}, {"N_PWM_LO", 1000},
                       {"N_PWM_HI", 16000}, {"N_KP", 2}, {"N_KI", 1}, {"N_PI_LIM", 100},
                       {"N_FRM", (10 - 262) * 520 / 10}, {"N_FRM2", 1}, {"N_FRM3", (262 - 520) * 1000 / 10}});

    // 120 passes. N_SUM = 300 + 10 > N_FRM, so the delay runs whenever its
    // enable (NOT of the delay's own output, one pass late) is on: 50 passes
    // to the preset, one pass off, so it ends at passes 51 and 102 and stands
    // at 119 mod 51 = 17. The PI (Kp 2, Ki 1, limit 100) on an error of 310
    // sits at its limit.
    for (int pass = 0; pass < 120; ++pass) ASSERT_TRUE(RunFunctionTable(-1)) << pass;
    expect("after 120 passes", {{"N_SUM", 310}, {"N_SUM_F", 310}, {"N_GT", 1}, {"N_ELAPSED", 17}, {"N_DONE", 0},
                                {"N_ENABLE", 1}, {"N_COUNT", 2}, {"N_PI", 100}});
    // Pass 153 = 3 × 51: the delay ends for the third time.
    for (int pass = 120; pass < 153; ++pass) ASSERT_TRUE(RunFunctionTable(-1));
    expect("after 153 passes", {{"N_ELAPSED", 50}, {"N_DONE", 1}, {"N_COUNT", 3}});
}

TEST_F(WatchDemoTest, DriveWatchReadsTheWorkMemoryThroughTheDumpReader) {
    linkState().DebugEnabled = true;
    dumpReader().cyclePauseMs = 0;
    const WatchMemory local = workMemVars(), drive = driveMemVars();
    ASSERT_TRUE(drive.valid());
    const WatchVar& ref = var("N_SPEED_REF");
    ASSERT_TRUE(watchWriteValue(ref, local, false, QStringLiteral("-1234")));
    EXPECT_NE(watchValueText(ref, drive, false), QStringLiteral("-1234"));
    ASSERT_TRUE(StartReadDump(kDumpKindWatch, drive.vars, drive.wordBytes, 0, int(drive.wordBytes)));
    WaitReadDump();
    EXPECT_EQ(watchValueText(ref, drive, false), QStringLiteral("-1234"));
    bool refreshed = false;
    for (const auto& msg : ui.sink.messages()) refreshed |= msg.msg == WM_RefreshDebugGrid && msg.wParam == 32;
    EXPECT_TRUE(refreshed);
}

}  // namespace
}  // namespace movra
