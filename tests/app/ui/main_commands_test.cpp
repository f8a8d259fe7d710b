// Every command of the main window wired as the program wires it: what each
// refuses before a build, what each opens after a build of the demo, and which
// commands are enabled before and after the build.
#include <gtest/gtest.h>

#include "wired_demo_fixture.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <map>
#include <set>

#include "core/commands.h"
#include "core/not_built.h"
#include "pipeline/build_command.h"
#include "compiler/func_order.h"
#include "compiler/derived_tables.h"
#include "compiler/plugin_loader.h"
#include "pipeline/ui/build_commands_ui.h"
#include "compiler/ui/event_window.h"
#include "compiler/ui/project_windows.h"
#include "console/pult_tree_file.h"
#include "app/main_commands_ui.h"
#include "gen/ui/gen_commands_ui.h"
#include "link/drive_file_threads.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "link/ui/drive_file_commands_ui.h"
#include "link/ui/link_commands_ui.h"
#include "../../core/ui/main_window_fixture.h"
#include "online/quick_graph_data.h"
#include "online/ui/calendar_commands_ui.h"
#include "online/ui/graph_commands_ui.h"
#include "online/ui/quick_graph_window.h"
#include "online/runner_function_table.h"
#include "online/ui/runner_debug_commands_ui.h"
#include "core/base_id_lists.h"
#include "online/ui/setpoint_commands_ui.h"
#include "platform/text_file.h"

namespace movra::test {
namespace {

// The commands whose windows other subsystems bring: until they land the
// command is not connected and stays disabled, which the table allows.
const std::set<QString> kWiredElsewhere = {
    cmd::Setpoints, cmd::CreateFileUst,
    cmd::OpenFileUst,
    // The link switches follow the link type and the link state.
    cmd::TcpConnect,      cmd::TcpDisconnect,
    cmd::LinkParams,         cmd::Link,
};

// The wired program's reset (project model, build hooks, Base ID, links) is the demo fixture's.
class MainCommandsTest : public WiredDemoTest {
protected:
    // The main window wired as src/app/main.cpp wires it, on a copy of the demo.
    MainWindow& startDemo() {
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const char* f : {"demo.net", "demo.ini"})
            EXPECT_TRUE(QFile::copy(src + QLatin1String(f), dir.filePath(QLatin1String(f))));
        pjk = dir.filePath(QStringLiteral("demo.pjk"));
        EXPECT_TRUE(writeTextLines(pjk, {QStringLiteral("demo.net"), QStringLiteral(MOVRA_SIMFW_PATH)}));
        installLinkServices();
        MainWindow& w = start();
        connectBuildCommands(w);
        connectEventWindowCommand(w);
        connectProjectWindowCommands(w, StartWriteFunctional);
        connectGenCommands(w);
        connectOnlineDebugCommands(w);
        connectOnlineGraphCommands(w);
        connectLinkCommands(w);
        connectDriveFileCommands(w);
        connectCalendarCommands(w);
        connectMainWindowCommands(w);
        buildSettings().initPauseMs = 0;
        EXPECT_TRUE(OpenProjectFile(pjk));
        // The parameter stage fills the netlist's Base ID list; stand in for it.
        baseID().BaseIDNet.resize(1);
        return w;
    }

    void build(MainWindow& w) {
        w.command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(ProjectBuilt()) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        ui.dialogs.clear();
    }

    // A command the user can reach: the action enabled and every menu it sits
    // in. A hidden action reads as disabled; its own state shows once shown.
    static bool reachable(QAction* a) {
        const bool hidden = !a->isVisible();
        if (hidden) a->setVisible(true);
        const bool enabled = a->isEnabled();
        if (hidden) a->setVisible(false);
        if (!enabled) return false;
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && !m->isEnabled()) return false;
        return true;
    }

    std::map<QString, bool> enableStates(MainWindow& w) const {
        std::map<QString, bool> out;
        for (const MainCommand& c : mainCommands()) out[c.key] = reachable(w.command(c.key));
        return out;
    }

    QStringList childNames(MainWindow& w) const {
        QStringList out;
        for (QMdiSubWindow* f : w.ListWin().items())
            if (f->widget()) out << f->widget()->objectName();
        return out;
    }

    // Runs a command even while it is disabled, as a tool-bar message would.
    void run(MainWindow& w, const QString& handler) {
        QAction* a = w.command(handler);
        ASSERT_NE(a, nullptr) << handler.toStdString();
        const bool was = a->isEnabled();
        a->setEnabled(true);
        a->trigger();
        a->setEnabled(was);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    QString pjk;
};

// The enable state of every command, before and after the build of the demo
// (a type-1 project: no Base ID, no console SPO, two functional variants).
TEST_F(MainCommandsTest, EnableStateOfEveryCommandBeforeAndAfterTheBuild) {
    MainWindow& w = startDemo();
    ASSERT_EQ(model().ProjectNastr.YesBaseID, 0);
    ASSERT_EQ(model().ProjectNastr.VerForZuro07, 0);
    const auto before = enableStates(w);
    build(w);
    const auto after = enableStates(w);
    ASSERT_GT(derivedTables().CountVer, 1);

    // handler: enabled before the build, enabled after it.
    const std::map<QString, std::pair<bool, bool>> table = {
        // Файл
        {cmd::NewProject, {true, true}},
        {cmd::OpenProject, {true, true}},
        {cmd::Save, {true, true}},
        {cmd::SaveButton, {true, true}},
        {cmd::SaveAs, {true, true}},
        {cmd::Exit, {true, true}},
        // Проект
        {cmd::AddToProject, {true, true}},
        {cmd::RemoveFromProject, {true, true}},
        {cmd::ViewProject, {true, true}},
        {cmd::ResetProject, {true, true}},
        {cmd::Assemble, {true, true}},
        {cmd::BuildAll, {true, true}},
        {cmd::ResortFunctions, {false, true}},
        {cmd::Templates, {true, true}},
        {cmd::EnableDebug, {false, true}},
        {cmd::DriveFile, {true, true}},
        {cmd::ViewUstTree, {true, true}},
        {cmd::SyncUstTree, {false, true}},
        {cmd::Menu, {false, false}},  // console projects only
        {cmd::UstTree, {false, true}},
        {cmd::SortMenuGroups, {true, true}},
        {cmd::Functional, {false, true}},
        {cmd::WriteFunctional, {false, true}},  // more than one variant
        {cmd::TextFilesC, {true, true}},
        {cmd::OpenFileUst, {true, true}},
        {cmd::AltHeader, {false, true}},
        // Параметры
        {cmd::ParamSystem, {true, true}},
        {cmd::BaseValues, {true, true}},
        {cmd::CreateFileUst, {false, true}},
        {cmd::Ident, {true, true}},
        {cmd::TextSection, {false, true}},
        {cmd::JrnParams, {true, true}},
        {cmd::ReadByGroups, {true, true}},
        {cmd::Read67, {true, true}},
        {cmd::LangFile, {true, true}},
        // Отладка and its buttons
        {cmd::Functions, {false, true}},
        {cmd::Watch, {false, true}},
        {cmd::WatchState, {false, true}},
        {cmd::Graphs, {false, true}},
        {cmd::Check0x05, {false, true}},
        {cmd::DriveData, {false, true}},
        {cmd::Setpoints, {false, true}},
        {cmd::QuickGraphs, {false, true}},
        {cmd::ReadFileFromDrive, {false, true}},
        {cmd::UserFunc, {false, true}},
        {cmd::WriteFileToDrive, {false, true}},
        {cmd::GraphsFileFunc, {false, true}},
        {cmd::UserFunc1, {false, true}},
        {cmd::UserFunc2, {false, true}},
        // Связь с приводом, Календарь, Помощь
        {cmd::LinkSettings, {true, true}},
        {cmd::CreateCalendar, {true, true}},
        {cmd::OpenCalendar, {true, true}},
        {cmd::Holidays, {true, true}},
        {cmd::Help, {true, true}},
        {cmd::UnitConstants, {true, true}},
        // the tool bar's own buttons
        {cmd::CreateEco, {false, true}},
        {cmd::TestEvent, {false, true}},
        {cmd::BaseId, {false, false}},  // YesBaseID only
        {cmd::Spo, {false, false}},    // console or PC-tool projects only
        {cmd::BridgeOn, {true, true}},    // the bridge test, shown for Pelta projects
        {cmd::BridgeOff, {true, true}},
    };
    for (const auto& [handler, expected] : table) {
        SCOPED_TRACE(handler.toStdString());
        ASSERT_TRUE(before.count(handler)) << "no such command";
        if (kWiredElsewhere.count(handler) && !w.command(handler)->property("connected").toBool()) continue;
        EXPECT_EQ(before.at(handler), expected.first);
        EXPECT_EQ(after.at(handler), expected.second);
    }
    // Every command of the window is in the table, or belongs to the link.
    for (const auto& [handler, state] : after)
        if (!kWiredElsewhere.count(handler)) EXPECT_TRUE(table.count(handler)) << handler.toStdString();
    // A connected command that the table wants enabled after the build is enabled:
    // no built command stays grey.
    for (const auto& [handler, expected] : table)
        if (w.command(handler)->property("connected").toBool() && expected.second) EXPECT_TRUE(after.at(handler)) << handler.toStdString();
    // Nothing outside the commands of other subsystems is left unconnected.
    for (const auto& [handler, state] : after)
        if (!kWiredElsewhere.count(handler))
            EXPECT_TRUE(w.command(handler)->property("connected").toBool()) << handler.toStdString();

    // A reset disables what the build enabled.
    w.ResetProject(false);
    const auto reset = enableStates(w);
    for (const auto& [handler, expected] : table)
        if (!kWiredElsewhere.count(handler)) EXPECT_EQ(reset.at(handler), expected.first) << handler.toStdString();
}

// "Base ID" follows YesBaseID and "SPO" the console or PC-tool choice when the
// debugging commands are enabled ("Включить отладку" after the build).
TEST_F(MainCommandsTest, BaseIdAndSpoFollowTheProjectSettings) {
    MainWindow& w = startDemo();
    build(w);
    TProjectNastr& n = model().ProjectNastr;
    struct Case {
        int baseId, zuro, spo, velmar;
        bool baseIdOn, spoOn;
    };
    for (const Case& c : {Case{1, 0, 0, 1, true, true}, Case{0, 1, 1, 0, false, true}, Case{0, 1, 0, 1, false, false},
                          Case{1, 0, 1, 0, true, false}}) {
        n.YesBaseID = std::uint8_t(c.baseId);
        n.VerForZuro07 = std::uint8_t(c.zuro);
        n.YesSPO_Zuro07 = std::uint8_t(c.spo);
        n.YesVelmar = std::uint8_t(c.velmar);
        w.command(cmd::EnableDebug)->trigger();
        EXPECT_EQ(w.command(cmd::BaseId)->isEnabled(), c.baseIdOn) << c.baseId << c.zuro << c.spo;
        EXPECT_EQ(w.command(cmd::Spo)->isEnabled(), c.spoOn) << c.baseId << c.zuro << c.spo;
    }
}

// Before the first build each command that checks something refuses with its
// own words and opens nothing.
TEST_F(MainCommandsTest, RefusalsBeforeABuild) {
    MainWindow& w = startDemo();
    const struct {
        QString handler;
        QString text;
    } cases[] = {
        {cmd::LangFile, notBuiltText()},
        {cmd::TestEvent, notBuiltText()},
        {cmd::UnitConstants, QStringLiteral(u"Откройте проект!")},
        {cmd::SyncUstTree, QStringLiteral(u"Не создана система параметров!")},
        {cmd::ViewUstTree, QStringLiteral(u"Дерево уставок не включено в проект!")},
        {cmd::Setpoints, QStringLiteral(u"Не создана система параметров!")},
    };
    for (const auto& c : cases) {
        const QString& handler = c.handler;
        if (kWiredElsewhere.count(handler) && !w.command(handler)->property("connected").toBool()) continue;
        SCOPED_TRACE(c.handler.toStdString());
        ui.dialogs.clear();
        run(w, handler);
        EXPECT_EQ(ui.dialogs.texts(), QStringList{c.text});
        EXPECT_TRUE(childNames(w).isEmpty()) << childNames(w).join(QLatin1Char(',')).toStdString();
    }
}

// After the build each command opens its window, or the placeholder of a
// window whose subsystem is not built yet.
TEST_F(MainCommandsTest, AfterTheBuildEachCommandOpensItsWindow) {
    MainWindow& w = startDemo();
    build(w);
    const struct {
        QString handler;
        const char* child;  // the component name of the window it opens
    } cases[] = {
        {cmd::ViewProject, "Form4"},          {cmd::ParamSystem, "Form6"},         {cmd::BaseValues, "Form12"},
        {cmd::Ident, "Form18"},        {cmd::TextSection, "Form7"},         {cmd::JrnParams, "FormJrnPrm"},
        {cmd::Functions, "Form9"},      {cmd::Watch, "Form10"},   {cmd::WatchState, "Form11"},
        {cmd::Graphs, "Form8"},     {cmd::DriveData, "Form16"},        {cmd::Help, "FormAbout"},
        {cmd::TestEvent, "FormEvent"}, {cmd::BaseId, "FormBaseID"}, {cmd::UstTree, "Form3"},
        {cmd::Menu, "Form26"},         {cmd::SyncUstTree, "Form3"},         {cmd::LangFile, "Form22"},
        {cmd::Check0x05, "Form14"},     {cmd::Setpoints, "Form17"},
    };
    for (const auto& c : cases) {
        const QString& handler = c.handler;
        if (kWiredElsewhere.count(handler) && !w.command(handler)->property("connected").toBool()) continue;
        SCOPED_TRACE(c.handler.toStdString());
        ASSERT_TRUE(w.CloseAllChildren());
        ui.dialogs.clear();
        run(w, handler);
        EXPECT_EQ(childNames(w), QStringList{QString::fromLatin1(c.child)})
            << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
    // The tree windows name the project; a second "Дерево уставок" opens a second tree.
    ASSERT_TRUE(w.CloseAllChildren());
    run(w, cmd::UstTree);
    run(w, cmd::UstTree);
    ASSERT_EQ(w.ListWin().size(), 2);
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral("TForm3 - demo"));
    ASSERT_TRUE(w.CloseAllChildren());

    // The windows shown modally: group sorting, units constants, and "SPO" with
    // its console-data editor or PC-tool list.
    int shown = 0;
    const auto closeModal = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ++shown;
                m->close();
            }
        });
    };
    closeModal();
    run(w, cmd::SortMenuGroups);
    closeModal();
    run(w, cmd::UnitConstants);
    model().ProjectNastr.YesVelmar = 1;
    closeModal();
    run(w, cmd::Spo);
    EXPECT_EQ(shown, 3);
}

