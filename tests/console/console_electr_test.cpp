// The electricity-meter slots: grids numbered from 0 with the purposes, one
// slot written through "Редактировать", the rebuild from the grid with its
// fixed slots and non-numeric cells, Cancel through the editor's copies.
#include <gtest/gtest.h>

#include "console/console_editor_copies.h"
#include "console/console_electr.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"

namespace movra::test {
namespace {

// Each test starts from reset project settings, model and console tables, with one parameter in
// the model, so the pages' group and number pickers have exactly one entry to resolve.
class ConsoleElectrTest : public ::testing::Test {
protected:
    // Parameter "Wa" sits at group 4, number 2 with ID 77; the edit test picks 4/2 and expects its
    // name and full name in the chosen slot.
    void SetUp() override {
        resetProjectSettings();
        model().reset();
        resetConsoleTables();
        TParam a;
        a.Name = QStringLiteral("Wa");
        a.FullName = QStringLiteral(u"Активная энергия");
        a.ID = 77;
        a.IDGR = 4;
        a.IDPRM = 2;
        model().TblParam = {a};
    }
    ScopedUi ui;
    ConsoleFillingFlags locks;
};

// The six sub-tables have fixed slot counts, and grid row 0 is the header, so data row r shows
// slot r-1; for the 28-slot table, row 28 shows "27".
TEST_F(ConsoleElectrTest, GridsNumberSlotsFromZeroWithTheirPurposes) {
    const auto& t = consoleTables().MassPrmElectr_z;
    ASSERT_EQ(t.size(), 6u);
    const std::size_t slots[] = {3, 28, 2, 2, 2, 2};
    for (int k = 0; k < kElectrPageCount; ++k) {
        ASSERT_EQ(t[std::size_t(k)].size(), slots[k]);
        ConsoleElectrPage page(k, locks, [] { return false; });
        page.Refresh();
        ASSERT_EQ(page.grid().dataRows(), int(slots[k]));
        EXPECT_EQ(page.grid().cell(0, 1), QStringLiteral(u"Назначение Prm"));
        EXPECT_EQ(page.grid().cell(1, 0), QStringLiteral("0"));
        EXPECT_EQ(page.grid().cell(int(slots[k]), 0), QString::number(slots[k] - 1));
        EXPECT_EQ(page.grid().cell(1, 1), t[std::size_t(k)][0].NameSearchPrm);
        EXPECT_FALSE(page.grid().cell(1, 1).isEmpty());
        // A slot nobody assigned: group and number 0.
        EXPECT_EQ(page.grid().cell(int(slots[k]), 3), QStringLiteral("0"));
        EXPECT_EQ(page.grid().cell(int(slots[k]), 4), QStringLiteral("0"));
    }
}

TEST_F(ConsoleElectrTest, EditingOneSlotLeavesTheOthersAndCancelRestoresIt) {
    auto& data = consoleTables().MassPrmElectr_z[1];
    data[0] = {0, 1, 1, QStringLiteral("old"), QStringLiteral("Old"), data[0].NameSearchPrm};
    const auto before = consoleTables().MassPrmElectr_z;
    ConsoleEditorCopies copies;
    // The backup is taken before any edit, so PrmElectrChanged compares against the unedited
    // tables and RestorePrmElectr brings back exactly `before`.
    copies.BackupPrmElectr();

    ConsoleElectrPage page(1, locks, [] { return false; });
    page.Refresh();
    // Row 6 is slot 5 because of the header row.
    page.grid().setRow(6);  // slot 5
    page.groupSpin().setValue(4);
    page.numberSpin().setValue(2);
    // The full name is looked up from the pickers' group 4 and number 2 before Edit writes
    // anything.
    EXPECT_EQ(page.fullName(), QStringLiteral(u"Активная энергия"));
    ASSERT_TRUE(page.Edit());
    EXPECT_EQ(page.grid().row(), 6);
    EXPECT_EQ(page.grid().cell(6, 5), QStringLiteral("Wa"));
    // Only slot 5 of sub-table 1 changes; every slot keeps its purpose text, which Edit never
    // rewrites.
    for (std::size_t s = 0; s < data.size(); ++s) {
        EXPECT_EQ(data[s].NameSearchPrm, before[1][s].NameSearchPrm);
        if (s != 5) EXPECT_EQ(data[s], before[1][s]) << s;  // unset slots keep their 0/0 too
    }
    EXPECT_EQ(data[1].Gr, 0);
    EXPECT_EQ(data[1].InGr, 0);
    EXPECT_EQ(data[5].Gr, 4);
    EXPECT_EQ(data[5].InGr, 2);
    EXPECT_EQ(data[5].Sym, QStringLiteral("Wa"));
    EXPECT_EQ(data[5].Name, QStringLiteral(u"Активная энергия"));
    // Sub-tables other than the edited one stay as they were.
    for (int k : {0, 2, 3, 4, 5}) EXPECT_EQ(consoleTables().MassPrmElectr_z[std::size_t(k)], before[std::size_t(k)]);
    EXPECT_TRUE(copies.PrmElectrChanged());

    copies.RestorePrmElectr();
    EXPECT_EQ(consoleTables().MassPrmElectr_z, before);
    EXPECT_FALSE(copies.PrmElectrChanged());
}

// GridToPrmElectr keeps sub-table 2 at its two slots and takes each purpose from the table, not
// the grid; a row whose group cell is not a number becomes 0/0 with empty names.
TEST_F(ConsoleElectrTest, RebuildKeepsTheSlotsAndClearsNonNumericRows) {
    auto& sub = consoleTables().MassPrmElectr_z[2];
    sub[0] = {0, 4, 2, QStringLiteral("Wa"), QStringLiteral("W"), sub[0].NameSearchPrm};
    const QString purpose = sub[0].NameSearchPrm;
    ConsoleGridModel grid;
    InitGridPrmDop(grid);
    RefrPrmElectrGrid(2, grid);
    // A non-numeric group cell in slot 0's row clears that slot.
    grid.setCell(1, 3, QStringLiteral("x"));
    // This edited purpose must not reach the table.
    grid.setCell(1, 1, QStringLiteral("changed purpose"));
    grid.setRowCount(5);  // rows beyond the slots add none
    grid.setRowTexts(4, {"3", "p", "n", "1", "1", "s"});
    GridToPrmElectr(2, grid);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].Gr, 0);
    EXPECT_EQ(sub[0].InGr, 0);
    EXPECT_TRUE(sub[0].Name.isEmpty() && sub[0].Sym.isEmpty());
    EXPECT_EQ(sub[0].NameSearchPrm, purpose);

    // An empty sub-table: one empty row, pickers at 0 and nothing to write.
    sub.clear();
    ConsoleElectrPage page(2, locks, [] { return false; });
    page.groupSpin().setValue(4);
    // Refresh puts the group picker back to 0 even though it was set to 4 beforehand.
    page.Refresh();
    EXPECT_EQ(page.grid().dataRows(), 1);
    EXPECT_TRUE(page.grid().cell(1, 0).isEmpty());
    EXPECT_EQ(page.groupSpin().value(), 0);
    EXPECT_TRUE(page.fullName().isEmpty());
    page.groupSpin().setValue(4);
    page.numberSpin().setValue(2);
    // Edit still reports success, but with no slot to write the sub-table stays empty.
    EXPECT_TRUE(page.Edit());
    EXPECT_TRUE(sub.empty());
}

}  // namespace
}  // namespace movra::test
