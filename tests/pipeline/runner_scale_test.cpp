// The scale readers: the 0x67 batches and store with its range message, the
// base table and the ZavSet rescale, an incomplete base answer, and the
// start-and-read sequence on the demo project's simulated firmware.
#include <gtest/gtest.h>

#include "link/link_state.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "online/microprog_start.h"
#include "link/setpoint_reader.h"
#include "online/runner_function_table.h"
#include "runner_demo_project.h"

namespace movra {
namespace {

// Gathers the text of each dialog the ScopedUi recorded, in order; the tests print it on failure
// and expect it empty when no message should appear.
QStringList dialogTexts(const test::ScopedUi& ui) {
    QStringList out;
    for (const DialogRecord& r : ui.dialogs.records()) out << r.text;
    return out;
}

// powUnitBatches(total, batch, format) cuts total entries into batches of at most batch. An entry
// of format 0 stays in the batch of the entry before it. With 130 entries, a batch of 123 and
// format 0 at 123, the first batch shrinks to 122 so entries 122 and 123 go together into the
// second batch (122..129, 8 entries).
TEST(ScaleBatches, PairsAreNeverSplit) {
    // formats(k) gives format 0 at index k only; -1 gives no such entry.
    auto formats = [](int highWordAt) {
        return [highWordAt](int i) { return i == highWordAt ? 0 : 1; };
    };
    const auto plain = powUnitBatches(130, 123, formats(-1));
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].first, 0);
    EXPECT_EQ(plain[0].count, 123);
    EXPECT_EQ(plain[1].first, 123);
    EXPECT_EQ(plain[1].count, 7);
    const auto pair = powUnitBatches(130, 123, formats(123));
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0].count, 122);
    EXPECT_EQ(pair[1].first, 122);
    EXPECT_EQ(pair[1].count, 8);
    const auto tcp = powUnitBatches(250, 100, formats(-1));
    ASSERT_EQ(tcp.size(), 3u);
    EXPECT_EQ(tcp[2].count, 50);
    EXPECT_TRUE(powUnitBatches(0, 123, formats(-1)).empty());
}

// Four UST setpoints flagged VarPowUnit, except P1, whose flags are cleared.
class ScaleStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        model().reset();
        for (int i = 0; i < 4; ++i) {
            TParam p;
            p.Name = QStringLiteral("P%1").arg(i);
            p.Kind = QStringLiteral("UST");
            p.FLGPRM = flg::VarPowUnit;
            model().TblParam.push_back(p);
        }
        model().TblParam[1].FLGPRM = 0;  // fixed power and unit: never stored
        // {9, 9} marks each entry the store has not touched.
        model().TblPrmUnitPow.assign(4, TPrmUnitPow{9, 9});
        // Three units: the range checks below accept unit 3 and refuse 4.
        model().TblEdIzm.resize(3);
    }
    void TearDown() override {
        model().reset();
        resetScaleState();
    }
    // Answer of 0x67 for n parameters: (power, unit) pairs from byte 3.
    static std::vector<std::uint8_t> answer(std::initializer_list<std::pair<int, int>> pairs) {
        // Byte 2 counts the pair bytes (2 per parameter), and two zero bytes close the answer.
        std::vector<std::uint8_t> a = {1, 0x67, std::uint8_t(2 * pairs.size())};
        for (auto [pow, unit] : pairs) a.push_back(std::uint8_t(pow)), a.push_back(std::uint8_t(unit));
        a.push_back(0), a.push_back(0);
        return a;
    }
};

