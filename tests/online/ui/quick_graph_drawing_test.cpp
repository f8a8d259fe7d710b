// The quick-graphs window draws its curves itself over the chart's plot area
// and keeps them as an image between repaints: the picture must be the one
// the chart draws from the same series, and must follow every change of the
// curves, the axes and the plot area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>

#include "online/quick_graph_data.h"
#include "online/ui/graph_chart_view.h"
#include "online/ui/quick_graph_window.h"

namespace movra {
namespace {

class QuickGraphDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetQuickGraphState();
        QuickGraphState& st = quickGraphState();
        st.kolvPoint = 20000;
        st.GraphTimeStep = 0.001;
        st.GraphChannelCount = 12;
        for (int c = 0; c < 12; ++c) {
            QuickGraphStream& s = st.QuickGraphStreams[std::size_t(c)];
            s.present = true;
            s.samples.resize(st.kolvPoint);
            // Slow curves, a steep one whose groups make long vertical pairs,
            // and a step: lines of every slope, some along the plot edges.
            for (std::size_t i = 0; i < s.samples.size(); ++i) {
                const double t = double(i) * 0.001;
                s.samples[i] = c % 4 == 0   ? 50.0 * std::sin(t + c)
                               : c % 4 == 1 ? 40.0 * std::sin(37.0 * t + c) + double(i % 13)
                               : c % 4 == 2 ? (i < 12000u + 100u * std::size_t(c) ? -20.0 : 45.0)
                                            : 0.5 * double((i + 37 * std::size_t(c)) % 200) - 50.0;
            }
            st.names[std::size_t(c)] = QStringLiteral("ch%1").arg(c);
        }
        st.QuickChannelCount = 12;
    }
    void TearDown() override { resetQuickGraphState(); }

    // The whole window, as its buffer holds it: the chart is painted at its
    // offset inside a larger target.
    static QImage render(QuickGraphWindow& w) {
        QApplication::processEvents();
        return w.grab().toImage();
    }
    static void shift(QuickGraphWindow& w, int delta) {
        QWidget* vp = w.chartView(0)->viewport();
        const QPointF pos(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }
};

TEST_F(QuickGraphDrawingTest, CurvesAreThePixelsTheChartDrawsAndFollowEveryChange) {
    QuickGraphWindow w;
    w.resize(1000, 640);
    w.show();
    w.setupFromStreams();
    // The cursors off the axis: only the curves are drawn over the chart.
    w.setCursors(-1e9, -1e9);
    const QImage mine = render(w);

    // A second render comes from the kept image: the same picture.
    EXPECT_EQ(render(w), mine);

    // Hiding a curve, zooming the value axis, scrolling and resizing each
    // change the picture; undoing them brings it back.
    w.channelBox(1)->setChecked(false);
    const QImage hidden = render(w);
    EXPECT_NE(hidden, mine);
    w.channelBox(1)->setChecked(true);
    EXPECT_EQ(render(w), mine);
    w.setWheelDelta(-120);
    w.ZoomTimeWindow();
    shift(w, -120);
    EXPECT_NE(render(w), mine);
    w.zoomAll();
    EXPECT_EQ(render(w), mine);
    w.resize(900, 600);
    EXPECT_NE(render(w).size(), mine.size());
    w.resize(1000, 640);
    EXPECT_EQ(render(w), mine);

    // The value axis zoomed far in: lines run far beyond the plot area and
    // the window, and must be cut where the chart's would be.
    w.setWheelDelta(-120);
    for (int i = 0; i < 25; ++i) w.ZoomValueAxis();
    const QImage zoomed = render(w);

    // The chart's own drawing of the same series, pens and axes.
    QChart* ch = w.chart(0);
    auto* ax = qobject_cast<QValueAxis*>(ch->axes(Qt::Horizontal).value(0));
    auto* ay = qobject_cast<QValueAxis*>(ch->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(ax && ay);
    for (int c = 0; c < QuickGraphChannels; ++c) {
        QLineSeries* s = w.series(c);
        ch->addSeries(s);
        s->attachAxis(ax);
        s->attachAxis(ay);
    }
    w.chartView(0)->overlay = nullptr;
    auto differing = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    };
    EXPECT_EQ(differing(zoomed, render(w)), 0);
    w.zoomAll();
    const QImage theirs = render(w);
    EXPECT_EQ(differing(mine, theirs), 0);
    // The same series are there to be drawn (not an empty comparison).
    EXPECT_NE(theirs, hidden);
    w.close();
}

}  // namespace
}  // namespace movra
