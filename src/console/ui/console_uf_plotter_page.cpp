/*
 * Builds the reference-table views of the sub-pages "TabSheet8" and "TabSheet9" and plugs them
 * into the editor's hooks. makeView creates each view on the shared filling flags, with a check
 * that answers true only while the window's "ChBox_contr" box exists and is checked.
 * installUFPlotterPages lays the views out and gives each its row count, row write and refill. It
 * then chains header setup, filling, Cancel, current-row display and sub-page activation onto the
 * hooks. The two recorder views share one table, so their writes and refills always go through
 * both grids together.
 */
#include "console/ui/console_uf_plotter_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

#include "console/console_ini.h"
#include "console/console_uf_plotter.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_grid_view.h"
#include "console/ui/console_widgets.h"
#include "console/ui/console_ref_page_view.h"
#include "core/console_tables.h"

namespace movra {

namespace {

// Only the UF set gives the two trailing values; the two recorder sets leave them at their
// defaults.
const RefPageNames kUF{"StringGrid_PrmUF", "SpinUF_Gr", "SpinUF_InGr", "SpinEdit6", "LabelUF_Prm", "LabelUF_sym",
                       "Label32", "Button19", "Button49", nullptr, 9999999};
const RefPageNames kPlotPrm{"StringGrid_Plot", "SpinPlGrPrm", "SpinPlInGrPrm", "SpinEdit7", "Name_PlPrm",
                            "SymPlot_Prm", "Label33", "Button20", "Button50"};
const RefPageNames kPlotUst{"StringGrid_Plot1", "SpinPlGrUst", "SpinPlInGrUst", "SpinEdit14", "Name_PlUst",
                            "SymPlot_Ust", "Label35", "Button52", "Button53"};

// The check box is looked up once, when the view is built; if it is missing, the check always
// answers false. All three views get the same seven column multiples.
ConsoleRefPageView* makeView(ConsoleEditorWindow& w, QWidget* host, RefTableKind kind, const RefPageNames& names) {
    QCheckBox* contr = w.findChild<QCheckBox*>(QStringLiteral("ChBox_contr"));
    auto* view = new ConsoleRefPageView(kind, names, w.state().filling,
                                        [contr] { return contr && contr->isChecked(); }, host);
    view->gridView()->setColumnMultiples({1, 5, 7, 2, 2, 2, 3});
    return view;
}

}  // namespace

ConsoleUFPlotterPages installUFPlotterPages(ConsoleEditorWindow& w) {
    ConsoleUFPlotterPages p;
    QWidget* ufHost = w.page(QStringLiteral("TabSheet8"));
    p.uf = makeView(w, ufHost, RefTableKind::UF, kUF);
    auto* ul = new QHBoxLayout(ufHost);
    ul->setContentsMargins(2, 2, 0, 2);
    ul->addWidget(p.uf);

    QWidget* plotHost = w.page(QStringLiteral("TabSheet9"));
    p.plotPrm = makeView(w, plotHost, RefTableKind::PlotPrm, kPlotPrm);
    // Both recorder views are children of the same host and sit side by side in its one layout.
    p.plotUst = makeView(w, plotHost, RefTableKind::PlotUst, kPlotUst);
    p.plotPrm->upperGroup()->setTitle(QStringLiteral(u"Параметры"));
    p.plotUst->upperGroup()->setTitle(QStringLiteral(u"Уставки"));
    auto* pl = new QHBoxLayout(plotHost);
    pl->setContentsMargins(2, 2, 0, 2);
    pl->addWidget(p.plotPrm);
    pl->addWidget(p.plotUst);

    // Plain pointers are copied out because p is returned by value; the hooks below capture the
    // views themselves, not fields of p.
    ConsoleRefPageView* uf = p.uf;
    ConsoleRefPageView* prm = p.plotPrm;
    ConsoleRefPageView* ust = p.plotUst;
    // The UF table always has kPrmUFCount rows; an edit writes one grid row back, and a refill
    // reloads the whole grid.
    uf->refs().tableRows = [] { return kPrmUFCount; };
    uf->refs().writeRow = [uf](int r) { GridRowToPrmUF(uf->grid(), r); };
    uf->refs().refill = [uf] { RefrPrmUF(uf->grid()); };
    // A recorder row is a pair: either half writes both and both are refilled.
    const auto refillPlot = [prm, ust] {
        // One call fills both grids, then each view brings its widgets up to date with the new
        // contents.
        RefrPlotter(prm->grid(), ust->grid());
        prm->sync();
        ust->sync();
    };
    // Both views get the same row count, the same two-grid write and the same refill, so an edit
    // in either one keeps the pair consistent.
    for (ConsoleRefPageView* v : {prm, ust}) {
        v->refs().tableRows = [] { return kPlotterCount; };
        v->refs().writeRow = [prm, ust](int r) { GridRowToPlotter(prm->grid(), ust->grid(), r); };
        v->refs().refill = refillPlot;
    }

    ConsoleEditorPageHooks& h = w.hooks();
    chain(h.initUFPlotterHeads, [uf, prm, ust] {
        InitGridPrmUF(uf->grid());
        InitGridPlotter(prm->grid(), ust->grid());
    });
    // The purposes before the editor takes its copies: only a purpose the
    // file left blank takes its built-in text, so opening the window changes
    // nothing that was loaded.
    // A table whose section the read did not load is not the file's: its
    // built-in purposes would be a change the save must refuse, naming a
    // section the user never touched.
    chain(h.fillUFPlotterGrids, [] {
        // Section names are compared without regard to case; when the list is empty, both tables
        // take their built-in purposes.
        const QStringList unloaded = unloadedSections(QStringLiteral("_SPO.ini"));
        if (!unloaded.contains(QStringLiteral("PrmUF_SPOZur07"), Qt::CaseInsensitive)) InitNamesPrmUF();
        if (!unloaded.contains(QStringLiteral("MassPlotter"), Qt::CaseInsensitive)) InitNamesPlotter();
    });
    // Serves both the first fill and Cancel, so restored data are shown the same way as loaded
    // data.
    const auto refill = [uf, refillPlot] {
        RefrPrmUF(uf->grid());
        uf->sync();
        refillPlot();
    };
    chain(h.fillUFPlotterContents, refill);
    chain(h.cancelUFPlotter, refill);
    ConsoleFillingFlags& flags = w.state().filling;
    // The flags are captured by reference to the window's state, which the hook reads at the time
    // it runs.
    chain(h.showCurrentRows, [uf, prm, ust, &flags] {
        // The group-spin handlers run with the spins lock lifted so that they act during
        // preparation; only uf and prm are called, then all three views are synced.
        withSpinsUnlocked(flags, [&] {
            uf->refs().GrSpinChanged();
            prm->refs().GrSpinChanged();
        });
        for (ConsoleRefPageView* v : {uf, prm, ust}) v->sync();
    });
    // Activating a sub-page re-runs the row click of its first view; on TabSheet9 that is prm
    // only.
    chain(h.subPageActivated[QStringLiteral("TabSheet8")], [uf] {
        uf->refs().RowClick();
        uf->sync();
    });
    chain(h.subPageActivated[QStringLiteral("TabSheet9")], [prm] {
        prm->refs().RowClick();
        prm->sync();
    });
    return p;
}

}  // namespace movra