// storePowersUnits({first, count}, data, size) returns an empty string when it stores, else the
// message. P1 keeps {9, 9} because its flags lack VarPowUnit. Power 15 is accepted and 16 refused.
TEST_F(ScaleStoreTest, StoresRunTimePowersAndUnitsAndRefusesOutOfRange) {
    auto a = answer({{2, 3}, {1, 1}, {15, 0}, {0, 2}});
    EXPECT_TRUE(storePowersUnits({0, 4}, a.data(), std::uint32_t(a.size())).isEmpty());
    const auto& t = model().TblPrmUnitPow;
    EXPECT_EQ(t[0], (TPrmUnitPow{2, 3}));  // a unit equal to the table's length is accepted
    EXPECT_EQ(t[1], (TPrmUnitPow{9, 9}));
    EXPECT_EQ(t[2], (TPrmUnitPow{15, 0}));

    // A unit out of range, a power out of range, and both at once, which names the unit first.
    struct Case {
        int pow, unit;
        QString text;
    } cases[] = {
        {1, 4, QStringLiteral(u"Неверные данные для параметра P0! Код единицы измерения - 4.")},
        {16, 0, QStringLiteral(u"Неверные данные для параметра P0! Степень - 16")},
        {20, 7, QStringLiteral(u"Неверные данные для параметра P0! Код единицы измерения - 7. Степень - 20")},
    };
    // The bad pair sits in P0's slot, so the refusal comes before P2 is reached.
    for (const Case& c : cases) {
        model().TblPrmUnitPow.assign(4, TPrmUnitPow{9, 9});
        a = answer({{c.pow, c.unit}, {1, 1}, {3, 1}, {0, 2}});
        EXPECT_EQ(storePowersUnits({0, 4}, a.data(), std::uint32_t(a.size())), c.text);
        // The store stops there: later entries keep their values.
        EXPECT_EQ(model().TblPrmUnitPow[2], (TPrmUnitPow{9, 9}));
    }
    // A short answer stores only the pairs it holds.
    model().TblPrmUnitPow.assign(4, TPrmUnitPow{9, 9});
    // One pair in the answer for the range {2, 2}: P2 takes it, and P3 gets nothing.
    a = answer({{4, 1}});
    EXPECT_TRUE(storePowersUnits({2, 2}, a.data(), std::uint32_t(a.size())).isEmpty());
    EXPECT_EQ(model().TblPrmUnitPow[2], (TPrmUnitPow{4, 1}));
    EXPECT_EQ(model().TblPrmUnitPow[3], (TPrmUnitPow{9, 9}));
}

// The cases fit curr × 4096 / base in tenths, rounded, then cut to a whole number and held at
// 65535. For example, 3 / 8 gives 15360 tenths, which is 1536.
TEST_F(ScaleStoreTest, BaseRescaleFormula) {
    const struct {
        int curr, base, want;
    } cases[] = {
        {2048, 4096, 2048},
        {1, 3, 1365},       // R(13653.33) = 13653, then 1365.3 cut
        {4096, 4096, 4096},
        {3, 8, 1536},       // 15360 exactly
        {65535, 4096, 65535},
        {65535, 1, 65535},  // far above 16 bits: held at 65535
        {0, 7, 0},
    };
    // The failure output names the pair, since all cases share one loop.
    for (const auto& c : cases)
        EXPECT_EQ(scaledZavSet(std::uint16_t(c.curr), std::uint16_t(c.base)), c.want) << c.curr << "/" << c.base;

    // P0 has no base, P1 uses base 2, P2 uses base 3, and P3 is a current value. With ValDrive
    // 2048 and base 2 at 1024, P1 gets 2048 × 4096 / 1024 = 8192. P0 takes its drive value as is.
    auto& p = model().TblParam;
    p[0].FLGPRM = flgWithBase(0, 0);
    p[1].FLGPRM = flgWithBase(0, 2);
    p[2].FLGPRM = flgWithBase(0, 3);
    p[3].Kind = QStringLiteral("TEK");
    for (int i = 0; i < 4; ++i) p[std::size_t(i)].ValDrive = 2048;
    for (int i = 0; i < 4; ++i) p[std::size_t(i)].ValFile = 77;
    // Every base but base 2 is 0, so base 3 reads 0.
    model().BaseSpoValue.fill(0);
    model().BaseSpoValue[1] = 1024;  // base 2
    // Reads ValDrive and BaseSpoValue and writes ValFile.
    rescaleZavSet();
    // Base 3 is 0: that setpoint keeps its image value; a current value is no setpoint.
    std::vector<std::uint16_t> image;
    for (int i = 0; i < 4; ++i) image.push_back(p[std::size_t(i)].ValFile);
    EXPECT_EQ(image, (std::vector<std::uint16_t>{2048, 8192, 77, 77}));
}

