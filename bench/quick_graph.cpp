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
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineSeries>
#include <QOpenGLContext>
#if MOVRA_BENCH_OPENGL
#include <QOpenGLWidget>
#endif
#include <QPainterPath>
#include <QValueAxis>
#include <QSpinBox>
#include <QPainter>

#include <QDir>
#include <QScreen>
#include <QThread>

#include <cmath>

#include "online/quick_graph_data.h"
#include "online/ui/graph_chart_view.h"
#include "online/ui/quick_graph_window.h"
#include "bench_teardown.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_quick_graph";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return movra::bench::untilEnd<QApplication>(argc, argv);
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

void fillStreams(bool dense, int channels = 32, std::uint16_t mode = 0) {
    movra::QuickGraphState& st = movra::quickGraphState();
    st = movra::QuickGraphState{};
    st.kolvPoint = 100000;
    st.GraphTimeStep = 0.001;
    st.GraphChannelCount = channels;
    st.GraphMode = mode;
    for (int c = 0; c < channels; ++c) {
        st.QuickGraphStreams[std::size_t(c)].present = true;
        st.QuickGraphStreams[std::size_t(c)].samples = record(c, 100000, dense);
        st.names[std::size_t(c)] = QStringLiteral("ch%1").arg(c);
    }
    st.QuickChannelCount = channels;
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

// The ways of drawing 32 curves side by side, on a chart laid out like the
// window's Chart1 (1390 x 890, black, white axes, grey grid). Each iteration
// loads every curve for the whole 100,000-sample record and draws the chart
// into an image. range(1):
//   0  the curves as series of the chart (QtCharts computes and draws them);
//   1  the same with QXYSeries::setUseOpenGL(true), the view shown and grabbed
//      (skipped where no OpenGL context can be made);
//   2  series outside the chart, drawn by drawChartCurves (one drawLines per
//      curve) - what the window does;
//   3  the same points as one drawPolyline per curve;
//   4  the same points as one QPainterPath per curve.
// "differs" counts the pixels that differ from option 0's picture.
void BM_DrawOptions(benchmark::State& state) {
    app();
    const bool dense = state.range(0) != 0;
    const int option = int(state.range(1));
    if (option == 1) {
        // Without an OpenGL context (the offscreen platform) the chart's
        // OpenGL surface cannot be made, and the view does not survive trying.
        QOpenGLContext probe;
        if (!probe.create()) {
            state.SkipWithError("no OpenGL context here");
            return;
        }
    }
    fillStreams(dense);
    const movra::QuickGraphState& st = movra::quickGraphState();
    const movra::TimeWindow tw{50000, 100000};

    movra::GraphChartView view;
    auto* chart = new QChart;
    view.setChart(chart);
    auto* ax = new QValueAxis(chart);
    auto* ay = new QValueAxis(chart);
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    ax->setLabelFormat(QStringLiteral("%.3f"));
    movra::styleChart(chart, Qt::black, Qt::white, QColor(0x60, 0x60, 0x60));
    std::vector<QLineSeries*> series;
    std::vector<const QLineSeries*> drawn;
    double lo = 0, hi = 0, last = 0;
    {
        QList<QPointF> pts;
        for (int c = 0; c < 32; ++c) {
            movra::loadChannelPoints(st.QuickGraphStreams[std::size_t(c)].samples.data(), 100000, tw, 0.001, 1.0f, pts);
            for (const QPointF& p : pts) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
            last = std::max(last, pts.back().x());
        }
    }
    const movra::AxisRange v = movra::valueAxisRange(lo, hi);
    ay->setRange(v.min, v.max);
    ax->setRange(0.0, last);
    for (int c = 0; c < 32; ++c) {
        auto* s = new QLineSeries(chart);
        s->setColor(QColor::fromRgb(QRgb(0x404040u + 0x05030bu * std::uint32_t(c))));
        QPen pen = s->pen();
        pen.setWidth(1);
        pen.setCosmetic(true);
        s->setPen(pen);
        if (option <= 1) {
            if (option == 1) s->setUseOpenGL(true);
            chart->addSeries(s);
            s->attachAxis(ax);
            s->attachAxis(ay);
        }
        series.push_back(s);
        drawn.push_back(s);
    }
    QList<QLineF> scratch;
    QPolygonF poly;
    view.overlay = [&](QPainter& p) {
        if (option == 2) {
            movra::drawChartCurves(p, *chart, *ax, *ay, drawn, scratch);
            return;
        }
        if (option < 3) return;
        const QRectF area = chart->plotArea();
        const double kx = area.width() / (ax->max() - ax->min()), ky = area.height() / (ay->max() - ay->min());
        p.save();
        p.translate(area.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), area.size()));
        for (const QLineSeries* s : drawn) {
            const QList<QPointF> pts = s->points();
            poly.resize(pts.size());
            for (qsizetype i = 0; i < pts.size(); ++i)
                poly[i] = QPointF((pts[i].x() - ax->min()) * kx, (pts[i].y() - ay->min()) * -ky + area.height());
            p.setPen(s->pen());
            if (option == 3) {
                p.drawPolyline(poly);
            } else {
                QPainterPath path;
                path.addPolygon(poly);
                p.drawPath(path);
            }
        }
        p.restore();
    };
    view.resize(1390, 890);
    view.show();
    QApplication::processEvents();
    QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
    auto load = [&] {
        QList<QPointF> pts;
        for (int c = 0; c < 32; ++c) {
            movra::loadChannelPoints(st.QuickGraphStreams[std::size_t(c)].samples.data(), 100000, tw, 0.001, 1.0f, pts);
            series[std::size_t(c)]->replace(pts);
        }
    };
    auto draw = [&] {
        if (option == 1) {
            img = view.grab().toImage();
            return;
        }
        img.fill(Qt::transparent);
        QPainter p(&img);
        view.render(&p);
    };
    if (option == 1) {
        // The chart makes its OpenGL surface when it is first drawn.
        load();
        QApplication::processEvents();
        (void)view.grab();
#if MOVRA_BENCH_OPENGL
        auto* gl = view.findChild<QOpenGLWidget*>();
        const bool ok = gl && gl->isValid();
#else
        const bool ok = false;
#endif
        if (!ok) {
            state.SkipWithError("no OpenGL context here");
            return;
        }
    }
    for (auto _ : state) {
        load();
        draw();
    }
    // The picture against the chart's own drawing of the same points.
    if (option != 0) {
        QImage mine = img;
        for (QLineSeries* s : series) {
            if (!s->chart()) {
                chart->addSeries(s);
                s->attachAxis(ax);
                s->attachAxis(ay);
            }
            s->setUseOpenGL(false);
        }
        view.overlay = nullptr;
        QApplication::processEvents();
        QImage ref(view.size(), QImage::Format_ARGB32_Premultiplied);
        ref.fill(Qt::transparent);
        QPainter p(&ref);
        view.render(&p);
        p.end();
        mine = mine.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        long differs = 0;
        for (int yy = 0; yy < ref.height() && yy < mine.height(); ++yy)
            for (int xx = 0; xx < ref.width() && xx < mine.width(); ++xx)
                if (ref.pixel(xx, yy) != mine.pixel(xx, yy)) ++differs;
        state.counters["differs"] = double(differs);
    }
}
BENCHMARK(BM_DrawOptions)
    ->ArgNames({"dense", "option"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// The whole window grabbed in the states a user sees, as one screen update
// costs. With MOVRA_QUICK_GRAPH_SHOTS=<folder> each state is also written
// there as a PNG, so two builds can be compared pixel by pixel (run it under
// Xvfb with QT_QPA_PLATFORM=xcb to see what the screen shows).
void BM_WindowScreens(benchmark::State& state) {
    app();
    const QString folder = qEnvironmentVariable("MOVRA_QUICK_GRAPH_SHOTS");
    if (!folder.isEmpty()) QDir().mkpath(folder);
    // On a real display (xcb) the screen itself is grabbed too, as painted
    // through the window system's buffer.
    const bool screen = !folder.isEmpty() && QGuiApplication::platformName() == QStringLiteral("xcb");
    auto shot = [&](QWidget& w, const char* name) {
        QApplication::processEvents();
        const QPixmap pm = w.grab();
        if (folder.isEmpty()) return;
        pm.save(folder + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
        if (!screen) return;
        for (int i = 0; i < 20; ++i) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/screen_") +
                                                            QLatin1String(name) + QStringLiteral(".png"));
    };
    for (auto _ : state) {
        for (int dense = 0; dense < 2; ++dense) {
            fillStreams(dense != 0);
            movra::QuickGraphWindow w;
            w.resize(1400, 900);
            w.show();
            w.setupFromStreams();
            shot(w, dense ? "dense" : "smooth");
            if (dense) continue;
            // Zoomed in and scrolled, the second curve selected, both cursors.
            w.setWheelDelta(-120);
            for (int i = 0; i < 3; ++i) w.ZoomTimeWindow();
            w.ScrollTimeWindow();
            w.selectBox()->setCurrentIndex(1);
            w.setCursors(w.cursor2() - 2.0, w.cursor2() + 1.5);
            shot(w, "zoomed");
            // Down to 100 samples: every sample a point.
            for (int i = 0; i < 30; ++i) w.ZoomTimeWindow();
            shot(w, "samples");
            // Light background, grid off, wider lines, a hidden channel, a
            // coefficient of 2 and the value axis zoomed in.
            w.zoomAll();
            w.btnBruchClick();
            w.btnSetkaClick();
            w.findChild<QSpinBox*>(QStringLiteral("se1"))->setValue(3);
            w.channelBox(5)->setChecked(false);
            w.coefficientEdit(1)->setText(QStringLiteral("2"));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(w.coefficientEdit(1), &enter);
            w.setWheelDelta(-120);
            w.ZoomValueAxis();
            shot(w, "styled");
            // The value axis zoomed far in: the curves run far beyond the
            // plot area and the view.
            for (int i = 0; i < 25; ++i) w.ZoomValueAxis();
            shot(w, "deepzoom");
            w.findChild<QSpinBox*>(QStringLiteral("se1"))->setValue(1);
            shot(w, "deepzoom_thin");
            w.close();
        }
        // Three charts, one channel each.
        fillStreams(false, 3, 1);
        movra::QuickGraphWindow w3;
        w3.resize(1400, 900);
        w3.show();
        w3.setupFromStreams();
        shot(w3, "three");
        w3.close();
        movra::quickGraphState() = movra::QuickGraphState{};
    }
}
BENCHMARK(BM_WindowScreens)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
