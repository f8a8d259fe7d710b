// The quick-graphs window's costs: loading one time window of 100,000 samples
// into a series (reduction to min/max pairs, then one replace()), and a full
// redraw of 32 series over 100,000 samples each (every curve rebuilt, then
// the chart painted), as scrolling and zooming do.
//
// Two kinds of record: "smooth" ones like a drive's oscillograms and the
// simulated firmware's (slow sines, ramps and steps with 1 % noise), and
// "dense" ones whose every 100-sample group swings over a large part of the
// axis (each min/max pair a long vertical line), the worst case for painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QImage>
#include <QLineSeries>
#include <QPainter>

#include <cmath>

#include "online/quick_graph_data.h"
#include "online/ui/graph_chart_view.h"
#include "online/ui/quick_graph_window.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_quick_graph";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the charts of the benchmarks outlive main's return.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

std::vector<double> record(int c, std::size_t n, bool dense) {
    std::vector<double> v(n);
    std::uint32_t noise = 12345u + std::uint32_t(c);
    for (std::size_t i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double r = double(noise >> 8) / double(1u << 24) - 0.5;
        const double t = double(i) * 0.001;
        if (dense) v[i] = 100.0 * (c + 1) * std::sin(0.001 * double(i) * (c + 1)) + double(i % 97);
        else v[i] = 100.0 * std::sin(2.0 * M_PI * t / (2.0 + c)) + 10.0 * c + r;
    }
    return v;
}

void fillStreams(bool dense) {
    movra::QuickGraphState& st = movra::quickGraphState();
    st = movra::QuickGraphState{};
    st.kolvPoint = 100000;
    st.GraphTimeStep = 0.001;
    st.GraphChannelCount = 32;
    for (int c = 0; c < 32; ++c) {
        st.QuickGraphStreams[std::size_t(c)].present = true;
        st.QuickGraphStreams[std::size_t(c)].samples = record(c, 100000, dense);
        st.names[std::size_t(c)] = QStringLiteral("ch%1").arg(c);
    }
    st.QuickChannelCount = 32;
}

void BM_ReduceWindow100k(benchmark::State& state) {
    const std::vector<double> data = record(0, 100000, false);
    QList<QPointF> pts;
    for (auto _ : state) {
        movra::loadChannelPoints(data.data(), data.size(), movra::TimeWindow{50000, 100000}, 0.001, 1.0f, pts);
        benchmark::DoNotOptimize(pts.data());
    }
    state.counters["points"] = double(pts.size());
}
BENCHMARK(BM_ReduceWindow100k)->Unit(benchmark::kMicrosecond);

void BM_LoadWindow100kIntoSeries(benchmark::State& state) {
    app();
    const std::vector<double> data = record(0, 100000, false);
    QChart chart;
    auto* s = new QLineSeries(&chart);
    chart.addSeries(s);
    chart.createDefaultAxes();
    QList<QPointF> pts;
    for (auto _ : state) {
        movra::loadChannelPoints(data.data(), data.size(), movra::TimeWindow{50000, 100000}, 0.001, 1.0f, pts);
        s->replace(pts);
    }
}
BENCHMARK(BM_LoadWindow100kIntoSeries)->Unit(benchmark::kMicrosecond);

// range(0): 0 smooth records, 1 dense ones. range(1): 0 rebuild only
// (InitGraphChannels), 1 rebuild and paint, 2 paint only (a cursor move).
void BM_Redraw32Series(benchmark::State& state) {
    app();
    fillStreams(state.range(0) != 0);
    movra::QuickGraphWindow w;
    w.resize(1400, 900);
    w.show();
    w.setupFromStreams();
    QApplication::processEvents();
    movra::GraphChartView* v = w.chartView(0);
    QImage img(v->size(), QImage::Format_ARGB32_Premultiplied);
    const int mode = int(state.range(1));
    for (auto _ : state) {
        if (mode != 2) w.InitGraphChannels();
        if (mode != 0) {
            QPainter p(&img);
            v->render(&p);
        }
    }
    state.counters["points"] = double(w.series(0)->points().size() * 32);
    w.close();
    movra::quickGraphState() = movra::QuickGraphState{};
}
BENCHMARK(BM_Redraw32Series)
    ->ArgNames({"dense", "mode"})
    ->Args({0, 0})->Args({0, 1})->Args({0, 2})
    ->Args({1, 0})->Args({1, 1})->Args({1, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace
