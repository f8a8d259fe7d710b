// The U/f points and recorder pairs: purposes at each showing, grid filling
// and write-back with its unset values, and the page operations that differ
// from the other reference tables (the recorder's ID check, the ID from the
// pair on "Обновить", Cancel of one recorder pair).
#include <gtest/gtest.h>

#include "console/console_editor_copies.h"
#include "console/console_refs.h"
#include "console/console_uf_plotter.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

// Tests the U/f point table and the recorder pairs against their grids. InitNamesPrmUF and
// InitNamesPlotter fill in blank purposes, RefrPrmUF and RefrPlotter fill the grids from the
// tables, and GridRowToPrmUF and GridRowToPlotter write a grid row back into its record.
// ConsoleRefPage drives Edit, Update and Cancel on top of these. Controls bundles one grid with
// the spin boxes and texts a page binds; the fixture keeps one set for the U/f grid and one each
// for the recorder's Prm and Ust halves. SetUp installs three parameters and initialises the
// grids, so each test starts with empty references.
struct Controls {
    ConsoleGridModel grid;
    // Group and number range over 0..99, and the ID goes up to 99999999.
    ConsoleSpin group{0, 99}, number{0, 99}, id{0, 99999999};
    QString fullName, symbol, grNum;
};

class ConsoleUFPlotterTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSettings();
        model().reset();
        resetConsoleTables();
        model().TblParam = {tableParam(u"Ifull", u"Полный ток", 103, 1, 15), tableParam(u"Fout", u"Выходная частота", 201, 2, 3),
                            tableParam(u"Inom", u"Номинальный ток", 301, 3, 1)};
        InitGridPrmUF(uf.grid);
        InitGridPlotter(plotPrm.grid, plotUst.grid);
    }
    // With base IDs on, the recorder refuses ID 0.
    void baseId(bool on) { model().ProjectNastr.YesBaseID = on ? 1 : 0; }
    ConsoleRefPage page(RefTableKind kind, Controls& c) {
        // The page holds pointers to c's controls, so c must outlive the page; the fixture's
        // members do.
        ConsoleRefPage p(kind, {&c.grid, &c.group, &c.number, &c.id, &c.fullName, &c.symbol, &c.grNum}, locks,
                         [] { return false; });
        if (kind == RefTableKind::UF) {
            // Edit writes through the same grid-to-table path the grid itself uses, and the U/f
            // page refills its grid afterwards.
            p.writeRow = [this](int r) { GridRowToPrmUF(uf.grid, r); };
            p.refill = [this] { RefrPrmUF(uf.grid); };
        } else {
            // A recorder row is written from both halves' grids, since a pair spans them.
            p.writeRow = [this](int r) { GridRowToPlotter(plotPrm.grid, plotUst.grid, r); };
        }
        return p;
    }
    ScopedUi ui;
    ConsoleFillingFlags locks;
    Controls uf, plotPrm, plotUst;
};

TEST_F(ConsoleUFPlotterTest, NewProjectShowsThePurposes) {
    InitNamesPrmUF();
    InitNamesPlotter();
    RefrPrmUF(uf.grid);
    RefrPlotter(plotPrm.grid, plotUst.grid);
    // A header row plus eight points: rows 1-4 are frequencies and rows 5-8 voltages.
    ASSERT_EQ(uf.grid.rowCount(), 9);
    EXPECT_EQ(uf.grid.cell(0, 6), QStringLiteral(u"Cимв.обозн."));
    EXPECT_EQ(uf.grid.cell(1, 1), QStringLiteral(u"Частота точки 1"));
    EXPECT_EQ(uf.grid.cell(4, 1), QStringLiteral(u"Частота точки 4"));
    EXPECT_EQ(uf.grid.cell(5, 1), QStringLiteral(u"Напряжение точки 1"));
    EXPECT_EQ(uf.grid.cell(8, 1), QStringLiteral(u"Напряжение точки 4"));
    // Empty references: ID 0, group and number empty.
    EXPECT_EQ(uf.grid.cell(8, 0), QStringLiteral("8"));
    EXPECT_EQ(uf.grid.cell(8, 3), QStringLiteral("0"));
    EXPECT_TRUE(uf.grid.cell(8, 4).isEmpty() && uf.grid.cell(8, 5).isEmpty());

    // A header row plus five recorder pairs.
    ASSERT_EQ(plotPrm.grid.rowCount(), 6);
    EXPECT_EQ(plotPrm.grid.cell(0, 1), QStringLiteral(u"Назначение Prm"));
    EXPECT_EQ(plotUst.grid.cell(0, 6), QStringLiteral("Sym Ust"));
    const char16_t* const prmPurposes[] = {u"Полный ток ПЭД", u"Активный ток ПЭД", u"Ток ПЭД фазы А",
                                           u"Ток ПЭД фазы В", u"Ток ПЭД фазы С"};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(plotPrm.grid.cell(r, 1), QString::fromUtf16(prmPurposes[r - 1]));
        EXPECT_EQ(plotPrm.grid.cell(r, 2), QString::fromUtf16(prmPurposes[r - 1]));
        EXPECT_EQ(plotUst.grid.cell(r, 1), QStringLiteral(u"Ном. ток двиг"));
        EXPECT_EQ(plotUst.grid.cell(r, 2), QStringLiteral(u"Ном. ток двиг"));
        // An empty Ust reference shows ID "0" with an empty group.
        EXPECT_EQ(plotUst.grid.cell(r, 3), QStringLiteral("0"));
        EXPECT_TRUE(plotUst.grid.cell(r, 4).isEmpty());
    }
}

