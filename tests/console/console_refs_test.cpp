// Parameter references of the console-data editor's pages on the headless
// grid model: the pickers, row click and selection, "Редактировать",
// "Обновить" in both key modes, and the special and journal-graph tables.
#include <gtest/gtest.h>

#include "console/console_dop_prm.h"
#include "console/console_refs.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"
#include "console_fixture.h"

namespace movra::test {
namespace {

// One page's controls, wired to a ConsoleRefPage.
struct Page {
    ConsoleGridModel grid;
    ConsoleSpin group{0, 99}, number{0, 99}, id{0, 99999999};
    QString fullName, symbol, grNum, columnEdit;
    ConsoleFillingFlags locks;
    bool bounded = false;
    ConsoleRefPage refs;
    std::vector<int> written;
    explicit Page(RefTableKind kind)
        : refs(kind, {&grid, &group, &number, &id, &fullName, &symbol, &grNum, &columnEdit}, locks,
               [this] { return bounded; }) {
        refs.writeRow = [this](int r) { written.push_back(r); };
    }
};

class ConsoleRefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectSettings();
        model().reset();
        resetConsoleTables();
        // Group 1 holds numbers 0..15; a later duplicate of (1, 1) never wins.
        model().TblParam = {tableParam(u"Ud", u"Напряжение Ud", 101, 1, 0), tableParam(u"Iact", u"Активный ток", 102, 1, 1),
                            tableParam(u"Ifull", u"Полный ток", 103, 1, 15), tableParam(u"Fout", u"Выходная частота", 201, 2, 3),
                            tableParam(u"Dup", u"Двойник", 999, 1, 1)};
    }
    void baseId(bool on) { model().ProjectNastr.YesBaseID = on ? 1 : 0; }
    ScopedUi ui;
};

TEST(ConsoleGridModelTest, CellsRowsAndReaders) {
    ConsoleGridModel g(3, 2);
    g.setCell(1, 1, QStringLiteral("x"));
    g.setRowCount(4);
    g.setRow(3);
    g.setCell(3, 2, QStringLiteral(" 12 "));
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("x"));  // kept rows keep their cells
    EXPECT_EQ(g.ownCellInt(3, 2, -1), 12);
    EXPECT_EQ(g.ownCellInt(3, 1, -1), -1);             // empty: the fallback
    g.setCell(2, 0, QStringLiteral("12a"));
    EXPECT_EQ(g.ownCellInt(2, 0, 0), 0);               // not a number
    g.setCell(2, 1, QStringLiteral("4294967295"));
    EXPECT_EQ(g.ownCellId(2, 1), 4294967295u);         // IDs are unsigned decimals
    g.setRowCount(2);                               // the current row stays a data row
    EXPECT_EQ(g.row(), 1);
    g.setRowCount(0);                               // never fewer than one data row
    EXPECT_EQ(g.rowCount(), 2);
    g.setRowCount(4);
    EXPECT_TRUE(g.cell(3, 2).isEmpty());            // dropped rows come back empty
    EXPECT_TRUE(g.cell(9, 9).isEmpty());
    g.setCell(9, 9, QStringLiteral("ignored"));
    EXPECT_EQ(g.rowCount(), 4);
}

TEST_F(ConsoleRefsTest, GroupSpinBoundsTheNumberByTheCheckBox) {
    for (const bool bounded : {true, false}) {
        Page p(RefTableKind::Special);
        p.bounded = bounded;
        p.number.setValue(20);
        p.group.setValue(1);
        EXPECT_EQ(p.number.maxValue(), bounded ? 15 : 99);
        EXPECT_EQ(p.number.value(), bounded ? 15 : 20);
        EXPECT_EQ(p.fullName, bounded ? QStringLiteral(u"Полный ток") : QString());
        p.number.setValue(1);  // the first parameter with the pair wins
        EXPECT_EQ(p.symbol, QStringLiteral("Iact"));
        // The spin lock keeps the handlers quiet.
        p.locks.spins = true;
        p.number.setValue(0);
        EXPECT_EQ(p.symbol, QStringLiteral("Iact"));
    }
}

TEST_F(ConsoleRefsTest, IdSpinLabelsAndTheSpecialPagesSymbol) {
    for (const RefTableKind kind : {RefTableKind::Special, RefTableKind::AlarmJournal}) {
        Page p(kind);
        p.symbol = QStringLiteral("keep");
        p.id.setValue(201);
        EXPECT_EQ(p.fullName, QStringLiteral(u"Выходная частота"));
        EXPECT_EQ(p.grNum, QStringLiteral("(2, 3)"));
        p.id.setValue(555);
        EXPECT_EQ(p.grNum, QStringLiteral("(-1, -1)"));
        EXPECT_TRUE(p.fullName.isEmpty());
        p.id.setValue(0);
        EXPECT_TRUE(p.grNum.isEmpty());
        EXPECT_EQ(p.symbol, kind == RefTableKind::Special ? QString() : QStringLiteral("keep"));
    }
}

TEST_F(ConsoleRefsTest, RowSelectionAndClickInBothModes) {
    auto& t = consoleTables();
    t.ErrGPrmSPOZur07[1].ID = 0;
    t.ErrGPrmSPOZur07[1].InGrp = 2;
    t.ErrGPrmSPOZur07[1].InOfGrp = 3;
    t.ErrGPrmSPOZur07[1].NameSym = QStringLiteral("Fout");
    t.ErrGPrmSPOZur07[1].NameColumn = QStringLiteral("Fвых");
    for (const bool ids : {true, false}) {
        baseId(ids);
        Page p(RefTableKind::AlarmJournal);
        InitGridErrG(p.grid);
        RefrErrGPrm(p.grid);
        p.grid.setRow(2);
        p.refs.RowSelect();
        p.refs.RowClick();
        EXPECT_EQ(p.fullName, QStringLiteral(u"Выходная частота"));
        EXPECT_EQ(p.columnEdit, QStringLiteral("Fвых"));
        if (ids) {
            EXPECT_EQ(p.id.value(), 201);  // ID 0: the pair's ID
            EXPECT_EQ(p.grNum, QStringLiteral("(2, 3)"));
            EXPECT_EQ(p.group.value(), 0);  // the hidden pair spins are left alone
        } else {
            EXPECT_EQ(p.group.value(), 2);
            EXPECT_EQ(p.number.value(), 3);
            EXPECT_EQ(p.symbol, QStringLiteral("Fout"));
        }
        // The grid lock keeps the selection quiet.
        p.grid.setRow(1);
        p.locks.grids = true;
        p.refs.RowSelect();
        EXPECT_EQ(p.columnEdit, QStringLiteral("Fвых"));
    }
}

TEST_F(ConsoleRefsTest, EditWritesTheRowOrRefuses) {
    struct Case {
        RefTableKind kind;
        bool ids;
        int idSpin;
        QString column;
        QString message;  // empty: written
    };
    const Case cases[] = {
        {RefTableKind::AlarmJournal, false, 0, QString(), QString::fromUtf16(kAskColumnName)},
        {RefTableKind::AlarmJournal, true, 201, QString(), QString::fromUtf16(kAskColumnName)},
        {RefTableKind::PlotPrm, true, 0, QString(), QString::fromUtf16(kAskChooseId)},
        {RefTableKind::PlotUst, false, 0, QString(), QString()},  // pair mode has no ID check
        {RefTableKind::UF, true, 0, QString(), QString()},        // nor has the U/f page
        {RefTableKind::StartJournal, true, 201, QStringLiteral("Fвых"), QString()},
    };
    for (const Case& c : cases) {
        baseId(c.ids);
        ui.dialogs.clear();
        Page p(c.kind);
        p.grid.setColCount(8);
        p.grid.setRowTexts(1, {"1", "a", "b", "c", "d", "e", "f", "g"});
        p.id.setValue(c.idSpin);
        p.columnEdit = c.column;
        const bool done = p.refs.Edit();
        EXPECT_EQ(done, c.message.isEmpty()) << int(c.kind);
        if (!done) {
            EXPECT_EQ(ui.dialogs.texts(), QStringList{c.message});
            EXPECT_EQ(p.grid.cell(1, 3), QStringLiteral("c"));
            EXPECT_TRUE(p.written.empty());
        } else {
            EXPECT_EQ(p.written, std::vector<int>{1});
        }
    }
    // With Base IDs an unknown ID leaves the row unset.
    baseId(true);
    Page p(RefTableKind::Special);
    InitGridDopPrm(p.grid);
    RefrDopPrmSPO(p.grid);
    p.refs.writeRow = [&p](int r) { GridRowToDopPrm(p.grid, r); };
    p.grid.setRow(3);
    p.id.setValue(4711);
    ASSERT_TRUE(p.refs.Edit());
    const TDopPrmSPOZur07& row = consoleTables().DopPrmSPOZur07[2];
    EXPECT_EQ(row.ID, 4711u);
    EXPECT_EQ(row.InGrp, -1);
    EXPECT_EQ(row.InOfGrp, -1);
    EXPECT_TRUE(row.NameSym.isEmpty() && row.NamePrm.isEmpty());
}

