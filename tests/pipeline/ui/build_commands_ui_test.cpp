// "Собрать все" run from the main window's menu on the demo project.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "core/close_checks.h"
#include "core/commands.h"
#include "../../core/ui/main_window_fixture.h"
#include "pipeline/build_command.h"
#include "compiler/component_model.h"
#include "compiler/func_order.h"
#include "compiler/plugin_loader.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/ui/project_window.h"
#include "pipeline/ui/build_commands_ui.h"
#include "core/base_id_lists.h"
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
    // The demo's netlist and settings copied into dir with a project file
    // naming the simulated firmware of this build, the main window started
    // with the build commands and the copy opened; null on failure.
    MainWindow* openDemo(const QTemporaryDir& dir, int initPauseMs,
                         const QString& library = QStringLiteral(MOVRA_SIMFW_PATH)) {
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const char* f : {"demo.net", "demo.ini"})
            if (!QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f)))) return nullptr;
        const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
        if (!writeTextLines(pjk, {QStringLiteral("demo.net"), library})) return nullptr;
        MainWindow& w = start();
        connectBuildCommands(w);
        buildSettings().initPauseMs = initPauseMs;
        return OpenProjectFile(pjk) ? &w : nullptr;
    }
};

TEST_F(BuildCommandsUiTest, MenuCommandBuildsTheDemoAndEnablesDebugging) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 0);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    // The parameter stage fills the netlist's Base ID list; stand in for it.
    baseID().BaseIDNet.resize(1);

    QAction* build = w.command(cmd::BuildAll);
    ASSERT_NE(build, nullptr);
    ASSERT_TRUE(build->isEnabled());
    build->trigger();
    QApplication::processEvents();

    EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString() << w.logEdit()->toPlainText().toStdString();
    EXPECT_FALSE(BuildBusy());
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_TRUE(w.debugEnabled());
    // A build that ends well says so, as movra-build does.
    EXPECT_TRUE(w.logEdit()->toPlainText().endsWith(QStringLiteral(u"Проект собран")));
    EXPECT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Проект собран"));
    // The menu's reset empties the model through the build's reset.
    w.ResetProject(false);
    EXPECT_EQ(pluginState().HDllLib, nullptr);
    EXPECT_TRUE(buildState().workMemBlock.empty());
}

// The status bar speaks of the build the program holds: once the ECO member
// changes (the build's table is closed) or the project is reset, it no
// longer says "Проект собран".
TEST_F(BuildCommandsUiTest, TheStatusBarForgetsABuildTheProgramDropped) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 0);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    baseID().BaseIDNet.resize(1);
    for (const char* how : {"member changed", "reset"}) {
        SCOPED_TRACE(how);
        w.command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(ProjectBuilt());
        ASSERT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Проект собран"));
        if (QLatin1String(how) == QLatin1String("reset")) w.ResetProject(false);
        else ASSERT_TRUE(leaveBuildForEcoMemberChange());
        ASSERT_FALSE(ProjectBuilt());
        EXPECT_EQ(w.statusPanel(3)->text(), QString());
    }
}

// A failed build after a good one leaves no "Проект собран": the log and the
// status bar say "Проект не собран" with the reason the build's message gave.
TEST_F(BuildCommandsUiTest, FailedBuildSaysNotBuiltWithTheReason) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 0);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    baseID().BaseIDNet.resize(1);
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(ProjectBuilt());
    ASSERT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Проект собран"));

    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("demo.net"))));
    ui.dialogs.clear();
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ProjectBuilt());
    ASSERT_FALSE(ui.dialogs.texts().isEmpty());
    const QString panel = w.statusPanel(3)->text();
    EXPECT_TRUE(panel.startsWith(QStringLiteral(u"Проект не собран: "))) << panel.toStdString();
    EXPECT_GT(panel.size(), QStringLiteral(u"Проект не собран: ").size());
    EXPECT_TRUE(w.logEdit()->toPlainText().endsWith(panel)) << w.logEdit()->toPlainText().toStdString();

    // A reason that begins with "Проект не собран" itself is said once.
    writeAll(dir.filePath(QStringLiteral("demo.ini")), QByteArray());
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ProjectBuilt());
    EXPECT_EQ(w.statusPanel(3)->text(), QStringLiteral(u"Проект не собран: настройки проекта повреждены."));
}

