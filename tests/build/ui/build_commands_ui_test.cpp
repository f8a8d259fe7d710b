// "Собрать все" run from the main window's menu on the demo project.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "../../core/ui/main_window_fixture.h"
#include "build/build_command.h"
#include "build/plugin_loader.h"
#include "build/ui/build_commands_ui.h"
#include "params/base_id.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class BuildCommandsUiTest : public MainWindowTest {
protected:
    void TearDown() override {
        ResetProjectModel();
        resetBuildUiHooks();
        resetBaseID();
        MainWindowTest::TearDown();
    }
};

TEST_F(BuildCommandsUiTest, MenuCommandBuildsTheDemoAndEnablesDebugging) {
    QTemporaryDir dir;
    const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
    for (const char* f : {"demo.net", "demo.ini"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));

    MainWindow& w = start();
    connectBuildCommands(w);
    buildSettings().initPauseMs = 0;
    ASSERT_TRUE(OpenProjectFile(pjk));
    // The parameter stage fills the netlist's Base ID list; stand in for it.
    baseID().BaseIDNet.resize(1);

    QAction* build = w.command(QStringLiteral("N29Click"));
    ASSERT_NE(build, nullptr);
    ASSERT_TRUE(build->isEnabled());
    build->trigger();
    QApplication::processEvents();

    EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << w.logEdit()->toPlainText().toStdString();
    EXPECT_FALSE(BuildBusy());
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_TRUE(w.debugEnabled());
    // The menu's reset empties the model through the build's reset.
    w.ResetProject(false);
    EXPECT_EQ(pluginState().HDllLib, nullptr);
    EXPECT_TRUE(buildState().workMemBlock.empty());
}

}  // namespace
}  // namespace movra::test
