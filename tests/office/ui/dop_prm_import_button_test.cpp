// The console-data editor's extra-parameter workbook buttons with the real
// workbook exchange, offscreen: what the import brings stays as imported
// through the editor's refresh, and what the workbook does not carry is left
// alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

#include "console/console_dop_prm.h"
#include "console/ui/console_grid_view.h"
#include "office/dop_prm_workbook.h"
#include "../../console/ui/console_editor_fixture.h"

namespace movra::test {
namespace {

class DopPrmImportButtonTest : public ConsoleEditorTest {
protected:
    void SetUp() override {
        resetConsoleProject();
        model().TblParam = {tableParam("Fout", u"Выходная частота", 201, 2, 3)};
        installDopPrmWorkbookHooks();
    }
    void TearDown() override { dopPrmWorkbookHooks() = {}; }
};

TEST_F(DopPrmImportButtonTest, TheRefreshKeepsWhatWasImportedAndLeavesTheRoutesAlone) {
    window.show();
    // After the showing, which narrows the mask and puts the purposes back.
    ConsoleTables& t = consoleTables();
    t.FiltrMexSPO = 19;  // alarm and start journals, and a mechanism whose box is cleared at showing
    t.PrmUF_SPOZur07[0].NameSearchPrm = QStringLiteral(u"Частота из книги");
    t.MassPlotter[1].NamePar.clear();
    // A troubleshooting list with an event without a name: a showing would
    // warn and rebuild it from the netlist, losing the route.
    TWindTr route;
    route.NameWind = QStringLiteral("Route");
    TEventU word;
    word.Name = QStringLiteral("Word");
    TEventU unnamed;
    unnamed.contWind = 1;
    unnamed.MassWind = {route};
    t.EventU = {word, unnamed};
    const auto events = t.EventU;

    child<QToolButton>("SpeedButton1")->click();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("DopPrmZuro07.xlsx"))));
    t.FiltrMexSPO = 0;
    t.PrmUF_SPOZur07[0].NameSearchPrm = QStringLiteral("changed");
    t.MassPlotter[1].NamePar = QStringLiteral("changed");

    child<QToolButton>("SpeedButton2")->click();
    EXPECT_EQ(ui.dialogs.texts(), QStringList());
    EXPECT_EQ(t.FiltrMexSPO, 19u);
    for (int tag : {0, 1, 4}) EXPECT_TRUE(window.mechanismBox(tag)->isChecked()) << tag;
    for (int tag : {2, 3, 10}) EXPECT_FALSE(window.mechanismBox(tag)->isChecked()) << tag;
    EXPECT_EQ(t.PrmUF_SPOZur07[0].NameSearchPrm, QStringLiteral(u"Частота из книги"));
    EXPECT_EQ(child<ConsoleGridView>("StringGrid_PrmUF")->item(0, 1)->text(), QStringLiteral(u"Частота из книги"));
    EXPECT_TRUE(t.MassPlotter[1].NamePar.isEmpty());
    EXPECT_EQ(t.EventU, events);

    // The next showing keeps the mechanisms the user can tick (SCADA access
    // among them) and the purposes as the data holds them (the close applied
    // the import).
    window.reject();
    window.show();
    EXPECT_EQ(t.FiltrMexSPO, 19u);
    EXPECT_EQ(t.PrmUF_SPOZur07[0].NameSearchPrm, QStringLiteral(u"Частота из книги"));
    window.reject();
}

// An unchanged round trip of a project without status words, XML entries or
// SCADA limits: every list stays empty, nothing counts as changed and
// "Применить настройки" stays off.
TEST_F(DopPrmImportButtonTest, AnUnchangedRoundTripWithEmptyListsChangesNothing) {
    ConsoleTables& t = consoleTables();
    t.SlowSostSU.clear();
    t.NameSlowSostSU.clear();
    t.MassPrmXML_Mass.clear();
    t.MassLimitPrmASU_z.clear();
    window.show();
    auto* apply = child<QPushButton>("But_OK");
    window.Timer1Timer();
    ASSERT_FALSE(apply->isEnabled());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        child<QToolButton>("SpeedButton1")->click();
        child<QToolButton>("SpeedButton2")->click();
        EXPECT_EQ(ui.dialogs.texts(), QStringList());
        EXPECT_TRUE(t.SlowSostSU.empty());
        EXPECT_TRUE(t.NameSlowSostSU.empty());
        EXPECT_TRUE(t.MassPrmXML_Mass.empty());
        EXPECT_TRUE(t.MassLimitPrmASU_z.empty());
        window.Timer1Timer();
        EXPECT_FALSE(apply->isEnabled());
    }
    window.reject();
}

}  // namespace
}  // namespace movra::test