// A purpose the file holds is kept; only a blank one takes its built-in text.
TEST_F(ConsoleUFPlotterTest, ShowingFillsOnlyBlankPurposes) {
    auto& t = consoleTables();
    t.PrmUF_SPOZur07[2].NameSearchPrm = QStringLiteral("imported");
    t.PrmUF_SPOZur07[3].NameSearchPrm.clear();
    t.MassPlotter[1].NamePar = QStringLiteral("Iact");
    t.MassPlotter[1].NameUst.clear();
    InitNamesPrmUF();
    InitNamesPlotter();
    EXPECT_EQ(t.PrmUF_SPOZur07[2].NameSearchPrm, QStringLiteral("imported"));
    // The cleared purpose takes its built-in text, while the imported one at row 2 stays.
    EXPECT_EQ(t.PrmUF_SPOZur07[3].NameSearchPrm, QStringLiteral(u"Частота точки 4"));
    EXPECT_EQ(t.MassPlotter[1].NamePar, QStringLiteral("Iact"));  // a name is kept
    // The cleared Ust name is filled in, while NamePar keeps "Iact".
    EXPECT_EQ(t.MassPlotter[1].NameUst, QStringLiteral(u"Ном. ток двиг"));
}

TEST_F(ConsoleUFPlotterTest, WriteBackRoundTripsAndUnsetCells) {
    auto& t = consoleTables();
    TPrmGrnSPOZur07 set;
    set.NameVal_SPO = QStringLiteral("V");
    set.NameSearchPrm = QStringLiteral("P");
    set.NamePrm = QStringLiteral(u"Выходная частота");
    // The largest 32-bit ID, checked for passing through grid text without loss.
    set.ID = 4294967295u;
    set.InGrp = 2;
    set.InOfGrp = 3;
    set.NameSym = QStringLiteral("Fout");
    set.NameColumn = QStringLiteral("col");
    t.PrmUF_SPOZur07[0] = set;  // every field set
    // A record whose reference is unset, with only its column name given.
    t.PrmUF_SPOZur07[7].NameColumn = QStringLiteral("col");  // unset reference
    TPlotter07 pair{QStringLiteral("a"), QStringLiteral("b"), 7, 4000000000u, 1, 2, 3, 4, QStringLiteral("s"),
                    QStringLiteral("u")};
    t.MassPlotter[4] = pair;
    // A copy of all the tables, compared after the write-back.
    const ConsoleTables before = t;
    RefrPrmUF(uf.grid);
    RefrPlotter(plotPrm.grid, plotUst.grid);
    for (int r = 0; r <= 10; ++r) GridRowToPrmUF(uf.grid, r);  // rows outside are ignored
    // Plotter rows 6 and 7 lie past the five pairs and are ignored as well.
    for (int r = 0; r <= 7; ++r) GridRowToPlotter(plotPrm.grid, plotUst.grid, r);
    // A full round trip leaves both tables equal, including the unset reference.
    EXPECT_EQ(t.PrmUF_SPOZur07, before.PrmUF_SPOZur07);
    EXPECT_EQ(t.MassPlotter, before.MassPlotter);

    // A cell that is no number refuses the row, naming it: the record stays
    // as it was (no ID 0, no group -1), and so does the other half of a pair.
    uf.grid.setRowTexts(1, {"1", "P", "N", "12x", "", "abc", "S"});
    EXPECT_FALSE(GridRowToPrmUF(uf.grid, 1));
    EXPECT_EQ(t.PrmUF_SPOZur07, before.PrmUF_SPOZur07);
    ASSERT_FALSE(ui.dialogs.records().empty());
    EXPECT_EQ(ui.dialogs.records().back().text, QStringLiteral(u"Строка 1, «ID»: \"12x\" — не число; строка не записана"));
    // Grid row 5 is pair 4, and column 3 is its Ust ID.
    plotUst.grid.setCell(5, 3, QStringLiteral("x"));
    EXPECT_FALSE(GridRowToPlotter(plotPrm.grid, plotUst.grid, 5));
    EXPECT_EQ(t.MassPlotter, before.MassPlotter);
    // Empty reference cells are "no reference": the row is taken.
    plotUst.grid.setCell(5, 3, QString());
    plotUst.grid.setCell(5, 4, QString());
    plotUst.grid.setCell(5, 5, QString());
    // With the ID, group and number all empty, the row is taken. The Ust half gets ID 0 and group
    // -1, and the Prm half keeps ID 7.
    EXPECT_TRUE(GridRowToPlotter(plotPrm.grid, plotUst.grid, 5));
    EXPECT_EQ(t.MassPlotter[4].IDust, 0u);
    EXPECT_EQ(t.MassPlotter[4].InGrpUst, -1);
    EXPECT_EQ(t.MassPlotter[4].IDprm, 7u);
    EXPECT_EQ(plotUst.grid.cell(5, 3), QStringLiteral("0"));  // both grids refilled
}

