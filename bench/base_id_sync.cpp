// The Base ID synchronisation window over 20,000 netlist and 20,000 Base ID
// entries: a click on a filter (the whole comparison and the grids' update)
// and a paint of both grids' viewports.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QTableView>

#include <memory>

#include "core/project_model.h"
#include "params/ui/base_id_window.h"
#include "bench_app.h"

namespace {

using namespace movra;

constexpr int kEntries = 20000;

// Lists where most entries agree, some differ in one field and some names
// are shared, in a shuffled order on the Base ID side.
void fillLists() {
    model().reset();
    model().ProjectNastr.IndexProj = 1;
    BaseIDState& s = baseID();
    s = BaseIDState{};
    for (int i = 0; i < kEntries; ++i) {
        TBaseIDParam e;
        e.ID = i + 1;
        e.Name = QStringLiteral(u"Параметр номер %1").arg(i % 15000);
        e.Flags = std::uint32_t(i % 19);
        e.Max = std::uint16_t(i % 1000);
        e.Mask = std::uint32_t(i % 7);
        e.Version = std::uint16_t(i % 3);
        e.VariantMask = 2;
        s.BaseIDNet.push_back(e);
        TParam p;
        p.ID = e.ID;
        p.FullName = e.Name;
        p.FLGPRM = e.Flags;
        p.HIGHLIM = e.Max;
        p.SHORTNAME = e.Mask;
        p.VER = e.Version;
        model().TblParam.push_back(std::move(p));
    }
    for (int i = 0; i < kEntries; ++i) {
        TBaseIDParam e = s.BaseIDNet[std::size_t((i * 7919) % kEntries)];
        if (i % 10 == 0) e.Max = std::uint16_t(e.Max + 1);
        s.BaseIDWork.push_back(e);
    }
}

std::unique_ptr<BaseIDWindow> openWindow() {
    auto w = std::make_unique<BaseIDWindow>();
    w->resize(1600, 900);
    w->show();
    w->findChild<QCheckBox*>(QStringLiteral("ChBoxSrv"))->click();
    w->findChild<QCheckBox*>(QStringLiteral("ChkBoxAllFiltr"))->click();
    return w;
}

void BM_FilterClick(benchmark::State& state) {
    bench::benchApp();
    fillLists();
    auto w = openWindow();
    auto* box = w->findChild<QCheckBox*>(QLatin1String(state.range(0) ? "ChBoxName" : "ChBoxMax"));
    for (auto _ : state) {
        box->click();
        benchmark::DoNotOptimize(w->sync().matchedNet());
    }
    state.counters["paired"] = w->sync().matchedNet();
}
BENCHMARK(BM_FilterClick)->Arg(0)->Arg(1)->ArgName("name")->Unit(benchmark::kMillisecond);

void BM_PaintBothGrids(benchmark::State& state) {
    bench::benchApp();
    fillLists();
    auto w = openWindow();
    QTableView* grids[] = {w->grid(BaseIDSide::Net), w->grid(BaseIDSide::Base)};
    QPixmap canvas(grids[0]->viewport()->size());
    for (auto _ : state) {
        for (QTableView* g : grids) g->viewport()->render(&canvas);
        benchmark::DoNotOptimize(canvas.cacheKey());
    }
    state.counters["rows"] = grids[0]->viewport()->height() / grids[0]->rowHeight(0);
}
BENCHMARK(BM_PaintBothGrids)->Unit(benchmark::kMillisecond);

}  // namespace
