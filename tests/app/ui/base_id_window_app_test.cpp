// The Base ID synchronisation window on the demo project with Base ID
// support: opened by the main tool bar's "Base ID" after the build, a list
// generated from the parameters and saved when the window closes.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>

#include "app/main_commands_ui.h"
#include "core/base_id_lists.h"
#include "core/build_state.h"
#include "pipeline/build_command.h"
#include "params/base_id.h"
#include "params/ui/base_id_commands_ui.h"
#include "params/ui/base_id_window.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/text_file.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// TearDown clears the project model, the build UI hooks and the Base ID lists before the base
// fixture tears down, so the next test starts from empty state.
class BaseIDWindowAppTest : public MainWindowTest {
protected:
    void TearDown() override {
        ResetProjectModel();
        resetBuildUiHooks();
        resetBaseID();
        MainWindowTest::TearDown();
    }
    // Holds the copied project; the folder and its files are removed when the fixture object is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(BaseIDWindowAppTest, OpensOnTheBuiltDemoAndSavesTheGeneratedList) {
    const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
    ASSERT_TRUE(QFile::copy(src + QStringLiteral("demo.net"), dir.filePath(QStringLiteral("demo.net"))));
    QByteArray ini = readAll(src + QStringLiteral("demo.ini"));
    // The copied settings switch Base ID support on; the test later checks that the opened project
    // reports YesBaseID as 1.
    ini.replace("YesBaseID=0", "YesBaseID=1");
    writeAll(dir.filePath(QStringLiteral("demo.ini")), ini);
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    // The project file lists the network file and the simulator path, written as CP1251 lines
    // ending in CR LF.
    ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));
    MainWindow& w = start();
    connectBuildCommands(w);
    connectBaseIDCommands(w);
    connectMainWindowCommands(w);
    buildSettings().initPauseMs = 0;
    ASSERT_TRUE(OpenProjectFile(pjk));
    ASSERT_EQ(model().ProjectNastr.YesBaseID, 1);
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    // On failure the message lists every dialog text shown during the build, separated by '|'.
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w.command(cmd::BaseId)->isEnabled());

    w.command(cmd::BaseId)->trigger();
    QApplication::processEvents();
    auto* win = qobject_cast<BaseIDWindow*>(w.childWindow(QStringLiteral("FormBaseID")));
    ASSERT_NE(win, nullptr);
    const int params = int(model().TblParam.size());
    ASSERT_GT(params, 0);
    EXPECT_EQ(win->grid(BaseIDSide::Net)->model()->rowCount(), params);
    EXPECT_EQ(win->grid(BaseIDSide::Base)->model()->rowCount(), 1);
    // A second "Base ID" shows the same window.
    w.command(cmd::BaseId)->trigger();
    // The window list still holds one item, so the second trigger reused the open window.
    EXPECT_EQ(w.ListWin().items().size(), 1u);

    win->timerTick();
    win->generateClick();
    EXPECT_EQ(int(baseID().BaseIDWork.size()), params);
    for (const TParam& p : model().TblParam) EXPECT_NE(p.ID, 0) << p.Name.toStdString();
    const std::vector<TBaseIDParam> generated = baseID().BaseIDWork;

    // Closing the children saves the generated list to RV57_BaseID_Prm.bin in the project folder;
    // decoding it must give the same IDs in the same order.
    ASSERT_TRUE(w.CloseAllChildren());
    std::vector<TBaseIDParam> back;
    ASSERT_EQ(DecodeBaseIDFile(readAll(dir.filePath(QStringLiteral("RV57_BaseID_Prm.bin"))), back), BaseIDDecode::Ok);
    ASSERT_EQ(back.size(), generated.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i].ID, generated[i].ID);
}

}  // namespace
}  // namespace movra::test