// "SPO" of a console project with Base ID support re-reads the console INI and
// refuses while a parameter has no ID; with every ID set it closes an open
// language editor and shows the console-data editor.
TEST_F(MainCommandsTest, SpoRefusesUndefinedIds) {
    MainWindow& w = startDemo();
    build(w);
    TProjectNastr& n = model().ProjectNastr;
    n.YesSPO_Zuro07 = 1;
    n.VerForZuro07 = 1;
    n.YesBaseID = 1;
    ASSERT_FALSE(model().TblParam.empty());
    model().TblParam[0].ID = 0;
    run(w, cmd::Spo);
    EXPECT_EQ(ui.dialogs.texts(),
              QStringList{QStringLiteral(u"В системе параметров есть неопределенные ID! Cинхронизируйте систему "
                                         u"параметров с базой ID!!!")});
    EXPECT_FALSE(w.progressVisible());

    for (TParam& p : model().TblParam) p.ID = 7;
    ui.dialogs.clear();
    w.openChildOrPlaceholder(QStringLiteral("TForm22"));
    bool editorShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            editorShown = m->objectName() == QStringLiteral("FormDanZuro07");
            m->close();
        }
    });
    run(w, cmd::Spo);
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(ui.dialogs.texts().isEmpty());
    EXPECT_EQ(w.childWindow(QStringLiteral("Form22")), nullptr);
}

// "Синхронизировать дерево уставок" with the project's tree file: a number used
// twice in a group is reported per duplicate and nothing opens; parameters
// without a group are refused.
TEST_F(MainCommandsTest, SynchronisingTheConsoleTree) {
    MainWindow& w = start();
    connectMainWindowCommands(w);
    projectFileState().ProjectFileList = {QStringLiteral("demo.net"), QString(), QString(), QStringLiteral("pult.tre")};
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("demo.pjk"));
    {
        QFile tre(dir.filePath(QStringLiteral("pult.tre")));
        ASSERT_TRUE(tre.open(QIODevice::WriteOnly));
        tre.write(WritePultTreeStream({}));
    }
    const auto param = [](int gr, int num) {
        TParam p;
        p.IDGR = gr;
        p.IDPRM = num;
        return p;
    };
    struct Case {
        std::vector<TParam> params;
        QStringList texts;
        QStringList windows;
    };
    const Case cases[] = {
        {{param(1, 1), param(1, 2), param(1, 1), param(2, 2), param(2, 2)},
         {QStringLiteral(u"Дублирование номеров в группе для параметра 2"),
          QStringLiteral(u"Дублирование номеров в группе для параметра 4")},
         {}},
        {{param(NoGroup, NoNumber)}, {QStringLiteral(u"Не задана привязка параметров к группам!")}, {}},
        {{param(NoGroup, 3), param(1, 1)}, {}, {QStringLiteral("Form3")}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(w.CloseAllChildren());
        ui.dialogs.clear();
        model().TblParam = c.params;
        N31Click(w);
        EXPECT_EQ(ui.dialogs.texts(), c.texts);
        EXPECT_EQ(childNames(w), c.windows);
    }
    EXPECT_EQ(w.ListWin().items()[0]->windowTitle(), QStringLiteral("TForm3 - pult.tre"));

    const SetpointTree groups = buildConsoleTreeGroups({param(2, 5), param(1, 3), param(NoGroup, 4), param(1, 1)});
    ASSERT_EQ(groups.roots.size(), 3u);
    EXPECT_EQ(groups.roots[0].text, QStringLiteral(u"Группа 01"));
    EXPECT_EQ(groups.roots[2].text, QStringLiteral(u"Группа 99"));
    ASSERT_EQ(groups.roots[0].children.size(), 2u);
    EXPECT_EQ(groups.roots[0].children[0].text, QStringLiteral("0101 "));
    EXPECT_EQ(groups.roots[0].children[0].stateIndex, 3);
}

// The two read options: the menu item's tick is the setting.
TEST_F(MainCommandsTest, ReadOptionsFollowTheirMenuItems) {
    MainWindow& w = start();
    connectMainWindowCommands(w);
    for (const auto& [handler, field] : {std::pair{cmd::ReadByGroups, &ProjectSettingsState::ReadGroup},
                                         std::pair{cmd::Read67, &ProjectSettingsState::Read67Command}}) {
        QAction* a = w.command(handler);
        const bool start = projectSettings().*field;
        EXPECT_EQ(a->isChecked(), start);
        a->trigger();
        EXPECT_EQ(projectSettings().*field, !start) << handler.toStdString();
        a->trigger();
        EXPECT_EQ(projectSettings().*field, start) << handler.toStdString();
    }
}

// "Пересортировать функции" asks the order dialog; a changed order writes the
// ECO file, an unchanged one does not.
TEST_F(MainCommandsTest, ResortingTheFunctionsWritesTheEcoFileOnlyWhenTheOrderChanged) {
    MainWindow& w = startDemo();
    build(w);
    const QString eco = dir.filePath(QStringLiteral("demo.eco"));
    for (bool changed : {false, true}) {
        QFile::remove(eco);
        ui.dialogs.clear();
        QVariantMap answer;
        answer.insert(QStringLiteral("ask"), true);
        answer.insert(QStringLiteral("adr32"), false);
        QVariantList order;
        for (int i : funcOrder().ListFuncNum) order << i;
        answer.insert(QStringLiteral("order"), order);
        answer.insert(QStringLiteral("waiting"), QVariantList{});
        answer.insert(QStringLiteral("changed"), changed);
        ui.dialogs.queue(QVariant(answer));
        ui.dialogs.queue(eco);  // the ECO writer asks where to save
        w.command(cmd::ResortFunctions)->trigger();
        QStringList kinds;
        for (const auto& r : ui.dialogs.records()) kinds << r.kind;
        EXPECT_EQ(kinds, changed ? QStringList({QStringLiteral("modal"), QStringLiteral("saveFileName")})
                                 : QStringList{QStringLiteral("modal")});
        EXPECT_EQ(QFileInfo::exists(eco), changed) << changed;
    }
}