// The values start at byte 8, two bytes each, high byte first. The 15th value is at bytes 36 and
// 37, so 38 bytes are needed.
TEST(BaseAnswer, TakenOnlyFromACompleteAnswer) {
    std::array<std::uint16_t, kBaseCount> bases{};
    bases.fill(5);
    std::vector<std::uint8_t> a(40, 0);
    for (int i = 0; i < kBaseCount; ++i) a[std::size_t(8 + 2 * i)] = std::uint8_t(i + 1), a[std::size_t(9 + 2 * i)] = 0x10;
    // A short answer must leave each base at its earlier 5.
    EXPECT_FALSE(takeBaseValues(a.data(), 0, bases));
    EXPECT_FALSE(takeBaseValues(a.data(), 37, bases));
    EXPECT_EQ(bases[0], 5);
    EXPECT_EQ(bases[14], 5);
    EXPECT_TRUE(takeBaseValues(a.data(), 38, bases));  // Modbus TCP: no CRC
    EXPECT_EQ(bases[0], 0x0110);
    EXPECT_EQ(bases[14], 0x0F10);
}

// The readers through the pool's local exchange on the demo project's firmware.
class ScaleSimTest : public ::testing::Test {
protected:
    // The scale and runner state are reset before the build. The pool and link are reset after it,
    // and reads are enabled with no pause between cycles.
    void SetUp() override {
        resetScaleState();
        resetFunctionRunner();
        ASSERT_TRUE(demo.build()) << dialogTexts(ui).join(QLatin1Char('|')).toStdString();
        resetRequestPool();
        resetLinkState();
        linkState().DebugEnabled = true;
        scaleState().cyclePauseMs = 0;
        // An exception switch left by an earlier test would fail every read here.
        qunsetenv("MOVRA_SIMFW_EXCEPTION");
        ui.dialogs.clear();
        ui.sink.clear();
    }
    void TearDown() override {
        qunsetenv("MOVRA_SIMFW_EXCEPTION");
        resetFunctionRunner();
        resetScaleState();
        resetSetpointReader();
        resetRequestPool();
        resetLinkState();
        // The progress view in StartAndReadRunsEveryStepInOrder lives on that test's stack, so it
        // must not outlive the test.
        setReadProgressView(nullptr);
    }
    test::ScopedUi ui;
    test::DemoProject demo;
};

// A second start while the reader runs is refused. After the wait, the reader is unregistered and
// the simulated firmware's base i holds 100 × (i + 1).
TEST_F(ScaleSimTest, BaseTableAndAFailedReadThatLeavesTheNetlistsBases) {
    ASSERT_TRUE(StartReadBase());
    EXPECT_FALSE(StartReadBase());
    WaitReadBase();
    EXPECT_FALSE(baseReaderRegistered());
    ProjectModel& m = model();
    for (int i = 0; i < kBaseCount; ++i) EXPECT_EQ(m.BaseSpoValue[std::size_t(i)], 100 * (i + 1)) << i;
    EXPECT_TRUE(dialogTexts(ui).isEmpty());

    // An exception answer is no answer: nothing is rescaled, and the user is
    // told. The bases read before are not known to be this drive's any more
    // (a reconnection may reach another): the netlist's serve, as at a fresh start.
    for (TParam& p : m.TblParam) p.ValFile = 4242;
    // The switch makes the simulated firmware answer the read with an exception. The bases fall to
    // 0, ValFile stays 4242, and one message says so.
    qputenv("MOVRA_SIMFW_EXCEPTION", "68:04");
    ASSERT_TRUE(StartReadBase());
    WaitReadBase();
    for (int i = 0; i < kBaseCount; ++i) EXPECT_EQ(m.BaseSpoValue[std::size_t(i)], 0) << i;
    for (const TParam& p : m.TblParam) EXPECT_EQ(p.ValFile, 4242);
    ASSERT_EQ(dialogTexts(ui).size(), 1);
    EXPECT_TRUE(dialogTexts(ui)[0].contains(QStringLiteral(u"не пересчитаны")));
}

