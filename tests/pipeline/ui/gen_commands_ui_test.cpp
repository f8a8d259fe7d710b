// The commands of the generated texts in the main window: when they are
// enabled, and what they write when the user runs them.
#include <gtest/gtest.h>

#include "eco/eco_line.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include "core/commands.h"
#include "../../core/ui/main_window_fixture.h"
#include "pipeline/build_command.h"
#include "compiler/plugin_loader.h"
#include "pipeline/ui/build_commands_ui.h"
#include "core/project_file.h"
#include "gen/ui/gen_commands_ui.h"
#include "core/base_id_lists.h"
#include "platform/cp1251.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

class GenCommandsUiTest : public MainWindowTest {
protected:
    void TearDown() override {
        ResetProjectModel();
        resetBuildUiHooks();
        resetBaseID();
        MainWindowTest::TearDown();
    }
};

TEST_F(GenCommandsUiTest, EcoAndAlternativeHeaderAfterABuildTemplatesAlways) {
    QTemporaryDir dir;
    const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
    for (const char* f : {"demo.net", "demo.ini"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
    // The alternative header is shown only in VerForPelta projects.
    QByteArray ini = test::readAll(dir.filePath(QStringLiteral("demo.ini")));
    ini.replace("VerForPelta=0", "VerForPelta=1");
    QFile::remove(dir.filePath(QStringLiteral("demo.ini")));
    test::writeAll(dir.filePath(QStringLiteral("demo.ini")), ini);
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));

    MainWindow& w = start();
    connectBuildCommands(w);
    connectGenCommands(w);
    buildSettings().initPauseMs = 0;
    QAction* eco = w.command(cmd::CreateEco);
    QAction* alt = w.command(cmd::AltHeader);
    QAction* templates = w.command(cmd::Templates);
    QAction* textFiles = w.command(cmd::TextFilesC);
    ASSERT_TRUE(eco && alt && templates && textFiles);
    EXPECT_FALSE(eco->isEnabled());
    EXPECT_FALSE(alt->isEnabled());
    EXPECT_TRUE(templates->isEnabled());
    EXPECT_FALSE(textFiles->isVisible());  // hidden, but connected to the same handler
    EXPECT_TRUE(textFiles->property("connected").toBool());

    ASSERT_TRUE(OpenProjectFile(pjk));
    baseID().BaseIDNet.resize(1);
    ui.dialogs.queue(id::Ok);  // a numbering report, if any, then no ECO file
    ui.dialogs.queue(QString());
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(eco->isEnabled());
    EXPECT_TRUE(alt->isEnabled());
    EXPECT_TRUE(alt->isVisible());

    ui.dialogs.clear();
    const QString ecoPath = dir.filePath(QStringLiteral("demo.eco"));
    ui.dialogs.queue(ecoPath);
    eco->trigger();
    QStringList lines;
    ASSERT_TRUE(readTextLines(ecoPath, lines));
    // The program's header line, the renamings, then the separators of the
    // sections; the end line last.
    EXPECT_EQ(lines.first(), ecoHeaderMark());
    EXPECT_EQ(lines.last(), ecoEndMark());
    EXPECT_TRUE(lines.contains(QStringLiteral(";  ----------------------")));

    ui.dialogs.clear();
    alt->trigger();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("PrmSystem.h"))),
              ui.dialogs.records()[0].caption == QStringLiteral(u"Информация"));

    const QString report = dir.filePath(QStringLiteral("lib.txt"));
    ASSERT_TRUE(writeTextLines(report, {QStringLiteral("Component Name: AND2"), QStringLiteral("Number of Pins: 0"),
                                        QStringLiteral("Pin Name")}));
    ui.dialogs.clear();
    ui.dialogs.queue(report);
    templates->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("LIB_H/AND2.h"))));

    w.ResetProject(false);
    EXPECT_FALSE(eco->isEnabled());
    EXPECT_FALSE(alt->isEnabled());
}


// The build closed a numbering gap but its save was declined; "Создать ECO
// файл" then writes the renumbering into the project's own ECO file: the
// status bar no longer says the build is simply done, but to build again.
TEST_F(GenCommandsUiTest, AnEcoFileThatRenumbersTheProjectsParametersTurnsTheVerdictToBuildAgain) {
    QTemporaryDir dir;
    const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
    for (const char* f : {"demo.net", "demo.ini"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
    const QString net = dir.filePath(QStringLiteral("demo.net"));
    QByteArray text = test::readAll(net);
    text.replace("\"UST5\"", "\"UST15\"");  // a gap the numbering closes
    QFile::remove(net);
    test::writeAll(net, text);
    const QString ecoPath = dir.filePath(QStringLiteral("demo.eco"));
    test::writeAll(ecoPath, "CompAttrModify \"UST1\" \"HIGHLIM\" \"1400\"\r\n");
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH), QStringLiteral("demo.eco")}));

    MainWindow& w = start();
    connectBuildCommands(w);
    connectGenCommands(w);
    buildSettings().initPauseMs = 0;
    ASSERT_TRUE(OpenProjectFile(pjk));
    baseID().BaseIDNet.resize(1);
    ui.dialogs.queue(id::Ok);     // the numbering report
    ui.dialogs.queue(QString());  // its save declined
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Проект собран"));

    ui.dialogs.clear();
    ui.dialogs.queue(ecoPath);
    ui.dialogs.queue(id::Yes);  // replace it (its line is carried over)
    w.command(cmd::CreateEco)->trigger();
    const QString panel = w.statusPanel(3)->text();
    EXPECT_TRUE(panel.startsWith(QStringLiteral(u"Проект собран, но соберите проект снова"))) << panel.toStdString()
        << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(panel.contains(QStringLiteral(u"UST15 → "))) << panel.toStdString();
}

}  // namespace
}  // namespace movra::test