// "Включить отладку" sets the work memory up anew from the last image and
// starts the simulation again.
TEST_F(MainCommandsTest, EnablingDebuggingSetsTheWorkMemoryUpAgain) {
    MainWindow& w = startDemo();
    build(w);
    const std::size_t size = buildState().workMemSize;
    ASSERT_GT(size, 0u);
    buildState().WorkMem()[0] = 0x5A;
    buildState().WorkMemCopy()[0] = 0x5A;
    w.setDebugEnabled(false);
    w.command(cmd::EnableDebug)->setEnabled(true);
    w.command(cmd::EnableDebug)->trigger();
    EXPECT_EQ(buildState().workMemSize, size);
    EXPECT_EQ(buildState().WorkMemCopy()[0], 0);
    EXPECT_EQ(buildState().DumpBuffer.size(), DumpBufferSize);
    EXPECT_EQ(pluginState().DllInitOK, 1);
    EXPECT_TRUE(w.debugEnabled());
    EXPECT_TRUE(w.command(cmd::Functions)->isEnabled());
}

// "Собрать" and "Включить отладку" after a build, then "Формирование файла
// уставок": the setpoint file's preparation runs the function table ten times
// on what the build left, every block found in the firmware image.
TEST_F(MainCommandsTest, SetpointFilePreparationRunsTheTableAfterAssemblyOrDebugging) {
    MainWindow& w = startDemo();
    connectOnlineSetpointCommands(w);
    build(w);
    for (const char* handler : {"N19Click", "N37Click", "N19Click"}) {
        SCOPED_TRACE(handler);
        QAction* hidden = w.command(QString::fromLatin1(handler));
        ASSERT_FALSE(hidden->isVisible());
        hidden->setEnabled(true);  // hidden items are reached through their action
        hidden->trigger();
        QApplication::processEvents();
        ui.dialogs.clear();
        const int before = CycleCount();
        QAction* prepare = w.command(QStringLiteral("btnCreateFileUstClick"));
        ASSERT_TRUE(prepare->isEnabled());
        prepare->trigger();
        WaitThreadCycleFun();
        QApplication::processEvents();
        for (const QString& t : ui.dialogs.texts()) EXPECT_FALSE(t.contains(QStringLiteral(u"Функция -"))) << t.toStdString();
        EXPECT_EQ(CycleCount(), (std::string(handler) == "N37Click" ? 0 : before) + 10);
        w.CloseAllChildren();
    }
}

// The wheel over the main window goes to the first quick-graph window: Ctrl
// zooms its time window, Shift scrolls it.
TEST_F(MainCommandsTest, MouseWheelReachesTheQuickGraphWindow) {
    MainWindow& w = start();
    connectMainWindowCommands(w);
    quickGraphState().kolvPoint = 10000;
    auto* graph = new QuickGraphWindow;
    // Small enough that the client area has nothing to scroll.
    QWidget* vp = w.mdiArea()->viewport();
    w.addChild(graph)->setGeometry(0, 0, vp->width() / 2, vp->height() / 2);
    graph->timeWindow() = TimeWindow{5000, 5000};
    // A wheel turned over the empty client area, as the window system delivers
    // it (only such events travel up to the main window).
    const auto wheel = [&](Qt::KeyboardModifiers keys, int delta) {
        const QPointF at(vp->width() - 5, vp->height() - 5);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(vp, &e);
    };
    wheel(Qt::ControlModifier, -120);
    EXPECT_EQ(graph->timeWindow().TimeWindowWidth, 4000u);
    const std::uint32_t pos = graph->timeWindow().TimeWindowPos;
    wheel(Qt::ShiftModifier, 120);
    EXPECT_NE(graph->timeWindow().TimeWindowPos, pos);
    const TimeWindow still = graph->timeWindow();
    wheel(Qt::NoModifier, 120);
    EXPECT_EQ(graph->timeWindow().TimeWindowPos, still.TimeWindowPos);
    EXPECT_EQ(graph->timeWindow().TimeWindowWidth, still.TimeWindowWidth);
}

}  // namespace
}  // namespace movra::test

namespace movra::test {
namespace {

// A click on the empty client area shows the exchange memo while the exchange
// log is on, and a second click hides it again.
TEST_F(MainCommandsTest, ClickOnTheClientAreaTogglesTheExchangeMemo) {
    MainWindow& w = start();
    QWidget* vp = w.mdiArea()->viewport();
    const auto click = [&] {
        const QPointF at(10, 10);
        QMouseEvent e(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    click();
    EXPECT_FALSE(w.exchangeMemo()->isVisible());
    mainState().ExchangeLogOn = 1;
    click();
    EXPECT_TRUE(w.exchangeMemo()->isVisible());
    click();
    EXPECT_FALSE(w.exchangeMemo()->isVisible());
}

}  // namespace
}  // namespace movra::test
