// The console setpoint tree through the main window: "Дерево уставок" makes a
// built tree window that names the project, the start-up dialogs are the
// real ones, and "Создать ECO файл" saves the open tree before the file.
#include <QAction>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryDir>

#include "app/main_commands_ui.h"
#include "compiler/ui/project_windows.h"
#include "console/ui/setpoint_tree_commands_ui.h"
#include "console/ui/setpoint_tree_window.h"
#include "eco/eco_file.h"
#include "gen/ui/gen_commands_ui.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// startWired registers the console-tree start-up windows and connects the tree, generator and main
// commands. CreateEco is connected with SaveFirstPultTree. It then fills the model with two
// groups, each holding one parameter. TearDown clears the global tree-changed flag and the model,
// so the next test starts clean.
class PultTreeCommandsTest : public MainWindowTest {
protected:
    MainWindow& startWired() {
        // The windows are registered before start(), whose window is then asked for them by name.
        registerConsoleTreeStartupWindows();
        MainWindow& w = start();
        connectConsoleTreeCommands(w);
        connectGenCommands(w, SaveFirstPultTree);
        connectMainWindowCommands(w);
        auto& m = model();
        // Groups 1 and 2 become the two top-level items, "01 G1" and "02 G2".
        for (int g : {1, 2}) {
            TGroup grp;
            grp.Gr = std::uint8_t(g);
            grp.Name = QStringLiteral("G%1").arg(g);
            m.TblGroup.push_back(grp);
            TParam p;
            p.IDGR = std::uint8_t(g);
            p.IDPRM = 1;
            p.FLGPRM = 3;
            m.TblParam.push_back(p);
        }
        // The title takes "demo" from this project file name.
        projectFileState().ProjectPath = QDir::temp().filePath(QStringLiteral("demo.pjk"));
        return w;
    }
    void TearDown() override {
        PultTreeChanged() = false;
        model().reset();
        MainWindowTest::TearDown();
    }
};

TEST_F(PultTreeCommandsTest, UstTreeOpensABuiltTreeNamingTheProject) {
    MainWindow& w = startWired();
    EXPECT_TRUE(qobject_cast<InputNumFileDialog*>(w.startupWindow(QStringLiteral("TFormInputNumFile"))));
    EXPECT_TRUE(qobject_cast<SelectVerDialog*>(w.startupWindow(QStringLiteral("TFormSelectVer"))));
    N27Click(w);
    N27Click(w);
    // Two clicks leave two child windows, and the first one holds the tree.
    ASSERT_EQ(w.ListWin().size(), 2);
    auto* tree = qobject_cast<PultTreeWindow*>(w.ListWin().items()[0]->widget());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral(u"Дерево уставок для пульта - demo"));
    ASSERT_EQ(tree->tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree->tree()->currentItem()->text(0), QStringLiteral("01 G1"));

    // The shell steps the first tree window's bar.
    tree->stepBar()->setRange(0, 100);
    tree->stepBar()->setValue(0);
    w.handleMessage(WM_ProgressStep, 0, 5);
    EXPECT_EQ(tree->stepBar()->value(), 10);
    ASSERT_TRUE(w.CloseAllChildren());
    // Closing an unchanged tree shows no box.
    EXPECT_TRUE(ui.dialogs.records().empty());
}

TEST_F(PultTreeCommandsTest, CreateEcoSavesTheOpenTreeFirst) {
    MainWindow& w = startWired();
    N27Click(w);
    auto* tree = qobject_cast<PultTreeWindow*>(w.childWindow(QStringLiteral("Form3")));
    ASSERT_TRUE(tree);
    // This drags the second group onto the first item, so G2 moves to the top.
    tree->tree()->setCurrentItem(tree->tree()->topLevelItem(1));
    ASSERT_TRUE(tree->TreeViewPultDragDrop(tree->tree()->topLevelItem(0)));
    QAction* eco = w.command(cmd::CreateEco);
    eco->setEnabled(true);
    ui.dialogs.queue(QString());  // the file choice cancelled
    eco->trigger();
    // The model already holds the new order although the file choice was cancelled, which shows
    // the tree was saved before the ECO file was asked for.
    EXPECT_EQ(model().TblGroup[0].Name, QStringLiteral("G2"));
    EXPECT_EQ(model().TblGroup[0].Order, 1);
    EXPECT_EQ(tree->tree()->topLevelItem(0)->text(0), QStringLiteral("02 G2"));
    ASSERT_FALSE(ui.dialogs.records().empty());
    // The last box is the ECO file's save dialog, which comes after the tree save.
    EXPECT_EQ(ui.dialogs.records().back().kind, QStringLiteral("saveFileName"));
    // Cleared here so nothing asks about the change when the windows close.
    PultTreeChanged() = false;
}

// The close question offers Cancel; a Yes whose ECO dialog is cancelled wrote
// nothing, so the window stays with the change marked and asks again.
TEST_F(PultTreeCommandsTest, ACancelledEcoSaveKeepsTheTreeWindowAndItsChange) {
    MainWindow& w = startWired();
    N27Click(w);
    auto* tree = qobject_cast<PultTreeWindow*>(w.childWindow(QStringLiteral("Form3")));
    ASSERT_TRUE(tree);
    PultTreeChanged() = true;
    const QString question = QStringLiteral(u"Дерево уставок было изменено. Хотите сохранить изменения в ECO-файле?");

    // Yes, then a cancelled file choice: nothing is written, so the window stays and the change
    // stays marked.
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(QString());  // the file choice cancelled
    w.ListWin().items()[0]->close();
    ASSERT_EQ(w.ListWin().size(), 1);
    EXPECT_TRUE(PultTreeChanged());
    ASSERT_EQ(ui.dialogs.records().size(), 2u);
    EXPECT_EQ(ui.dialogs.records()[0].text, question);
    // The question must offer Cancel as well as Yes and No.
    EXPECT_EQ(ui.dialogs.records()[0].flags & mb::ButtonMask, mb::YesNoCancel);

    ui.dialogs.clear();
    // Cancel keeps the window and asks nothing more.
    ui.dialogs.queue(id::Cancel);
    w.ListWin().items()[0]->close();
    EXPECT_EQ(w.ListWin().size(), 1);
    EXPECT_TRUE(PultTreeChanged());
    EXPECT_EQ(ui.dialogs.texts(), QStringList{question});

    QTemporaryDir dir;
    const QString eco = dir.filePath(QStringLiteral("demo.eco"));
    ui.dialogs.clear();
    // With a real path, the save goes through, the window closes, the flag is cleared and the file
    // exists.
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(eco);
    w.ListWin().items()[0]->close();
    EXPECT_EQ(w.ListWin().size(), 0);
    EXPECT_FALSE(PultTreeChanged());
    EXPECT_TRUE(QFileInfo::exists(eco));
}

}  // namespace
}  // namespace movra::test
