// The workbook buttons of the console-data editor's pages, with the workbook
// exchange replaced by recording hooks: each runs its hook, says what a
// failed import says, and the import refreshes its page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "compiler/netlist_events.h"
#include "console/console_workbooks.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/console_troubl_page.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "test_support.h"

namespace movra::test {
namespace {

class ConsoleWorkbookButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProjectFileState();
        resetProjectSettings();
        model().reset();
        model().ProjectNastr.YesSPO_Zuro07 = 1;
        model().ProjectNastr.VerForZuro07 = 1;
        model().TblParam.resize(1);
        resetConsoleTables();
        resetEventTables();
        projectFileState().ProjectPath = dir.path() + QStringLiteral("/Pump.pjk");
        TEventNet w;
        w.EventText = QStringLiteral("Word");
        w.EventPrmAdr = 300;
        TREvt a;
        a.ValueText = QStringLiteral("A");
        w.MassValue = {a};
        TGGEventNet g;
        g.MassGrEvent = {w};
        eventTables().MassGEventNet = {g};
    }
    void TearDown() override { consoleWorkbookHooks() = {}; }
    QAbstractButton* button(const char* name) {
        auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QTemporaryDir dir;
    ScopedUi ui;
    ConsoleEditorWindow window;
};

TEST_F(ConsoleWorkbookButtonsTest, TroubleshootingButtonsRunTheWorkbooksAndRefreshThePage) {
    int exports = 0;
    QStringList imports;
    ConsoleWorkbookRead result = ConsoleWorkbookRead::Read;
    ConsoleWorkbookHooks& h = consoleWorkbookHooks();
    h.exportTroubl = [&] { ++exports; };
    h.importTroubl = [&](const QString& file) {
        imports << file;
        // The alarm "A" (entry 1) gets a route of one window.
        TEventU& e = consoleTables().EventU.at(1);
        TWindTr win;
        win.NameWind = QStringLiteral("Imported");
        e.MassWind = {win};
        e.contWind = 1;
        e.YesMarsh = true;
        return result;
    };
    window.show();
    window.PageControl1()->setCurrentWidget(window.page(QStringLiteral("TabSh_TroublSut")));
    auto* page = window.findChild<ConsoleTroublPage*>();
    ASSERT_NE(page, nullptr);
    QTreeWidget* tree = page->tree();
    tree->expandAll();
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    page->windowPanel()->show();

    button("SpeedButton13")->click();
    EXPECT_EQ(exports, 1);

    button("SpeedButton14")->click();
    EXPECT_EQ(imports, QStringList{dir.path() + QStringLiteral("/TroublShuting.xls")});
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(page->windowPanel()->isVisible());
    EXPECT_TRUE(page->routeBoxes()[0]->isVisible());
    EXPECT_TRUE(page->routeBoxes()[0]->toPlainText().contains(QStringLiteral("Imported")));

    result = ConsoleWorkbookRead::NotFound;
    button("SpeedButton14")->click();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, workbookMissingText(dir.path() + QStringLiteral("/TroublShuting.xls")));
    EXPECT_EQ(ui.dialogs.records()[0].caption, window.windowTitle());
}

}  // namespace
}  // namespace movra::test