// Every parameter is forced to run-time power and unit. The simulated firmware answers unit 0 and,
// as power, the decimals held in each parameter's flags.
TEST_F(ScaleSimTest, PowersAndUnitsOfRunTimeParameters) {
    auto& params = model().TblParam;
    ASSERT_FALSE(params.empty());
    std::vector<int> decimals;
    for (TParam& p : params) {
        decimals.push_back(flgDecimals(p.FLGPRM));
        p.FLGPRM |= flg::VarPowUnit;
    }
    model().TblPrmUnitPow.assign(params.size(), TPrmUnitPow{9, 9});
    ASSERT_TRUE(StartReadVariableParams(0));
    WaitReadVariableParams();
    EXPECT_TRUE(dialogTexts(ui).isEmpty()) << dialogTexts(ui).join(QLatin1Char('|')).toStdString();
    for (std::size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(model().TblPrmUnitPow[i].Unit, 0) << i;
        EXPECT_EQ(model().TblPrmUnitPow[i].Pow, decimals[i]) << i;
    }
    bool refreshed = false;
    // wParam 1 on WM_RefreshDebugGrid is the refresh this read must send.
    for (const auto& m : ui.sink.messages()) refreshed |= m.msg == WM_RefreshDebugGrid && m.wParam == 1;
    EXPECT_TRUE(refreshed);
}

TEST_F(ScaleSimTest, StartAndReadRunsEveryStepInOrder) {
    // Each progress call becomes one line, so both the order of steps and their percents can be
    // compared.
    struct View : ReadProgressView {
        QStringList lines;
        void begin(const QString& caption) override { lines << QStringLiteral("begin ") + caption; }
        void step(const QString& text, int percent) override { lines << text + QStringLiteral(" %1").arg(percent); }
        void end() override { lines << QStringLiteral("end"); }
    } view;
    setReadProgressView(&view);
    // 0xFFFF shows any parameter the sequence did not read.
    for (TParam& p : model().TblParam) p.ValDrive = 0xFFFF;
    StartMicroProgAndRead(false);
    // Four steps at 20, 40, 60 and 80 percent. By its return, none of the three readers is still
    // registered.
    EXPECT_EQ(view.lines, (QStringList{QStringLiteral(u"begin Подготовка данных..."),
                                       QStringLiteral(u"Запуск  микропрограммы 20"), QStringLiteral(u"Чтение параметров 40"),
                                       QStringLiteral(u"Чтение базы 60"),
                                       QStringLiteral(u"Чтение ед.измерения, степеней 80"), QStringLiteral("end")}));
    EXPECT_FALSE(setpointReaderRegistered());
    EXPECT_FALSE(baseReaderRegistered());
    EXPECT_FALSE(variableParamsReaderRegistered());
    EXPECT_EQ(model().BaseSpoValue[0], 100);
    // The setpoints were read from the drive, and their ZavSet follows them.
    int setpoints = 0;
    for (std::size_t i = 0; i < model().TblParam.size(); ++i) {
        const TParam& p = model().TblParam[i];
        EXPECT_NE(p.ValDrive, 0xFFFF) << i;
        // Only setpoints with no base are expected to copy ValDrive; the others are rescaled by
        // their base.
        if (p.Kind.contains(QStringLiteral("UST")) && flgBase(p.FLGPRM) == 0) {
            ++setpoints;
            EXPECT_EQ(p.ValFile, p.ValDrive) << i;
        }
    }
    EXPECT_GT(setpoints, 0);
    // The sequence also starts the runner thread, which ends after 10 passes.
    WaitThreadCycleFun();
    EXPECT_EQ(CycleCount(), 10);

    // A refused link check stops it before anything starts.
    view.lines.clear();
    // With true as the argument, a CheckEthernet that answers false stops the sequence before the
    // view is begun.
    scaleState().CheckEthernet = [] { return false; };
    StartMicroProgAndRead(true);
    EXPECT_TRUE(view.lines.isEmpty());
}

}  // namespace
}  // namespace movra