// "Обновить" on the three tables of the special and journal pages.
TEST_F(ConsoleRefsTest, UpdateByIdInBothModes) {
    struct Case {
        const char* what;
        RefTableKind kind;
        bool ids;
        TPrmGrnSPOZur07 before;
        TPrmGrnSPOZur07 afterOne;
        TPrmGrnSPOZur07 afterTwo;
    };
    auto ref = [](std::uint32_t id, int g, int n, const char16_t* sym, const char16_t* name) {
        TPrmGrnSPOZur07 r;
        r.ID = id;
        r.InGrp = g;
        r.InOfGrp = n;
        r.NameSym = QString::fromUtf16(sym);
        r.NamePrm = QString::fromUtf16(name);
        return r;
    };
    // Parameter (1, 0) was renamed in the project to "Udc" / "Напряжение звена".
    // A row renews from the one parameter all its parts name (a symbol that
    // finds nothing counts when the row's full text is that parameter's); a
    // stale row stays as it is, and one message names it.
    const Case cases[] = {
        {"deleted ID", RefTableKind::Special, true, ref(777, 5, 6, u"Old", u"Старый"), ref(777, 5, 6, u"Old", u"Старый"),
         ref(777, 5, 6, u"Old", u"Старый")},
        {"ID 0, valid pair", RefTableKind::AlarmJournal, true, ref(0, 2, 3, u"Fout", u"Y"),
         ref(201, 2, 3, u"Fout", u"Выходная частота"), ref(201, 2, 3, u"Fout", u"Выходная частота")},
        {"ID 0, a pair another parameter's", RefTableKind::AlarmJournal, true, ref(0, 2, 3, u"X", u"Y"),
         ref(0, 2, 3, u"X", u"Y"), ref(0, 2, 3, u"X", u"Y")},
        {"renamed, special", RefTableKind::Special, false, ref(0, 1, 0, u"Ud", u"Напряжение Ud"),
         ref(0, 1, 0, u"Ud", u"Напряжение Ud"), ref(0, 1, 0, u"Ud", u"Напряжение Ud")},
        {"renamed, journal", RefTableKind::AlarmJournal, false, ref(0, 1, 0, u"Ud", u"Напряжение Ud"),
         ref(0, 1, 0, u"Ud", u"Напряжение Ud"), ref(0, 1, 0, u"Ud", u"Напряжение Ud")},
        {"renamed, start journal", RefTableKind::StartJournal, false, ref(0, 1, 0, u"Ud", u"Напряжение Ud"),
         ref(0, 1, 0, u"Ud", u"Напряжение Ud"), ref(0, 1, 0, u"Ud", u"Напряжение Ud")},
        {"full name matches", RefTableKind::AlarmJournal, false, ref(0, 2, 3, u"old", u"Выходная частота"),
         ref(0, 2, 3, u"Fout", u"Выходная частота"), ref(0, 2, 3, u"Fout", u"Выходная частота")},
        {"in order, special", RefTableKind::Special, false, ref(0, 2, 3, u"Fout", u"Выход"),
         ref(0, 2, 3, u"Fout", u"Выходная частота"), ref(0, 2, 3, u"Fout", u"Выходная частота")},
        // Renumbered: the symbol's parameter now stands elsewhere, another at
        // the row's numbers. Neither is chosen for the user.
        {"symbol and pair of two parameters, special", RefTableKind::Special, false,
         ref(0, 1, 1, u"Fout", u"Выходная частота"), ref(0, 1, 1, u"Fout", u"Выходная частота"),
         ref(0, 1, 1, u"Fout", u"Выходная частота")},
        {"pair gone, special", RefTableKind::Special, false, ref(0, 7, 7, u"S", u"N"), ref(0, 7, 7, u"S", u"N"),
         ref(0, 7, 7, u"S", u"N")},
        // By ID: only the symbol was renamed, the ID and the pair still agree
        // on one parameter: the row takes its new symbol and text. A symbol
        // that finds another parameter keeps the row stale all the same.
        {"renamed, ID and pair agree", RefTableKind::AlarmJournal, true, ref(101, 1, 0, u"Ud", u"Напряжение Ud"),
         ref(101, 1, 0, u"Udc", u"Напряжение звена"), ref(101, 1, 0, u"Udc", u"Напряжение звена")},
        // The same in symbol mode, on every page, in one press: the symbol
        // follows, and the special page's text is the renewed parameter's.
        {"renamed, ID and pair agree, symbol mode, special", RefTableKind::Special, false,
         ref(101, 1, 0, u"Ud", u"Напряжение Ud"), ref(101, 1, 0, u"Udc", u"Напряжение звена"),
         ref(101, 1, 0, u"Udc", u"Напряжение звена")},
        {"renamed, ID and pair agree, symbol mode, journal", RefTableKind::AlarmJournal, false,
         ref(101, 1, 0, u"Ud", u"Параметр 2"), ref(101, 1, 0, u"Udc", u"Параметр 2"),
         ref(101, 1, 0, u"Udc", u"Параметр 2")},
        {"renamed, ID and pair agree, symbol mode, start journal", RefTableKind::StartJournal, false,
         ref(101, 1, 0, u"Ud", u"Параметр 2"), ref(101, 1, 0, u"Udc", u"Параметр 2"),
         ref(101, 1, 0, u"Udc", u"Параметр 2")},
        {"another's symbol, ID and pair agree, symbol mode", RefTableKind::Special, false,
         ref(201, 2, 3, u"Iact", u"Выходная частота"), ref(201, 2, 3, u"Iact", u"Выходная частота"),
         ref(201, 2, 3, u"Iact", u"Выходная частота")},
        {"another's symbol, ID and pair agree", RefTableKind::AlarmJournal, true,
         ref(201, 2, 3, u"Iact", u"Выходная частота"), ref(201, 2, 3, u"Iact", u"Выходная частота"),
         ref(201, 2, 3, u"Iact", u"Выходная частота")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetConsoleTables();
        model().TblParam[0].Name = QStringLiteral("Udc");
        model().TblParam[0].FullName = QStringLiteral(u"Напряжение звена");
        baseId(c.ids);
        Page p(c.kind);
        auto& t = consoleTables();
        // The row under test is the table's last row; an empty row before it is skipped.
        TDopPrmSPOZur07* record = nullptr;
        std::function<void()> refill;
        if (c.kind == RefTableKind::Special) {
            InitGridDopPrm(p.grid);
            record = &t.DopPrmSPOZur07[kDopPrmCount - 1];
            static_cast<TDopPrmSPOZur07&>(*record) = static_cast<const TDopPrmSPOZur07&>(c.before);
            refill = [&p] { RefrDopPrmSPO(p.grid); };
            p.refs.writeRow = [&p](int r) { GridRowToDopPrm(p.grid, r); };
            p.refs.tableRows = [] { return kDopPrmCount; };
        } else {
            const bool alarm = c.kind == RefTableKind::AlarmJournal;
            alarm ? InitGridErrG(p.grid) : InitGridPuskG(p.grid);
            TPrmGrnSPOZur07& last = alarm ? t.ErrGPrmSPOZur07.back() : t.PuskGPrmSPOZur07.back();
            last = c.before;
            last.NameColumn = QStringLiteral("Col");
            record = &last;
            refill = [&p, alarm] { alarm ? RefrErrGPrm(p.grid) : RefrPuskGPrm(p.grid); };
            p.refs.writeRow = [&p, alarm](int r) { alarm ? GridRowToErrG(p.grid, r) : GridRowToPuskG(p.grid, r); };
            p.refs.tableRows = [alarm] { return alarm ? kErrGPrmCount : kPuskGPrmCount; };
        }
        const TDopPrmSPOZur07 untouched = t.DopPrmSPOZur07[0];
        refill();
        p.grid.setRow(2);
        for (const TPrmGrnSPOZur07* want : {&c.afterOne, &c.afterTwo}) {
            p.refs.Update();
            refill();
            EXPECT_EQ(record->ID, want->ID);
            EXPECT_EQ(record->InGrp, want->InGrp);
            EXPECT_EQ(record->InOfGrp, want->InOfGrp);
            EXPECT_EQ(record->NameSym, want->NameSym);
            EXPECT_EQ(record->NamePrm, want->NamePrm);
        }
        EXPECT_FALSE(p.locks.grids);
        EXPECT_TRUE(t.DopPrmSPOZur07[0] == untouched);  // the empty rows are skipped
        // The special grid returns to the row selected before; the journals
        // stay on the last row and show its column name.
        if (c.kind == RefTableKind::Special) EXPECT_EQ(p.grid.row(), 2);
        else {
            EXPECT_EQ(p.grid.row(), p.refs.tableRows());
            // A stale last row is not renewed, so its column name is not shown.
            if (!(c.afterTwo.NameSym == c.before.NameSym && c.afterTwo.NamePrm == c.before.NamePrm &&
                  c.afterTwo.ID == c.before.ID))
                EXPECT_EQ(p.columnEdit, QStringLiteral("Col"));
        }
        // A stale row is named, once per press; a renewed one never.
        const bool stale = c.afterTwo.NameSym == c.before.NameSym && c.afterTwo.NamePrm == c.before.NamePrm &&
                           c.afterTwo.ID == c.before.ID;
        EXPECT_EQ(ui.dialogs.texts().size(), stale ? 2 : 0) << ui.dialogs.texts().join(u'|').toStdString();
        if (stale) EXPECT_TRUE(ui.dialogs.texts()[0].startsWith(QStringLiteral(u"Не обновлены ссылки")));
        ui.dialogs.clear();
    }
}

TEST_F(ConsoleRefsTest, UpdateOfTheOtherTables) {
    // U/f without Base IDs: the ID comes from the pair, 0 where the pair is gone.
    baseId(false);
    Page uf(RefTableKind::UF);
    uf.grid.setColCount(7);
    uf.grid.setRowCount(3);
    uf.grid.setRowTexts(1, {"1", "p", QString::fromUtf16(u"Выходная частота"), "", "2", "3", "Fout"});
    uf.grid.setRowTexts(2, {"2", "p", "N", "55", "9", "9", "S"});
    uf.refs.tableRows = [] { return 2; };
    // A row whose ID and pair find nothing is stale: left as it is and named.
    const QStringList stale = uf.refs.Update();
    EXPECT_EQ(uf.grid.cell(1, 3), QStringLiteral("201"));
    EXPECT_EQ(uf.grid.cell(2, 3), QStringLiteral("55"));
    EXPECT_EQ(uf.written, (std::vector<int>{1}));
    ASSERT_EQ(stale.size(), 1);
    EXPECT_TRUE(stale[0].contains(QStringLiteral(u"нет параметра с таким ID"))) << stale[0].toStdString();
    ui.dialogs.clear();

    // An empty SCADA list: nothing happens, and selection works afterwards.
    Page asu(RefTableKind::LimitASU);
    InitGridLimitPrmASU(asu.grid);
    EXPECT_EQ(asu.grid.cell(0, 5), QStringLiteral("Sym Prm"));
    asu.refs.tableRows = [] { return 0; };
    asu.refs.Update();
    EXPECT_TRUE(asu.written.empty());
    EXPECT_FALSE(asu.locks.grids);
    asu.grid.setRowTexts(1, {"0", "n", "0", "2", "3", "Fout"});
    asu.refs.RowSelect();
    EXPECT_EQ(asu.fullName, QStringLiteral(u"Выходная частота"));

    // The SCADA list processes every entry, an empty-named one included.
    baseId(true);
    asu.grid.setRowTexts(1, {"0", "", "0", "2", "3", ""});
    asu.refs.tableRows = [] { return 1; };
    asu.refs.Update();
    EXPECT_EQ(asu.grid.cell(1, 2), QStringLiteral("201"));
    EXPECT_EQ(asu.written, std::vector<int>{1});
}

TEST_F(ConsoleRefsTest, PairListClickSelectAndWrite) {
    Page p(RefTableKind::PairList);
    p.grid.setColCount(6);
    p.grid.setRowCount(3);
    p.grid.setRowTexts(2, {"1", "purpose", "N", "1", "15", "Sym"});
    p.grid.setRow(2);
    p.refs.RowSelectToSpins();
    EXPECT_EQ(p.group.value(), 1);
    EXPECT_EQ(p.number.value(), 15);
    EXPECT_EQ(p.fullName, QStringLiteral(u"Полный ток"));
    EXPECT_EQ(p.symbol, QStringLiteral("Sym"));  // from the row
    p.refs.RowClickToSpins();
    EXPECT_EQ(p.symbol, QStringLiteral("Ifull"));  // the group spin's handler ran
    p.number.setValue(1);
    ASSERT_TRUE(p.refs.Edit());
    EXPECT_EQ(p.grid.cell(2, 2), QStringLiteral(u"Активный ток"));
    EXPECT_EQ(p.grid.cell(2, 4), QStringLiteral("1"));
    EXPECT_EQ(p.grid.cell(2, 5), QStringLiteral("Iact"));
    EXPECT_EQ(p.grid.cell(2, 1), QStringLiteral("purpose"));
    EXPECT_EQ(p.written, std::vector<int>{2});
}

// ---------------------------------------------------------------------------
// Special and journal-graph tables

TEST_F(ConsoleRefsTest, GridsAndWriteBackRoundTrips) {
    auto& t = consoleTables();
    ConsoleGridModel g;
    InitGridDopPrm(g);
    EXPECT_EQ(g.colCount(), 7);
    EXPECT_EQ(g.rowCount(), 2);
    RefrDopPrmSPO(g);
    ASSERT_EQ(g.rowCount(), 46);
    EXPECT_EQ(g.cell(45, 0), QStringLiteral("45"));
    EXPECT_EQ(g.cell(1, 1), t.DopPrmSPOZur07[0].NameSearchPrm);
    EXPECT_FALSE(g.cell(1, 1).isEmpty());
    EXPECT_TRUE(g.cell(1, 4).isEmpty());  // group -1 shows empty

    // Set and unset rows of all three tables survive fill and write-back.
    t.DopPrmSPOZur07[44] = {QStringLiteral("V_x"), QStringLiteral(u"Цель"), QStringLiteral("S"), 4000000000u, 3, 4,
                            QStringLiteral("N")};
    t.ErrGPrmSPOZur07[0].ID = 7;
    t.ErrGPrmSPOZur07[0].NameColumn = QStringLiteral("C");
    const auto dop = t.DopPrmSPOZur07;
    const auto err = t.ErrGPrmSPOZur07;
    const auto pusk = t.PuskGPrmSPOZur07;
    RefrDopPrmSPO(g);
    for (int r = 0; r <= 46; ++r) GridRowToDopPrm(g, r);
    EXPECT_TRUE(t.DopPrmSPOZur07 == dop);
    ConsoleGridModel ge, gp;
    InitGridErrG(ge);
    InitGridPuskG(gp);
    RefrErrGPrm(ge);
    RefrPuskGPrm(gp);
    EXPECT_EQ(ge.rowCount(), 5);
    EXPECT_EQ(gp.rowCount(), 7);
    EXPECT_EQ(ge.cell(0, 7), QStringLiteral(u"Наим.столбца"));
    for (int r = 0; r <= 7; ++r) {
        GridRowToErrG(ge, r);
        GridRowToPuskG(gp, r);
    }
    EXPECT_TRUE(t.ErrGPrmSPOZur07 == err);
    EXPECT_TRUE(t.PuskGPrmSPOZur07 == pusk);

    // A number cell that holds no number refuses the row, naming the cell:
    // the table keeps the row it had (no ID 0, no group -1).
    const struct { const char* id; const char* group; const char* number; const char* named; } refused[] = {
        {"abc", "3", "4", "Строка 45, «ID»: \"abc\" — не число; строка не записана"},
        {"7", "x", "4", "Строка 45, «Группа»: \"x\" — не число; строка не записана"},
        {"7", "3", "1.5", "Строка 45, «В группе»: \"1.5\" — не число; строка не записана"},
    };
    for (const auto& c : refused) {
        ui.dialogs.clear();
        g.setRowTexts(45, {"45", "P", "S2", c.id, c.group, c.number, "N2"});
        EXPECT_FALSE(GridRowToDopPrm(g, 45)) << c.named;
        EXPECT_TRUE(t.DopPrmSPOZur07 == dop) << c.named;
        ASSERT_FALSE(ui.dialogs.records().empty());
        EXPECT_EQ(ui.dialogs.records().back().text, QString::fromUtf8(c.named));
    }
    // Empty reference cells are "no reference", not a refusal.
    g.setRowTexts(45, {"45", "P", "S", "", "", "", "N"});
    EXPECT_TRUE(GridRowToDopPrm(g, 45));
    EXPECT_EQ(t.DopPrmSPOZur07[44].ID, 0u);
    EXPECT_EQ(t.DopPrmSPOZur07[44].InGrp, -1);
    EXPECT_EQ(t.DopPrmSPOZur07[44].InOfGrp, -1);
    EXPECT_EQ(t.DopPrmSPOZur07[44].NameVal_SPO, QStringLiteral("V_x"));
}

TEST_F(ConsoleRefsTest, ColumnNameProposals) {
    auto& t = consoleTables();
    TTrend_type e1, e2;
    e1.MassAdrPrm = {TPrm_type{1, 0, 0, QStringLiteral("ud"), {}, QStringLiteral("wrong case")}};
    e2.MassAdrPrm = {TPrm_type{1, 0, 0, QStringLiteral("Ud"), {}, QStringLiteral("Ud, В")},
                     TPrm_type{1, 0, 0, QStringLiteral("Ud"), {}, QStringLiteral("second")}};
    t.MassTrend_type = {e1, e2};
    EXPECT_EQ(FindColumnNameBySym(QStringLiteral("Ud")), QStringLiteral("Ud, В"));
    EXPECT_TRUE(FindColumnNameBySym(QStringLiteral("Iact")).isEmpty());

    for (const RefTableKind kind : {RefTableKind::AlarmJournal, RefTableKind::StartJournal, RefTableKind::Special}) {
        Page p(kind);
        p.columnEdit = QStringLiteral("typed");
        p.group.setValue(1);  // (1, 0) is "Ud"
        EXPECT_EQ(p.columnEdit, kind == RefTableKind::Special ? QStringLiteral("typed") : QStringLiteral("Ud, В"));
        p.columnEdit = QStringLiteral("typed");
        p.number.setValue(1);  // "Iact": no event uses it, the edit keeps its text
        EXPECT_EQ(p.columnEdit, QStringLiteral("typed"));
    }
}

TEST_F(ConsoleRefsTest, HeadsFollowAnAlarmJournalRowOnly) {
    auto& t = consoleTables();
    auto headOf = [&t](const QString& sym) {
        for (const THeadTable& h : t.HeadTable)
            if (h.Name == sym) return h.NameColumn;
        return QString();
    };
    for (const bool ver : {true, false}) {
        resetConsoleTables();
        model().ProjectNastr.VerForZuro07 = ver ? 1 : 0;
        t.ErrGPrmSPOZur07[0] = {};
        t.PuskGPrmSPOZur07[0] = {};
        ConsoleGridModel ge, gp;
        InitGridErrG(ge);
        InitGridPuskG(gp);
        RefrErrGPrm(ge);
        RefrPuskGPrm(gp);
        gp.setRowTexts(1, {"1", "p", "Iact", "102", "1", "1", QString::fromUtf16(u"Активный ток"), QString::fromUtf16(u"Iакт")});
        GridRowToPuskG(gp, 1);
        EXPECT_TRUE(headOf(QStringLiteral("Iact")).isEmpty());  // waits for the next rebuild
        ge.setRowTexts(1, {"1", "p", "Ud", "101", "1", "0", QString::fromUtf16(u"Напряжение Ud"), "Udc"});
        GridRowToErrG(ge, 1);
        EXPECT_EQ(headOf(QStringLiteral("Ud")), ver ? QStringLiteral("Udc") : QString());
        EXPECT_EQ(headOf(QStringLiteral("Iact")), ver ? QStringLiteral(u"Iакт") : QString());
    }
}

}  // namespace
}  // namespace movra::test