// A build that stops after the assembly says that stop as its verdict, not
// a message shown earlier that did not stop it: in Base-ID mode without the
// Base ID file the missing file is said (and alone builds), while a console
// reference that finds another parameter is what stopped the build.
TEST_F(BuildCommandsUiTest, AStopAfterTheAssemblyIsTheVerdictNotAnEarlierMessage) {
    QTemporaryDir dir;
    const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
    for (const char* f : {"demo_console.net", "demo_consoleTroublShuting.ini"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
    writeAll(dir.filePath(QStringLiteral("demo_console.ini")),
             readAll(src + QStringLiteral("demo_console.ini")).replace("YesBaseID=0", "YesBaseID=1"));
    // The status word names UST4, its pair 1/5 is UST5.
    writeAll(dir.filePath(QStringLiteral("demo_console_SPO.ini")),
             readAll(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini"))
                 .replace("IDPrm_0=4\r\n", "IDPrm_0=5\r\n"));
    const QString pjk = dir.filePath(QStringLiteral("demo_console.pjk"));
    ASSERT_TRUE(writeTextLines(pjk, {QStringLiteral("demo_console.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));
    MainWindow& w = start();
    connectBuildCommands(w);
    buildSettings().initPauseMs = 0;
    // The Base ID file is read with the project, as the program wires it.
    projectHooks().loadBaseIDFile = LoadBaseIDFile;
    struct Unhook {
        ~Unhook() { projectHooks().loadBaseIDFile = {}; }
    } unhook;
    ASSERT_TRUE(OpenProjectFile(pjk));
    ui.dialogs.clear();
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ProjectBuilt());
    EXPECT_TRUE(ui.dialogs.texts().join(u'|').contains(QStringLiteral(u"отсутствует")))
        << ui.dialogs.texts().join(u'|').toStdString();
    const QString verdict = QStringLiteral(u"Проект не собран: ") + BuildStopReason();
    EXPECT_TRUE(BuildStopReason().startsWith(QStringLiteral(u"в файлах данных пульта есть ссылки")))
        << BuildStopReason().toStdString();
    EXPECT_EQ(w.statusPanel(3)->text(), verdict);
    EXPECT_TRUE(w.logEdit()->toPlainText().endsWith(verdict)) << w.logEdit()->toPlainText().toStdString();
    EXPECT_TRUE(w.logEdit()->toPlainText().contains(QStringLiteral(u"1, 5 — это UST5"))
                || w.logEdit()->toPlainText().contains(QStringLiteral(u"1/5 — это UST5")))
        << w.logEdit()->toPlainText().toStdString();

    // A stop in the schematic's compiler is said in the log, not in a box:
    // its fault is the verdict, not the missing file's box before it.
    writeAll(dir.filePath(QStringLiteral("demo_console_SPO.ini")),
             readAll(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/console/full_SPO.ini")));
    writeAll(dir.filePath(QStringLiteral("demo_console.net")),
             readAll(src + QStringLiteral("demo_console.net"))
                 .replace("  (net \"N_FRM3\"\r\n    (node \"FRM3\" \"1\")\r\n    (node \"TYPE9\" \"1\")\r\n  )\r\n",
                          "  (net \"N_FRM3\"\r\n    (node \"FRM3\" \"1\")\r\n  )\r\n"
                          "  (net \"N_FRM3\"\r\n    (node \"TYPE9\" \"1\")\r\n  )\r\n"));
    ui.dialogs.clear();
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(ProjectBuilt());
    EXPECT_TRUE(ui.dialogs.texts().join(u'|').contains(QStringLiteral(u"отсутствует")))
        << ui.dialogs.texts().join(u'|').toStdString();
    const QString stop = w.statusPanel(3)->text();
    EXPECT_TRUE(stop.startsWith(QStringLiteral(u"Проект не собран: Ошибка в схеме "))) << stop.toStdString();
    EXPECT_TRUE(stop.contains(QStringLiteral("N_FRM3"))) << stop.toStdString();
    EXPECT_TRUE(w.logEdit()->toPlainText().endsWith(stop)) << w.logEdit()->toPlainText().toStdString();
}

// The verdict in the log and the status bar is that of the build just run,
// after every change of the project's kind in the project window: a kind
// the build refuses ("Not") says "Проект не собран" even after a build that
// succeeded, and "Проект собран" is said exactly when this build wrote its
// image.
TEST_F(BuildCommandsUiTest, BuildAfterEveryProjectKindChangeSaysItsOwnVerdict) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 0);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    const QString image = dir.filePath(QStringLiteral("demo.mem"));
    const QString built = QStringLiteral(u"Проект собран");
    const QString notBuilt = QStringLiteral(u"Проект не собран");
    int kindsBuilt = 0;
    for (const int kind : {1, 0, 2, 0, 3, 4, 0, 5, 0, 1}) {
        SCOPED_TRACE(kind);
        {
            ProjectWindow pw(projectFileState().ProjectPath);
            pw.show();
            auto* type = pw.findChild<QComboBox*>(QStringLiteral("ComBoxProj"));
            ASSERT_NE(type, nullptr);
            type->setCurrentIndex(kind);
            pw.refreshState();
            if (model().ProjectNastr.IndexProj != kind) ASSERT_TRUE(pw.applySettings());
            EXPECT_EQ(model().ProjectNastr.IndexProj, kind);
            EXPECT_TRUE(pw.close());
        }
        QFile::remove(image);
        ui.dialogs.clear();
        baseID().BaseIDNet.resize(1);
        w.command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        const QString said = w.statusPanel(3)->text();
        EXPECT_TRUE(w.logEdit()->toPlainText().endsWith(said)) << said.toStdString();
        const bool wrote = QFileInfo::exists(image);
        if (kind == 0) EXPECT_FALSE(wrote);
        if (wrote) {
            ++kindsBuilt;
            EXPECT_EQ(said, built);
            EXPECT_TRUE(ProjectBuilt());
        } else {
            EXPECT_TRUE(said.startsWith(notBuilt)) << said.toStdString();
        }
        if (kind == 0)
            EXPECT_TRUE(said.contains(QStringLiteral(u"не выбран тип проекта"))) << said.toStdString();
    }
    // The demo builds as each kind but "Not".
    EXPECT_EQ(kindsBuilt, 6);
}

// A library outside the project's and the program's folders: the question
// answers "Нет" unless the user picks "Да"; refused, the build says so and the
// log pane shows the refusal; loaded for the first time, the pane shows its path.
TEST_F(BuildCommandsUiTest, LibraryOutsideTheKnownFoldersIsRefusedByDefaultAndSaidSo) {
    QTemporaryDir dir, elsewhere;
    const QString lib = QFileInfo(elsewhere.filePath(QStringLiteral("simfw.so"))).absoluteFilePath();
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOVRA_SIMFW_PATH), lib));
    MainWindow* main = openDemo(dir, 0, lib);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    baseID().BaseIDNet.resize(1);
    ui.dialogs.clear();
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(ProjectBuilt());
    ASSERT_EQ(ui.dialogs.records().size(), 2u) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.dialogs.records()[0].result, id::No);
    EXPECT_EQ(ui.dialogs.records()[1].text, QStringLiteral(u"Проект не собран: библиотека ") + lib +
                                                QStringLiteral(u" не загружена, так как её загрузка отклонена."));
    EXPECT_EQ(ui.dialogs.records()[1].flags & mb::IconMask, mb::IconInformation);
    EXPECT_TRUE(w.logPanel()->isVisible());
    EXPECT_TRUE(w.logEdit()->toPlainText().contains(QStringLiteral(u"Библиотека не загружена (отказ пользователя): ") + lib));

    w.logPanel()->hide();
    ui.dialogs.clear();
    ui.dialogs.queue(id::Yes);
    w.command(cmd::BuildAll)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.logPanel()->isVisible());
    EXPECT_TRUE(w.logEdit()->toPlainText().contains(QStringLiteral(u"Загрузка библиотеки: ") + lib));
    w.ResetProject(false);
}

// During the pause before the plug-in starts, the window keeps handling events
// and shows the pause in its progress panel; the menu's second build and its
// new project are refused until the build has ended.
TEST_F(BuildCommandsUiTest, CommandsDuringThePauseAreRefused) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 50);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    baseID().BaseIDNet.resize(1);
    int builds = 0;
    buildUiHooks().stopReaderThreads = [&] { ++builds; };

    // Posted again and again until the panel shows the pause; the build's
    // earlier progress reports let it run too, and it asks for the same.
    bool inPause = false, panelVisible = false, busyEarlier = true;
    QTimer poster;
    poster.setInterval(1);
    QObject::connect(&poster, &QTimer::timeout, &w, [&] {
        if (w.progressLabel()->text() != QStringLiteral(u"Пауза перед инициализацией прошивки")) {
            busyEarlier = busyEarlier && BuildBusy();
        } else {
            inPause = true;
            panelVisible = w.progressVisible();
            poster.stop();
        }
        w.command(cmd::BuildAll)->trigger();
        w.command(cmd::NewProject)->trigger();
    });
    poster.start();
    w.command(cmd::BuildAll)->trigger();
    poster.stop();

    EXPECT_TRUE(inPause);
    EXPECT_TRUE(panelVisible);
    EXPECT_TRUE(busyEarlier);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_FALSE(BuildBusy());
    // The project was not replaced by a new one, during the build or after it.
    const QString pjk = dir.filePath(QStringLiteral("demo.pjk"));
    EXPECT_EQ(projectFileState().ProjectPath, pjk);
    EXPECT_FALSE(projectFileState().ProjectFileList.isEmpty());
    // Once the build has ended the same command is carried out.
    w.command(cmd::NewProject)->trigger();
    EXPECT_NE(projectFileState().ProjectPath, pjk);
}

