// The graphs window's headless part: the variables it offers, reading a
// sample from the work memory, the points a chart keeps, its value range,
// the layout of the charts and the range buttons.
#include <gtest/gtest.h>

#include <cstring>

#include "core/build_state.h"
#include "compiler/component_model.h"
#include "core/project_model.h"
#include "online/graph_sampler.h"

namespace movra {
namespace {

class GraphSamplerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        netlist().TblNetVar16.clear();
        netlist().TblNetVar32.clear();
        model().ProjectNastr.CodAdrShbln = 0;
        resetBuildState();
    }
    static void addNet(const char* name, std::uint8_t type, std::uint16_t adr) {
        TNetVar v;
        v.NameNet = QString::fromLatin1(name);
        v.TypeNet = type;
        v.AdrNet = adr;
        netlist().TblNetVar16.push_back(v);
    }
    // A work memory of `bytes` with a bit area of `bits` bytes in front.
    static std::uint8_t* workMemory(std::size_t bytes, std::size_t bits) {
        BuildState& b = buildState();
        b.workMemBlock.assign((bytes + 7) / 8, 0);
        b.workMemSize = bytes;
        b.bitAreaSize = bits;
        return b.WorkMemWords();
    }
};

TEST_F(GraphSamplerTest, SampleReadByType) {
    addNet("f", nettype::Float, 0);
    addNet("l", nettype::S32, 4);
    addNet("w", nettype::S16, 8);
    addNet("b0", nettype::Bit, 3);   // word 0 would be the variables' first word: none
    addNet("b1", nettype::Bit, 17);  // one word below the variables, bit 1
    addNet("t", nettype::Txt, 0);
    addNet("far", nettype::S32, 14);  // runs past the end
    std::uint8_t* w = workMemory(4 + 16, 4);
    const float f = -2.5f;
    std::memcpy(w, &f, 4);
    const std::int32_t l = -70000;
    std::memcpy(w + 4, &l, 4);
    const std::int16_t s = -3;
    std::memcpy(w + 8, &s, 2);
    double v = 99;
    const struct {
        int index;
        bool ok;
        double value;
    } cases[] = {{0, true, -2.5}, {1, true, -70000}, {2, true, -3}, {5, true, 0}, {6, false, 0}, {9, false, 0}};
    for (const auto& c : cases) {
        v = 99;
        EXPECT_EQ(readGraphValue(c.index, v), c.ok) << c.index;
        if (c.ok) EXPECT_EQ(v, c.value) << c.index;
    }
    // Bits: bit 1 of the word below the variables; bit 3 has no word.
    EXPECT_FALSE(readGraphValue(3, v));
    ASSERT_TRUE(readGraphValue(4, v));
    EXPECT_EQ(v, 0);
    (w - 2)[0] = 0x02;
    ASSERT_TRUE(readGraphValue(4, v));
    EXPECT_EQ(v, 1);
    // Without work memory nothing is read.
    resetBuildState();
    EXPECT_FALSE(readGraphValue(0, v));
}

// An empty chart says what it lacks: a variable without work memory to read
// it from, or samples that only the running function runner takes.
TEST_F(GraphSamplerTest, EmptyChartSaysWhatIsMissing) {
    addNet("N_GAIN", nettype::Float, 0);
    EXPECT_EQ(graphChannelProblem(-1, false, false), QString());
    EXPECT_EQ(graphChannelProblem(0, true, false),
              QStringLiteral(u"N_GAIN не читается: нет рабочей памяти симуляции (соберите проект или включите отладку)"));
    workMemory(4 + 16, 4);
    EXPECT_TRUE(graphChannelProblem(0, false, false).startsWith(QStringLiteral(u"Нет отсчётов: ")));
    EXPECT_EQ(graphChannelProblem(0, true, false), QString());
    EXPECT_EQ(graphChannelProblem(0, false, true), QString());  // a trace drawn stays without a word
}

TEST(GraphPoints, OscilloscopeKeepsTheNewestTwenty) {
    GraphChannel ch;
    for (int i = 1; i <= 25; ++i) appendGraphSample(ch, i, i * 10.0, true);
    ASSERT_EQ(ch.points.size(), 20);
    EXPECT_EQ(ch.points.front(), QPointF(6, 60));
    EXPECT_EQ(ch.points.back(), QPointF(25, 250));
    EXPECT_GE(25, SquareMarkersBelow);  // dots from 21 on
    GraphChannel h;
    for (int i = 1; i <= 2005; ++i) appendGraphSample(h, i, 0, false);
    ASSERT_EQ(h.points.size(), 2000);
    EXPECT_EQ(h.points.front().x(), 6);
}

TEST(GraphPoints, RangeAlwaysIncludesZero) {
    double lo, hi;
    graphValueRange({{1, 2}, {2, 4}, {3, 3}}, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 4.4);
    graphValueRange({{1, -2}, {2, -4}}, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -4.4);
    EXPECT_DOUBLE_EQ(hi, 0);
    graphValueRange({{1, -1}, {2, 5}}, lo, hi);
    EXPECT_DOUBLE_EQ(lo, -1.1);
    EXPECT_DOUBLE_EQ(hi, 5.5);
}

TEST(GraphLayout, ChartsShareTheWindow) {
    const int W = 820, H = 660;
    // One chart fills the window below the tool row.
    auto r = graphChartLayout(W, H, {false, true, false});
    EXPECT_EQ(r[1], QRect(0, 40, 800, 590));
    EXPECT_TRUE(r[0].isNull());
    // Two: h = (660 - 60) / 2 = 300.
    r = graphChartLayout(W, H, {true, false, true});
    EXPECT_EQ(r[0], QRect(0, 30, 800, 295));
    EXPECT_EQ(r[2], QRect(0, 330, 800, 295));
    // Three: h = 200, stacked Chart1, Chart2, Chart3.
    r = graphChartLayout(W, H, {true, true, true});
    EXPECT_EQ(r[0], QRect(0, 30, 800, 195));
    EXPECT_EQ(r[1], QRect(0, 230, 800, 195));
    EXPECT_EQ(r[2], QRect(0, 430, 800, 195));
    // An odd height rounds the slot: (661 - 60) / 2 = 300.5 -> 300 (ties to even).
    r = graphChartLayout(W, 661, {true, true, false});
    EXPECT_EQ(r[1].top(), 330);
}

TEST(GraphRangeButtons, StepIsATenthOfTheRange) {
    const struct {
        double min, max;
        int tag;
        bool up;
        double newMin, newMax;
    } cases[] = {
        {0, 10, +1, true, 0, 11},
        {0, 10, +1, false, 0, 9},
        {0, 10, -1, false, -1, 10},
        {0, 10, -1, true, 1, 10},
        // Lowering the maximum / raising the minimum never crosses the other.
        {9.5, 10, +1, false, 9.5, 9.95},
        {0, 0, +1, false, 0, 0},
        {0, 0, -1, true, 0, 0},
    };
    for (const auto& c : cases) {
        double lo = c.min, hi = c.max;
        graphRangeButton(lo, hi, c.tag, c.up);
        EXPECT_DOUBLE_EQ(lo, c.newMin) << c.min << " " << c.max << " " << c.tag << c.up;
        EXPECT_DOUBLE_EQ(hi, c.newMax) << c.min << " " << c.max << " " << c.tag << c.up;
    }
    double hi = 1.01;
    EXPECT_TRUE(limitZoomRange(1.0, hi));
    EXPECT_DOUBLE_EQ(hi, 1.05);
    hi = 2;
    EXPECT_FALSE(limitZoomRange(1.0, hi));
}

}  // namespace
}  // namespace movra
