// The language editor's grids over 20,000 parameters and five languages: one
// viewport paint of the parameter-name grid (text and change marks of every
// visible cell), and the deferred repaint of all grids.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>

#include <memory>

#include "core/project_model.h"
#include "lang/lang_tables.h"
#include "lang/ui/lang_editor_window.h"
#include "lang/ui/lang_grid.h"
#include "bench_app.h"

namespace {

using namespace movra;

// Twenty thousand parameters in each of five languages make every grid far taller than the
// viewport, so a paint touches only the visible rows.
constexpr int kParams = 20000;
constexpr int kLangs = 5;

// Resets both the project and the language tables before filling them. The group and index come
// from i: for i = 12345, IDGR is 123 and IDPRM is 45.
void fillProject() {
    ProjectModel& m = model();
    m.reset();
    m.TblParam.reserve(kParams);
    for (int i = 0; i < kParams; ++i) {
        TParam p;
        p.Name = QStringLiteral("Prm_%1").arg(i);
        p.FullName = QStringLiteral(u"Параметр номер %1").arg(i);
        p.IDGR = std::uint8_t(i / 100);
        p.IDPRM = std::uint8_t(i % 100);
        p.FLGPRM = 2;
        m.TblParam.push_back(std::move(p));
    }
    LangTables& t = langTables();
    t.reset();
    for (int l = 0; l < kLangs; ++l) {
        TListLang r;
        r.PageHead.NameLang = l == 0 ? QStringLiteral(u"Русский") : QStringLiteral("Lang%1").arg(l);
        r.PageHead.Shown = 1;
        r.CountPrm = kParams;
        // Each language starts from the project's parameters, with " (l)" appended so that every
        // language's names differ.
        r.PrmUni = m.TblParam;
        for (TParamUni& p : r.PrmUni) p.FullName += QStringLiteral(" (%1)").arg(l);
        for (const TParam& p : m.TblParam) r.PrmNameSrc.push_back(p.FullName);
        r.PrmHelpSrc.resize(kParams);
        t.ListLang.push_back(std::move(r));
    }
    // The saved copy is taken before the edit below, so the two lists differ in exactly those
    // cells, and the grid has change marks to draw.
    t.ListLangSaved = t.ListLang;
    // Every third cell of the last language edited since the save.
    for (int i = 0; i < kParams; i += 3) t.ListLang.back().PrmUni[std::size_t(i)].FullName += QLatin1Char('*');
}

// Built once, on first use, and then shared by both cases. The events are processed so the shown
// window settles before its name grid is taken. The grid is scrolled to row 10,000, column 4, so
// the painted viewport lies mid-table.
struct Editor {
    Editor() {
        bench::benchApp();
        fillProject();
        w = std::make_unique<LangEditorWindow>();
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        names = w->grid(QStringLiteral("strngrdLangNamePar"));
        names->scrollTo(names->model()->index(kParams / 2, 4));
    }
    std::unique_ptr<LangEditorWindow> w;
    LangGrid* names = nullptr;
};

Editor& editor() {
    return bench::untilEnd<Editor>();
}

void BM_NameGridViewportPaint(benchmark::State& state) {
    Editor& e = editor();
    // The pixmap matches the viewport's size, so each render covers every visible cell once.
    QPixmap target(e.names->viewport()->size());
    for (auto _ : state) {
        e.names->viewport()->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_NameGridViewportPaint)->Unit(benchmark::kMillisecond);

void BM_DeferredRepaintAllGrids(benchmark::State& state) {
    Editor& e = editor();
    for (auto _ : state) {
        // The timer's slot is called directly. Each grid is then repainted at once rather than
        // scheduled, so all the painting falls inside the timed loop.
        e.w->tmrName1Timer();
        for (LangGrid* g : e.w->grids()) g->viewport()->repaint();
    }
}
BENCHMARK(BM_DeferredRepaintAllGrids)->Unit(benchmark::kMillisecond);

}  // namespace
