// "Round" of the parameter-system window over 20,000 records, wall-clock
// time as the user waits for it, both ways in one run:
// - BM_RoundPerCellEditor: the earlier loop, which put each limit and default
//   into the text editor over its cell, committed it, paused 5 ms after every
//   cell and let events run after every row. Run over the first 1,000
//   records; the counter "est_20000_s" scales its time to the whole table.
// - BM_Round: the command as it is, events every 30 ms, no pause.
// The ratio of the two "est_20000_s" counters is the speed-up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QThread>

#include <memory>

#include "bench_app.h"
#include "core/project_model.h"
#include "core/value_format.h"
#include "params/param_grid_commands.h"
#include "params/param_grid_model.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/param_grid_window.h"
#include "platform/workstation.h"

namespace {

using namespace movra;

constexpr int kRecords = 20000;
constexpr int kEarlierRecords = 1000;

// Based int16 values with decimals (what Round changes), 32-bit pairs, lists
// and current values.
void fillTable() {
    setWorkstation(Workstation::pinned());
    ProjectModel& m = model();
    m.reset();
    m.BaseNames = {{QStringLiteral("Base1"), 100}, {QStringLiteral("Base2"), 5000}};
    auto& t = m.TblParam;
    t.reserve(kRecords);
    while (int(t.size()) < kRecords) {
        const int i = int(t.size());
        TParam p;
        p.Name = QStringLiteral("PRM_%1").arg(i);
        p.Kind = i % 5 == 0 ? QStringLiteral("TEK_INT") : QStringLiteral("UST_INT");
        p.IDGR = std::uint8_t(i / 100 % 99);
        p.IDPRM = std::uint8_t(i % 100);
        p.LOWLIM = std::uint16_t(i % 300);
        p.HIGHLIM = std::uint16_t(1000 + i % 3000);
        p.DEFAULTSET = std::uint16_t(500 + i % 400);
        switch (i % 4) {
        case 0: p.FLGPRM = flgWithBase(flgWithDecimals(int16Frmt, 1), 1); break;
        case 1: p.FLGPRM = flgWithBase(flgWithDecimals(int16Frmt, 2), 2); break;
        case 2: p.FLGPRM = NtxtFrmt; p.Texts = {QStringLiteral("a"), QStringLiteral("b")}; p.LOWLIM = 0; p.HIGHLIM = 1; p.DEFAULTSET = 0; break;
        default: p.FLGPRM = flgWithDecimals(uns16Frmt, 1); break;
        }
        t.push_back(p);
    }
    m.TblParamRes = t;
}

ParamGridWindow* openWindow() {
    bench::benchApp();
    auto* w = makeParamGridWindowWithCommands(nullptr);
    w->resize(1600, 900);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_RoundPerCellEditor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fillTable();
        std::unique_ptr<ParamGridWindow> w(openWindow());
        auto* editing = w->findChild<ParamGridCellEditing*>();
        ParamGridView* grid = w->grid();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (int row = 0; row < kEarlierRecords; ++row) {
            QCoreApplication::processEvents();
            w->progressBar()->setValue(row + 1);
            if (roundSkipsRecord(model().TblParam[std::size_t(row)])) continue;
            for (int column : {int(PgMin), int(PgMax), int(PgDefault)}) {
                grid->setCurrentIndex(grid->model()->index(row, column));
                editing->RoundCell(row, column);
                editing->Edit1Exit();
                QThread::msleep(5);
            }
        }
        const double s = double(clock.nsecsElapsed()) * 1e-9;
        state.counters["est_20000_s"] = s * kRecords / kEarlierRecords;
        int changed = 0;
        for (std::size_t i = 0; i < kEarlierRecords; ++i) changed += model().TblParam[i] != model().TblParamRes[i];
        state.counters["records_changed"] = changed;
    }
}
BENCHMARK(BM_RoundPerCellEditor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_Round(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fillTable();
        std::unique_ptr<ParamGridWindow> w(openWindow());
        auto* commands = w->findChild<ParamGridCommands*>();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        commands->Round();
        state.counters["est_20000_s"] = double(clock.nsecsElapsed()) * 1e-9;
        state.PauseTiming();
        int changed = 0;
        for (std::size_t i = 0; i < model().TblParam.size(); ++i) changed += model().TblParam[i] != model().TblParamRes[i];
        state.counters["records_changed"] = changed;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Round)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
