// The parameter-system grid over 20,000 records. Its model: what one paint of
// a full viewport (40 rows x 32 columns) asks of it, its text and its mark for
// every cell, at the top and at the end of the table, and a scroll through
// the whole table a viewport at a time. The window itself, 1600 x 1000: a
// full repaint of the grid as it stands, and a page down followed by its
// paint, each a real paint into the window's buffer, the window's pending
// events handled before each (a user's pause between two keys). Times are this thread's
// processor time; the aim is a paint well under 5 ms.
#include <benchmark/benchmark.h>

#include <QScrollBar>
#include <QString>

#include <cstdint>
#include <random>

#include "bench_app.h"
#include "bench_timing.h"
#include "compiler/derived_tables.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "params/param_grid_model.h"
#include "params/ui/param_grid_window.h"
#include "platform/workstation.h"

namespace {

using namespace movra;

constexpr int kRecords = 20000;
constexpr int kRows = 40;

// A table of mixed formats: lists, based int16 values, 32-bit pairs, current
// values; one record in seven edited since the "build".
struct Table {
    Table() {
        setWorkstation(Workstation::pinned());
        ProjectModel& m = model();
        m.reset();
        resetDerivedTables();
        derivedTables().CountVer = 4;  // 32 columns
        derivedTables().FunctTextList = {QStringLiteral("Func0"), QStringLiteral("Func1")};
        m.BaseNames = {{QStringLiteral("Base1"), 2048}, {QStringLiteral("Base2"), 5000}};
        m.TblEdIzm = {{QStringLiteral("bezRasm"), QString()}, {QStringLiteral("VRasm"), QStringLiteral(u"В")}};
        std::mt19937 rng(7);
        while (int(m.TblParam.size()) < kRecords) {
            const int i = int(m.TblParam.size());
            TParam p;
            p.Name = QStringLiteral("PRM_%1").arg(i);
            p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
            p.Kind = (i % 5 == 0) ? QStringLiteral("TEK_INT") : QStringLiteral("UST_INT");
            p.IDGR = std::uint8_t(i / 100 % 99);
            p.IDPRM = std::uint8_t(i % 100);
            p.UNITRAZM = std::uint16_t(i % 2);
            p.OFSHLP = QStringLiteral("help");
            p.LOWLIM = std::uint16_t(rng());
            p.HIGHLIM = std::uint16_t(rng());
            p.DEFAULTSET = std::uint16_t(rng());
            p.FLGPRM = flg::MasterView | flg::TechnView | flg::NonVolatile;
            switch (i % 6) {
            case 0:
                p.FLGPRM |= NtxtFrmt;
                p.Texts = {QStringLiteral(u"Выкл"), QStringLiteral(u"Вкл")};
                p.LOWLIM = 0, p.HIGHLIM = 1, p.DEFAULTSET = 1;
                break;
            case 1: p.FLGPRM = flgWithBase(flgWithDecimals(p.FLGPRM | int16Frmt, 1), 1) | flg::VarLimits; break;
            case 2: p.FLGPRM |= uns16Frmt | flg::VarPowUnit; break;
            case 3: p.FLGPRM |= HourMinFrmt; break;
            default: {
                p.FLGPRM = flgWithDecimals(p.FLGPRM | int32Frmt, 2);
                m.TblParam.push_back(p);
                TParam second = p;
                second.FLGPRM = sec2Frmt;
                m.TblParam.push_back(second);
                continue;
            }
            }
            m.TblParam.push_back(p);
        }
        m.TblParam.resize(kRecords);
        m.TblParamRes = m.TblParam;
        for (int i = 0; i < kRecords; i += 7) m.TblParam[std::size_t(i)].LOWLIM ^= 3;
    }
};

Table& table() {
    static Table t;
    return t;
}

// One paint of rows first .. first + 39: every cell's text and mark.
std::size_t paintViewport(ParamGridModel& m, int first) {
    m.beginPaint();
    std::size_t n = 0;
    const int columns = m.columnCount();
    for (int r = first; r < first + kRows && r < m.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const QModelIndex i = m.index(r, c);
            n += std::size_t(m.data(i, Qt::DisplayRole).toString().size());
            n += std::size_t(m.data(i, ParamGridModel::MarkRole).toInt());
        }
    return n;
}

void viewportAt(benchmark::State& state, int first) {
    table();
    ParamGridModel m;
    m.ShowStringGrid1();
    double cpu = 0;
    for (auto _ : state) {
        const double t0 = bench::cpuSeconds();
        benchmark::DoNotOptimize(paintViewport(m, first));
        cpu += bench::cpuSeconds() - t0;
    }
    state.counters["cpu_ms_per_viewport"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
}

void BM_ViewportTop(benchmark::State& state) { viewportAt(state, 0); }
void BM_ViewportEnd(benchmark::State& state) { viewportAt(state, kRecords - kRows); }

void BM_ScrollThroughAll(benchmark::State& state) {
    table();
    ParamGridModel m;
    m.ShowStringGrid1();
    double cpu = 0;
    int viewports = 0;
    for (auto _ : state) {
        const double t0 = bench::cpuSeconds();
        for (int first = 0; first < kRecords; first += kRows) {
            benchmark::DoNotOptimize(paintViewport(m, first));
            ++viewports;
        }
        cpu += bench::cpuSeconds() - t0;
    }
    state.counters["cpu_ms_per_viewport"] = benchmark::Counter(cpu * 1e3 / double(viewports));
    state.counters["viewports"] = benchmark::Counter(double(viewports) / double(state.iterations()));
}

// The window at 1600 x 1000 over the table, shown and painted once.
struct Window {
    Window() {
        table();
        w.resize(1600, 1000);
        w.show();
        QApplication::processEvents();
        w.grid()->viewport()->repaint();
    }
    QApplication& app = bench::benchApp();  // before the window
    ParamGridWindow w;
};

// range(0): 0 the same rows painted again, 1 a page down before each paint
// (back to the top at the end of the table).
void BM_WindowPaint(benchmark::State& state) {
    Window win;
    ParamGridView* grid = win.w.grid();
    QScrollBar* bar = grid->verticalScrollBar();
    const bool scroll = state.range(0) != 0;
    double cpu = 0;
    for (auto _ : state) {
        if (scroll && bar->value() >= bar->maximum()) {
            bar->setValue(0);
            grid->viewport()->repaint();
        }
        // The window idles between two keys, as it does for a user.
        QApplication::processEvents();
        const double t0 = bench::cpuSeconds();
        if (scroll) bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        grid->viewport()->repaint();
        cpu += bench::cpuSeconds() - t0;
    }
    state.counters[scroll ? "grid_page_ms" : "grid_paint_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
    state.counters["visible_rows"] = double(grid->rowAt(grid->viewport()->height() - 1) - grid->rowAt(0) + 1);
}

BENCHMARK(BM_WindowPaint)->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewportTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewportEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollThroughAll)->Unit(benchmark::kMillisecond);

}  // namespace