// "Пересортировать функции" after a build: the order dialog is shown with the
// order of the build; a changed order is kept and carried into an ECO file,
// a cancelled dialog changes nothing and writes nothing.
TEST_F(BuildCommandsUiTest, ResortFunctionsShowsTheOrderAndWritesTheEcoFile) {
    QTemporaryDir dir;
    MainWindow* main = openDemo(dir, 0);
    ASSERT_NE(main, nullptr);
    MainWindow& w = *main;
    QAction* resort = w.command(cmd::ResortFunctions);
    ASSERT_NE(resort, nullptr);
    EXPECT_FALSE(resort->isEnabled());
    w.command(cmd::BuildAll)->trigger();
    ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(resort->isEnabled());

    const std::vector<int> built = funcOrder().ListFuncNum;
    ASSERT_GE(built.size(), 2u);
    const QString eco = dir.filePath(QStringLiteral("resorted.eco"));

    // Cancelled: the order stays, no file is asked for.
    ui.dialogs.clear();
    ui.dialogs.queue(false);
    resort->trigger();
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].kind, QStringLiteral("modal"));
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral("FuncOrder"));
    EXPECT_EQ(funcOrder().ListFuncNum, built);

    // The first two blocks swapped: the new order is kept and the ECO file written.
    QVariantList order;
    for (int ci : built) order << ci;
    order.swapItemsAt(0, 1);
    QVariantMap answer;
    answer.insert(QStringLiteral("order"), order);
    answer.insert(QStringLiteral("waiting"), QVariantList{});
    ui.dialogs.clear();
    ui.dialogs.queue(answer);
    ui.dialogs.queue(eco);
    resort->trigger();
    EXPECT_EQ(funcOrder().ListFuncNum[0], built[1]);
    EXPECT_EQ(funcOrder().ListFuncNum[1], built[0]);
    ASSERT_TRUE(QFile::exists(eco)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    const QString first = netlist().TblOpisComponentAll[std::size_t(built[1])].compInst;
    EXPECT_TRUE(QString::fromLatin1(readAll(eco)).contains(QStringLiteral("\"%1\" \"NUM\" \"0\"").arg(first)))
        << readAll(eco).toStdString();
    w.ResetProject(false);
    EXPECT_FALSE(resort->isEnabled());
}

}  // namespace
}  // namespace movra::test