TEST_F(ConsoleUFPlotterTest, RecorderRefusesIdZeroWithBaseIds) {
    baseId(true);
    InitNamesPlotter();
    RefrPlotter(plotPrm.grid, plotUst.grid);
    // Both halves of the pair are checked in turn, each on its own grid.
    for (const RefTableKind kind : {RefTableKind::PlotPrm, RefTableKind::PlotUst}) {
        const auto before = consoleTables().MassPlotter;
        Controls& c = kind == RefTableKind::PlotPrm ? plotPrm : plotUst;
        ConsoleRefPage p = page(kind, c);
        // Grid row 2 is pair 1, since row 0 is the header.
        c.grid.setRow(2);
        c.id.setValue(0);
        ui.dialogs.clear();
        EXPECT_FALSE(p.Edit());
        // The refusal shows a single message and writes nothing.
        EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Выберите ID!")});
        EXPECT_EQ(consoleTables().MassPlotter, before);
        // A known ID writes the whole half.
        c.id.setValue(301);
        ASSERT_TRUE(p.Edit());
    }
    // After both edits, each half holds parameter 301's ID, group and symbol, and NamePar takes
    // that parameter's full name.
    const TPlotter07& pair = consoleTables().MassPlotter[1];
    EXPECT_EQ(pair.IDprm, 301u);
    EXPECT_EQ(pair.IDust, 301u);
    EXPECT_EQ(pair.InGrpUst, 3);
    EXPECT_EQ(pair.SymNameUst, QStringLiteral("Inom"));
    EXPECT_EQ(pair.NamePar, QStringLiteral(u"Номинальный ток"));
}

TEST_F(ConsoleUFPlotterTest, CancelRestoresTheRecorderPair) {
    baseId(true);
    auto& pair = consoleTables().MassPlotter[0];
    pair = {QStringLiteral(u"Полный ток"), QStringLiteral(u"Номинальный ток"), 103, 301, 1, 15, 3, 1,
            QStringLiteral("Ifull"), QStringLiteral("Inom")};
    const TPlotter07 old = pair;
    ConsoleEditorCopies copies;
    // The backup is taken before the edit, so the restore goes back to the pair set above.
    copies.BackupPlotter();
    RefrPlotter(plotPrm.grid, plotUst.grid);
    ConsoleRefPage p = page(RefTableKind::PlotPrm, plotPrm);
    plotPrm.grid.setRow(1);
    plotPrm.id.setValue(201);
    // The Prm half of pair 0 now refers to parameter 201.
    ASSERT_TRUE(p.Edit());
    EXPECT_EQ(pair.IDprm, 201u);
    EXPECT_TRUE(copies.PlotterChanged());
    // Restoring brings back the whole pair, and PlotterChanged turns false again.
    copies.RestorePlotter();
    EXPECT_EQ(pair, old);
    EXPECT_FALSE(copies.PlotterChanged());
}

TEST_F(ConsoleUFPlotterTest, UpdateFillsTheIdFromThePair) {
    baseId(false);
    auto& rows = consoleTables().PrmUF_SPOZur07;
    InitNamesPrmUF();
    rows[0].InGrp = 2;  // a parameter with the pair
    rows[0].InOfGrp = 3;
    rows[0].NamePrm = QStringLiteral(u"Выходная частота");
    rows[4].InGrp = 9;  // no parameter with the pair
    rows[4].InOfGrp = 9;
    rows[4].ID = 55;
    rows[4].NamePrm = QStringLiteral("gone");
    RefrPrmUF(uf.grid);
    ConsoleRefPage p = page(RefTableKind::UF, uf);
    // Reports the U/f record count, so Update walks every row.
    p.tableRows = [] { return kPrmUFCount; };
    // Update looks up each row's group and number in TblParam and takes the ID and symbol from the
    // match.
    p.Update();
    EXPECT_EQ(rows[0].ID, 201u);
    EXPECT_EQ(rows[0].NameSym, QStringLiteral("Fout"));
    EXPECT_EQ(rows[4].ID, 55u);  // a stale row is left as it is, for the user to pick anew
    EXPECT_EQ(rows[4].NamePrm, QStringLiteral("gone"));  // names stay when the pair is gone
    // Row 1 has no pair to match, so its ID stays 0.
    EXPECT_EQ(rows[1].ID, 0u);
    // Grid row 1 shows record 0, so the new ID 201 proves the grid was refilled.
    EXPECT_EQ(uf.grid.cell(1, 3), QStringLiteral("201"));
}

}  // namespace
}  // namespace movra::test
