// The XML journal list: add with its two refusals, edit, delete with the row
// it moves to, the rebuild from the grid, Cancel through the editor's copies,
// and the events offered to the auto-adaptation page.
#include <gtest/gtest.h>

#include "console/console_editor_copies.h"
#include "console/console_xml.h"
#include "core/console_tables.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"

namespace movra::test {
namespace {

// The table ID is derived from the pair as group times 100 plus number, so Fout at 2/3 gets 203;
// group and number are narrowed to one byte each.
TParam prm(const char16_t* name, const char16_t* full, int gr, int num) {
    TParam p;
    p.Name = QString::fromUtf16(name);
    p.FullName = QString::fromUtf16(full);
    p.ID = gr * 100 + num;
    p.IDGR = std::uint8_t(gr);
    p.IDPRM = std::uint8_t(num);
    return p;
}

class ConsoleXmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets settings, model and console tables so each test starts from an empty XML list.
        resetProjectSettings();
        model().reset();
        resetConsoleTables();
        model().TblParam = {prm(u"Ud", u"Напряжение Ud", 1, 0), prm(u"Iact", u"Активный ток", 1, 1),
                            prm(u"Fout", u"Выходная частота", 2, 3)};
        // The grid is set up and then filled from the empty list, which leaves one empty row.
        InitGridPrmXML(page.grid());
        RefrPrmXML(page.grid());
    }
    // Sets the page's group, number and XML name as a user would, then adds; the result tells
    // whether the entry was taken.
    bool add(int g, int n, const char* name) {
        page.groupSpin().setValue(g);
        page.numberSpin().setValue(n);
        page.xmlName() = QString::fromUtf8(name);
        return page.Add();
    }
    TMasPrmDop_type& list() { return consoleTables().MassPrmXML_Mass; }
    ScopedUi ui;
    // Declared before page, so it is constructed first and already exists when page is built with
    // it.
    ConsoleFillingFlags locks;
    ConsoleXmlPage page{locks, [] { return false; }};
};

TEST_F(ConsoleXmlTest, AddNumbersFromZeroAndRefusesDuplicates) {
    EXPECT_EQ(page.grid().dataRows(), 1);
    ASSERT_TRUE(add(1, 1, "Ia"));  // the empty row of the empty list is used
    EXPECT_EQ(page.grid().dataRows(), 1);
    // Column 0 numbers the entries from 0.
    EXPECT_EQ(page.grid().cell(1, 0), QStringLiteral("0"));
    ASSERT_TRUE(add(2, 3, "F"));
    ASSERT_EQ(list().size(), 2u);
    // The symbol and full name come from the parameter table's entry at pair 2/3, the XML name
    // from the page.
    EXPECT_EQ(list()[1], (TPrmDop_type{0, 2, 3, QStringLiteral("Fout"), QStringLiteral(u"Выходная частота"),
                                        QStringLiteral("F")}));
    // The selection moves to the new entry's row.
    EXPECT_EQ(page.grid().row(), 2);
    EXPECT_EQ(page.grid().cell(2, 0), QStringLiteral("1"));
    EXPECT_EQ(page.grid().cell(2, 5), QStringLiteral("F"));
    EXPECT_EQ(page.symbol(), QStringLiteral("Fout"));

    struct Case {
        int g, n;
        const char* name;
        const char16_t* message;
    };
    const Case refused[] = {
        {1, 0, "", u"Введите символьное обозначение параметра для файла XML!"},
        {2, 3, "other", u"Параметр уже выбран!"},  // the pair is taken
        {1, 0, "Ia", u"Параметр уже выбран!"},     // the XML name is taken by another parameter
    };
    // Each refusal must leave the list, and with it the grid's two rows, as they were.
    const TMasPrmDop_type before = list();
    for (const Case& c : refused) {
        // Cleared so each case sees only its own single dialog.
        ui.dialogs.clear();
        EXPECT_FALSE(add(c.g, c.n, c.name));
        EXPECT_EQ(ui.dialogs.texts(), QStringList{QString::fromUtf16(c.message)}) << c.name;
        EXPECT_EQ(list(), before);
        EXPECT_EQ(page.grid().dataRows(), 2);
    }
}

