// The workbook buttons of the console-data editor's pages, with the workbook
// exchange replaced by recording hooks: each runs its hook, says what a
// failed import says, and the import refreshes its page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "compiler/netlist_events.h"
#include "console/console_events.h"
#include "console/console_workbooks.h"
#include "console/ui/console_event_page.h"
#include "console/ui/console_filter_page.h"
#include "console/ui/console_scada_access_page.h"
#include "console/ui/console_troubl_page.h"
#include "console_editor_fixture.h"

namespace movra::test {
namespace {

class ConsoleWorkbookButtonsTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        // Starts from a fresh project with one event word "A"; the troubleshooting test below
        // edits EventU.at(1), the alarm this word gives.
        resetConsoleProject();
        setOneEventWord({QStringLiteral("A")});
    }
    // Every hook is cleared after each test, because the lambdas capture a finished test's locals
    // by reference and must not be called by a later test.
    void TearDown() override { consoleWorkbookHooks() = {}; }
    // Finds a button by object name; a missing one fails the test with its name, and the pointer
    // is returned either way.
    QAbstractButton* button(const char* name) {
        auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
};

// Each page's two workbook buttons say which way they go.
TEST_F(ConsoleWorkbookButtonsTest, ExportAndImportButtonsAreToldApart) {
    // The pairs are the event page's, the troubleshooting page's and the SCADA-access page's
    // buttons, as the tests below click them.
    for (auto [exporter, importer] : {std::pair{"SpeedButton3", "SpeedButton5"}, std::pair{"SpeedButton13", "SpeedButton14"},
                                      std::pair{"SpeedButton18", "SpeedButton15"}}) {
        // Tags any failure in this round with the export button's name.
        SCOPED_TRACE(exporter);
        EXPECT_EQ(button(exporter)->text(), QStringLiteral(u"→ xls"));
        EXPECT_EQ(button(exporter)->toolTip(), QStringLiteral(u"Экспорт данных в .xls"));
        EXPECT_EQ(button(importer)->text(), QStringLiteral(u"← xls"));
        EXPECT_EQ(button(importer)->toolTip(), QStringLiteral(u"Импорт данных с .xls"));
    }
}

TEST_F(ConsoleWorkbookButtonsTest, TroubleshootingButtonsRunTheWorkbooksAndRefreshThePage) {
    int exports = 0;
    QStringList imports;
    // Captured by reference, so changing it later makes the same import hook report another
    // outcome without being replaced.
    ConsoleWorkbookRead result = ConsoleWorkbookRead::Read;
    ConsoleWorkbookHooks& h = consoleWorkbookHooks();
    h.exportTroubl = [&] { ++exports; };
    // The import hook records the path it was given and then changes the tables, as a real
    // workbook read would.
    h.importTroubl = [&](const QString& file) {
        imports << file;
        // The alarm "A" (entry 1) gets a route of one window.
        TEventU& e = consoleTables().EventU.at(1);
        TWindTr win;
        win.NameWind = QStringLiteral("Imported");
        e.MassWind = {win};
        // The window count is set to match the one window in MassWind, with the route flag raised.
        e.contWind = 1;
        e.YesMarsh = true;
        return result;
    };
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSh_TroublSut")));
    auto* page = window.findChild<ConsoleTroublPage*>();
    ASSERT_NE(page, nullptr);
    QTreeWidget* tree = page->tree();
    // The page is put in a state the import must undo: tree expanded, a child selected and the
    // window panel shown.
    tree->expandAll();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    page->windowPanel()->show();

    button("SpeedButton13")->click();
    EXPECT_EQ(exports, 1);

    button("SpeedButton14")->click();
    // The import reads a fixed file name in the project directory.
    EXPECT_EQ(imports, QStringList{dir.path() + QStringLiteral("/TroublShuting.xls")});
    EXPECT_TRUE(ui.dialogs.records().empty());
    // A successful import rebuilds the page: the tree comes back collapsed and the window panel
    // hidden.
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(page->windowPanel()->isVisible());
    // The first route box now shows the route read by the hook.
    EXPECT_TRUE(page->routeBoxes()[0]->isVisible());
    EXPECT_TRUE(page->routeBoxes()[0]->toPlainText().contains(QStringLiteral("Imported")));

    // A missing workbook gives one message naming the full path, captioned with the editor's
    // title.
    result = ConsoleWorkbookRead::NotFound;
    button("SpeedButton14")->click();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookMissingText(dir.path() + QStringLiteral("/TroublShuting.xls")));
    EXPECT_EQ(ui.dialogs.records()[0].caption, window.windowTitle());
}


