// The event list page over 20,000 events: the refill of the event grid (the
// stable sort by ID and the rows), one viewport paint of the event grid in
// the editor, and a kind change (the masks of every event and the heads).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QHeaderView>
#include <QTableView>

#include <memory>

#include "console/console_event_page.h"
#include "console/ui/console_editor_window.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "bench_app.h"

namespace {

using namespace movra;

constexpr int kEvents = 20000;

// Events in reverse ID order, every ID twice, every fourth event with two
// parameters.
std::vector<TTrend_type> makeEvents() {
    std::vector<TTrend_type> list;
    list.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        TTrend_type e;
        // i = 0 and i = 1 both give ID 9999, while i = 19998 and 19999 give 0. A stable sort by ID
        // therefore turns the whole list around and keeps each pair in its order.
        e.ID = std::uint16_t((kEvents - 1 - i) / 2);
        // Events fall into groups of 50: i = 123 lands in group 2, place 23.
        e.nGr = std::uint16_t(i / 50);
        e.InGr = std::uint16_t(i % 50);
        e.Name = QStringLiteral(u"Событие номер %1").arg(i);
        e.Sym = QStringLiteral("Tend%1").arg(i);
        // Typ runs from 0 to 14, the same range BM_KindChange cycles through.
        e.Typ = std::uint16_t(i % 15);
        e.TypIndEvent = std::uint16_t(i % 5);
        // 5,000 of the 20,000 events carry parameters, and CountPrm is kept equal to their two
        // entries.
        if (i % 4 == 0) {
            e.MassAdrPrm = {TPrm_type{5, std::uint16_t(i % 40), 0, QStringLiteral("P%1").arg(i % 40), {}, {}},
                            TPrm_type{6, 1, 0, QStringLiteral("Q1"), {}, {}}};
            e.CountPrm = 2;
        }
        list.push_back(std::move(e));
    }
    return list;
}

// Both the model and the console tables are reset before filling, so each case starts from the
// same project whatever an earlier case left. CountMassTrend matches the list's size.
void fillProject() {
    model().reset();
    model().ProjectNastr.YesSPO_Zuro07 = 1;
    model().ProjectNastr.VerForZuro07 = 1;
    resetConsoleTables();
    consoleTables().MassTrend_type = makeEvents();
    consoleTables().CountMassTrend = kEvents;
}

void BM_RefrMassTrend(benchmark::State& state) {
    bench::benchApp();
    fillProject();
    // This copy lets every iteration restore the reversed list outside the timed part, whatever
    // the previous refill left in the table.
    const std::vector<TTrend_type> unsorted = consoleTables().MassTrend_type;
    ConsoleFillingFlags locks;
    // One page serves every iteration, so from the second on the refill meets a grid that already
    // has its rows.
    ConsoleEventPage page(locks);
    for (auto _ : state) {
        state.PauseTiming();
        consoleTables().MassTrend_type = unsorted;
        state.ResumeTiming();
        page.RefrMassTrend();
        benchmark::DoNotOptimize(page.trendGrid().revision());
    }
}
BENCHMARK(BM_RefrMassTrend)->Unit(benchmark::kMillisecond);

// The first filling: every row of the grid is new.
void BM_RefrMassTrendFirstFill(benchmark::State& state) {
    bench::benchApp();
    fillProject();
    const std::vector<TTrend_type> unsorted = consoleTables().MassTrend_type;
    ConsoleFillingFlags locks;
    for (auto _ : state) {
        state.PauseTiming();
        consoleTables().MassTrend_type = unsorted;
        // A new page is made, and later destroyed, with timing paused, so only the refill is
        // measured.
        auto page = std::make_unique<ConsoleEventPage>(locks);
        state.ResumeTiming();
        page->RefrMassTrend();
        benchmark::DoNotOptimize(page->trendGrid().revision());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefrMassTrendFirstFill)->Unit(benchmark::kMillisecond);

void BM_KindChange(benchmark::State& state) {
    bench::benchApp();
    fillProject();
    ConsoleFillingFlags locks;
    ConsoleEventPage page(locks);
    page.RefrMassTrend();
    // The middle row, 10,000, is made current before any kind change.
    page.trendGrid().setRow(kEvents / 2);
    int kind = 0;
    for (auto _ : state) {
        // Kinds cycle from 0 to 14, so consecutive iterations never ask for the same kind.
        page.RadButSobClick(kind++ % 15);
        page.Button3Click();
    }
}
BENCHMARK(BM_KindChange)->Unit(benchmark::kMillisecond);

// It is made once through untilEnd and shared by later calls, so the window stays shown between
// cases and is destroyed by tearDown.
struct Editor {
    Editor() {
        bench::benchApp();
        fillProject();
        w = std::make_unique<ConsoleEditorWindow>();
        w->resize(1400, 900);
        w->show();
        // The shown window lays itself out before its grid is looked up.
        QApplication::processEvents();
        grid = w->findChild<QTableView*>(QStringLiteral("StGr_Trend"));
        // The view scrolls to row 10,000, column 3, and the next processEvents applies it before
        // timing, so each paint covers rows from the middle.
        grid->scrollTo(grid->model()->index(kEvents / 2, 3));
        QApplication::processEvents();
    }
    std::unique_ptr<ConsoleEditorWindow> w;
    QTableView* grid = nullptr;
};

void BM_TrendGridViewportPaint(benchmark::State& state) {
    Editor& e = bench::untilEnd<Editor>();
    // The pixmap is sized once to the viewport and reused, so the loop times rendering rather than
    // allocation.
    QPixmap target(e.grid->viewport()->size());
    for (auto _ : state) {
        e.grid->viewport()->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
    // This is integer division: a 760-pixel viewport with 30-pixel rows reports 25.
    state.counters["visible_rows"] = double(e.grid->viewport()->height() / e.grid->verticalHeader()->defaultSectionSize());
}
BENCHMARK(BM_TrendGridViewportPaint)->Unit(benchmark::kMillisecond);

}  // namespace