TEST_F(ConsoleXmlTest, EditChecksOnlyTheOtherEntries) {
    ASSERT_TRUE(add(1, 1, "Ia"));
    ASSERT_TRUE(add(2, 3, "F"));
    page.grid().setRow(1);
    page.RowSelect();
    EXPECT_EQ(page.xmlName(), QStringLiteral("Ia"));
    EXPECT_TRUE(page.Edit());  // unchanged: accepted
    // F already belongs to the other entry.
    page.xmlName() = QStringLiteral("F");
    ui.dialogs.clear();
    EXPECT_FALSE(page.Edit());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{QStringLiteral(u"Параметр уже выбран!")});
    page.xmlName().clear();  // an empty name is accepted here
    page.groupSpin().setValue(1);
    page.numberSpin().setValue(0);
    ASSERT_TRUE(page.Edit());
    // The edited entry takes Ud's symbol and full name from pair 1/0 and keeps the empty XML name.
    EXPECT_EQ(list()[0], (TPrmDop_type{0, 1, 0, QStringLiteral("Ud"), QStringLiteral(u"Напряжение Ud"), QString()}));
    EXPECT_EQ(page.grid().row(), 1);

    // The empty row of an empty list is no entry to edit.
    list().clear();
    // After the refresh the grid shows one empty row again, which Edit refuses.
    RefrPrmXML(page.grid());
    EXPECT_FALSE(page.Edit());
    EXPECT_TRUE(list().empty());
}

TEST_F(ConsoleXmlTest, DeleteMovesTheSelectionAndCancelBringsEntriesBack) {
    ASSERT_TRUE(add(1, 0, "U"));
    ASSERT_TRUE(add(1, 1, "Ia"));
    ASSERT_TRUE(add(2, 3, "F"));
    ConsoleEditorCopies copies;
    // The copy is taken before the deletions, so the restore below brings back all three entries.
    copies.BackupPrmXML();
    const TMasPrmDop_type all = list();

    page.grid().setRow(2);  // the second-to-last entry
    ASSERT_TRUE(page.Delete());
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[0], all[0]);
    EXPECT_EQ(list()[1], all[2]);
    EXPECT_EQ(page.grid().row(), 1);  // up one row from the middle
    EXPECT_EQ(page.xmlName(), QStringLiteral("U"));
    // The remaining entries are renumbered: the old third entry now shows 1.
    EXPECT_EQ(page.grid().cell(2, 0), QStringLiteral("1"));

    // Deleting the first of the two entries U and F leaves only F, and the selection goes to the
    // last row.
    page.grid().setRow(1);  // the first row: to the last row
    ASSERT_TRUE(page.Delete());
    EXPECT_EQ(page.grid().row(), 1);
    EXPECT_EQ(page.xmlName(), QStringLiteral("F"));
    ASSERT_TRUE(page.Delete());
    EXPECT_TRUE(list().empty());
    // With the list empty, Delete refuses and the page's fields are cleared.
    EXPECT_FALSE(page.Delete());
    EXPECT_EQ(page.groupSpin().value(), 0);
    EXPECT_TRUE(page.xmlName().isEmpty() && page.fullName().isEmpty());
    EXPECT_EQ(page.grid().dataRows(), 1);
    EXPECT_TRUE(copies.PrmXMLChanged());
    copies.RestorePrmXML();
    EXPECT_EQ(list(), all);

    // Deleting only the last entry is a change too.
    RefrPrmXML(page.grid());
    // Row 3 is the last of the three restored entries; the selection moves up to row 2.
    page.grid().setRow(3);
    ASSERT_TRUE(page.Delete());
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(page.grid().row(), 2);
    EXPECT_TRUE(copies.PrmXMLChanged());
}

TEST_F(ConsoleXmlTest, RebuildFromTheGrid) {
    // The second entry's group -1 must survive the round trip through the grid unchanged.
    list() = {{0, 1, 1, QStringLiteral("Iact"), QStringLiteral("I"), QStringLiteral("Ia")},
              {0, -1, 7, QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("x")}};
    const TMasPrmDop_type before = list();
    RefrPrmXML(page.grid());
    GridToPrmXML(page.grid());
    EXPECT_EQ(list(), before);
    // With "seven" in column 3 of the second row, the rebuild resets that whole entry to zeros and
    // empty strings, not just one field.
    page.grid().setCell(2, 3, QStringLiteral("seven"));
    GridToPrmXML(page.grid());
    EXPECT_EQ(list()[1], (TPrmDop_type{0, 0, 0, QString(), QString(), QString()}));
}

TEST_F(ConsoleXmlTest, AutoAdaptationEventsByKindWithParameters) {
    auto& events = consoleTables().MassTrend_type;
    // Kinds 0 to 14, one event each, with ID 100 plus the kind and one parameter.
    for (std::uint16_t typ = 0; typ <= 14; ++typ) {
        TTrend_type e;
        e.ID = std::uint16_t(100 + typ);
        e.Typ = typ;
        e.MassAdrPrm.resize(1);
        events.push_back(e);
    }
    TTrend_type bare;  // a kind that fits, but no parameter
    bare.ID = 999;
    bare.Typ = 9;
    events.push_back(bare);
    // Only kinds 8 to 11 and 13 are offered, in table order; event 999 is of kind 9 but has no
    // parameter and is left out.
    EXPECT_EQ(FillAutoAEventList(), (QStringList{"108", "109", "110", "111", "113"}));
}

}  // namespace
}  // namespace movra::test