// Whether a grid row shows a text in any of its cells.
bool rowShows(const ConsoleGridModel& g, int row, const QString& text) {
    // Substring match over every column of the row, so the test need not know the grid's column
    // layout.
    for (int c = 0; c < g.colCount(); ++c)
        if (g.cell(row, c).contains(text)) return true;
    return false;
}

TEST_F(ConsoleWorkbookButtonsTest, EventPageButtonsMergeTheImportAndRefillTheGrids) {
    int exports = 0;
    ConsoleWorkbookHooks& h = consoleWorkbookHooks();
    h.exportTrendList = [&] { ++exports; };
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSheet6")));
    // One trend type with a single parameter is the table the import is merged into.
    TTrend_type e;
    e.ID = 0;
    e.Sym = QStringLiteral("Ev");
    e.Typ = 9;
    e.MassAdrPrm = {TPrm_type{1, 2, 3, QStringLiteral("p"), QStringLiteral("P"), QStringLiteral("old")}};
    e.CountPrm = 1;
    consoleTables().MassTrend_type = {e};
    consoleTables().CountMassTrend = 1;
    // The hook fills only the read buffer DMassTrend_type (type 10, a new column name) and renames
    // filter 3; moving that into MassTrend_type is left to the page.
    h.importTrendList = [&](const QString& file) {
        EXPECT_EQ(file, dir.path() + QStringLiteral("/SpisTrend.xlsx"));
        TTrend_type read = e;
        read.Typ = 10;
        read.MassAdrPrm[0].NamCool = QStringLiteral("new");
        consoleTables().DMassTrend_type = {read};
        consoleTables().FiltrTrend[3].Name = QStringLiteral("Imported filter");
        return ConsoleWorkbookRead::Read;
    };
    auto* view = window.findChild<ConsoleEventPageView*>();
    ASSERT_NE(view, nullptr);

    button("SpeedButton3")->click();
    EXPECT_EQ(exports, 1);
    button("SpeedButton5")->click();
    EXPECT_TRUE(ui.dialogs.records().empty());
    // After the merge the main table holds the read type, and the read buffer is emptied.
    EXPECT_EQ(consoleTables().MassTrend_type[0].Typ, 10);
    EXPECT_TRUE(consoleTables().DMassTrend_type.empty());
    // Both grids are refilled from the merged table.
    EXPECT_TRUE(rowShows(view->page().trendGrid(), 1, NameTypeTrend(10)));
    EXPECT_TRUE(rowShows(view->page().prmGrid(), 1, QStringLiteral("new")));
    // The filter page shows the imported names too.
    EXPECT_EQ(window.filterPage()->nameEdit(3)->text(), QStringLiteral("Imported filter"));
    EXPECT_EQ(window.filterPage()->filterGroup(3)->title(), QStringLiteral("Imported filter"));
}

TEST_F(ConsoleWorkbookButtonsTest, ScadaAccessButtonsRefillBothLists) {
    int exports = 0;
    ConsoleWorkbookHooks& h = consoleWorkbookHooks();
    h.exportDostupASU = [&] { ++exports; };
    h.importDostupASU = [&](const QString& file) {
        EXPECT_EQ(file, dir.path() + QStringLiteral("/Dostup_ASU.xls"));
        // One current-value entry 300 and one setpoint entry 1153, which the two lists show as
        // "(300)" and "(1153)".
        consoleTables().DefaultASU = {1, {300}, 1, {1153}};
        return ConsoleWorkbookRead::Read;
    };
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSheetDostASU")));
    auto* view = window.findChild<ConsoleDefaultASUPageView*>();
    ASSERT_NE(view, nullptr);
    button("SpeedButton18")->click();
    EXPECT_EQ(exports, 1);
    button("SpeedButton15")->click();
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_TRUE(rowShows(view->page().grid(AccessList::Tek), 1, QStringLiteral("(300)")));
    EXPECT_TRUE(rowShows(view->page().grid(AccessList::Ust), 1, QStringLiteral("(1153)")));

    // A format failure gives the format message.
    h.importDostupASU = [](const QString&) { return ConsoleWorkbookRead::BadFormat; };
    button("SpeedButton15")->click();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookFormatText());
}

}  // namespace
}  // namespace movra::test
