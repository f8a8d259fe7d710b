// The orderly stop: refusals, the questions answered through the scripted
// dialogs, what is saved and in which order the services are called.
#include <QLabel>
#include <QMdiSubWindow>

#include "core/close_checks.h"
#include "main_window_fixture.h"
#include "platform/ini_file.h"

namespace movra::test {
namespace {

class OrderlyStopTest : public MainWindowTest {
protected:
    // Every service records its call, so a test sees the order of the stop.
    void recordServices() {
        ShellServices& s = shellServices();
        s.StopReaderThreads = [this] { calls << QStringLiteral("StopReaderThreads"); };
        s.RestoreKeyboardLayouts = [this] { calls << QStringLiteral("RestoreKeyboardLayouts"); };
        s.ReleaseLangNamesExcluded = [this] { calls << QStringLiteral("ReleaseLangNamesExcluded"); };
        s.ResetProject = [this](bool n) { calls << QStringLiteral("ResetProject:%1").arg(n); };
        s.WriteUstImage = [this](const QString& f) {
            calls << QStringLiteral("WriteUstImage:") + f;
            return true;
        };
        s.WriteEcoFile = [this] {
            calls << QStringLiteral("WriteEcoFile");
            return ecoWritten;
        };
        s.SaveBaseIDFile = [this](int t) { calls << QStringLiteral("SaveBaseIDFile:%1").arg(t); };
        s.PluginLoaded = [] { return true; };
        s.PluginCleanup = [this] { calls << QStringLiteral("PluginCleanup"); };
        s.UnloadPlugin = [this] { calls << QStringLiteral("UnloadPlugin"); };
        s.StopLinkThreads = [this] { calls << QStringLiteral("StopLinkThreads"); };
        s.ReleaseBuildLists = [this] { calls << QStringLiteral("ReleaseBuildLists"); };
        s.ClearSPOExtras = [this] { calls << QStringLiteral("ClearSPOExtras"); };
    }
    // A built project of two parameters, the second the high half of a 32-bit one.
    void builtModel() {
        TParam p;
        p.Name = QStringLiteral("P1");
        p.IDGR = 1;
        p.IDPRM = 1;
        p.FLGPRM = 3;
        TParam hi;
        hi.FLGPRM = 0;
        model().TblParam = {p, hi};
        model().TblParamRes = model().TblParam;
    }
    // A fresh start on the built model whose ECO file dialog will be
    // cancelled, nothing recorded yet.
    void startWithCancelledEco() {
        calls.clear();
        ui.dialogs.clear();
        recordServices();
        ecoWritten = false;
        start();
        builtModel();
    }
    bool closeWindow() {
        const bool closed = window->close();
        return closed;
    }
    QStringList calls;
    bool ecoWritten = true;  // false: the ECO file dialog is cancelled
};

// No close while a build runs, nor while a window waits for the drive's
// answer (the close would free that window under its wait); no box either
// (the work goes on), but the log and the status bar say why the program stayed.
TEST_F(OrderlyStopTest, RefusedDuringABuildOrADriveExchangeAndSaysWhy) {
    start();
    const struct {
        std::atomic<int>& busy;
        const char16_t* told;
    } cases[] = {
        {mainState().BuildBusy, u"Идет сборка проекта: программа не закрыта"},
        {mainState().DriveWaitBusy, u"Идет обмен с приводом: программа не закрыта"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.told).toStdString());
        c.busy = 1;
        EXPECT_FALSE(closeWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(ui.dialogs.records().empty());
        EXPECT_TRUE(window->closeMarkers().isEmpty());
        ASSERT_NE(window->statusPanel(3), nullptr);
        EXPECT_TRUE(window->statusPanel(3)->text().startsWith(QString::fromUtf16(c.told)))
            << window->statusPanel(3)->text().toStdString();
        c.busy = 0;
    }
}

// "Нет" to the setpoint question lets the values go, so the setpoint file
// editor's own close, next on the way out, does not ask about them again.
TEST_F(OrderlyStopTest, NoToTheSetpointQuestionLetsTheValuesGo) {
    recordServices();
    start();
    builtModel();
    model().TblParam[1].ValFile = 7;
    ASSERT_TRUE(detectCloseChanges(model()).setpoints);
    ui.dialogs.queue(id::No);
    EXPECT_TRUE(offerToSaveSetpoints(QStringLiteral("t"), true));
    EXPECT_EQ(model().TblParam[1].ValFile, model().TblParamRes[1].ValFile);
    EXPECT_FALSE(detectCloseChanges(model()).setpoints);
    EXPECT_EQ(ui.dialogs.records().size(), 1u);
}

TEST_F(OrderlyStopTest, RefusedWhileDebuggingAndTheProgramStaysUsable) {
    recordServices();
    bool runner = true;
    shellServices().FunctionRunnerRegistered = [&] { return runner; };
    start();
    calls.clear();
    projectFileState().ProjectFiles[0] = QStringLiteral("a.net");
    model().ProjectNastr.YesPoliLang = 1;
    EXPECT_FALSE(closeWindow());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Прежде чем закрыть приложение, остановите отладку!"));
    EXPECT_EQ(ui.dialogs.records()[0].caption, QStringLiteral(u"Предупреждение"));
    EXPECT_EQ(ui.dialogs.records()[0].flags, mb::IconWarning);
    // Nothing that the running program still needs was released.
    EXPECT_EQ(calls, QStringList{QStringLiteral("StopReaderThreads")});
    EXPECT_EQ(projectFileState().ProjectFiles[0], QStringLiteral("a.net"));
    EXPECT_EQ(mainState().AppClosing.load(), 0);

    runner = false;
    calls.clear();
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(calls.contains(QStringLiteral("RestoreKeyboardLayouts")));
    EXPECT_TRUE(calls.contains(QStringLiteral("ReleaseLangNamesExcluded")));
    EXPECT_TRUE(projectFileState().ProjectFiles[0].isEmpty());
    EXPECT_EQ(mainState().AppClosing.load(), 1);
}

TEST_F(OrderlyStopTest, UnchangedProjectClosesWithoutQuestionsInOrder) {
    recordServices();
    start();  // a start without a project begins a new one
    builtModel();
    calls.clear();
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(ui.dialogs.records().empty());
    EXPECT_EQ(window->closeMarkers(),
              (QStringList{"1", "2", "2", "3", "4", "5", "1a", "1b", "6", "7", "9", "10", "11", "12", "13", "14",
                           "15", "16", "17", "18"}));
    EXPECT_EQ(calls, (QStringList{"StopReaderThreads", "RestoreKeyboardLayouts", "ResetProject:0", "PluginCleanup",
                                  "UnloadPlugin", "StopLinkThreads", "ReleaseBuildLists", "ClearSPOExtras"}));
    // [Common] of <exe>.ini names the project.
    IniFile ini(exeIniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Common"), QStringLiteral("Path"), QStringLiteral("?")),
              QStringLiteral("NewProject.pjk"));
    EXPECT_TRUE(window->ListWin().empty());
}

TEST_F(OrderlyStopTest, ChangedProjectListIsSavedThroughSaveAsForANewProject) {
    recordServices();
    start();
    projectFileState().ProjectFileList = QStringList{QStringLiteral("a.net")};
    window->setWindowTitle(window->windowTitle() + QStringLiteral(" (*)"));
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(QString());  // the save-as dialog is cancelled
    // Nothing was saved: the program stays with its project, as on Cancel.
    EXPECT_FALSE(closeWindow());
    const auto r = ui.dialogs.records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, QStringLiteral(u"Проект был изменен. Хотите сохранить изменения?"));
    EXPECT_EQ(r[0].caption, QStringLiteral(u"Предупреждение"));
    EXPECT_EQ(r[0].flags, mb::YesNoCancel);
    EXPECT_EQ(r[1].kind, QStringLiteral("saveFileName"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("(*)")));
    EXPECT_FALSE(calls.contains(QStringLiteral("RestoreKeyboardLayouts")));
    EXPECT_EQ(projectFileState().ProjectFileList, QStringList{QStringLiteral("a.net")});
}

// Every save question of the exit offers Cancel, and a Yes whose file dialog
// is cancelled cancels the exit: the program, the project and the edits stay,
// and the next exit asks again.
TEST_F(OrderlyStopTest, ACancelledSaveKeepsTheProgramAndTheEdits) {
    struct Case {
        const char* what;
        bool setpoints;         // else the parameter system changed
        QList<QVariant> answers;  // to the question, then to the file dialog
    };
    const Case cases[] = {
        {"parameters: Cancel", false, {id::Cancel}},
        {"parameters: Yes, ECO dialog cancelled", false, {id::Yes}},
        {"setpoints: Cancel", true, {id::Cancel}},
        {"setpoints: Yes, .dtu dialog cancelled", true, {id::Yes, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startWithCancelledEco();
        if (c.setpoints) model().TblParam[0].ValFile = 5;
        else model().TblParam[1].HIGHLIM = 1;
        calls.clear();
        for (const QVariant& a : c.answers) ui.dialogs.queue(a);
        EXPECT_FALSE(closeWindow());
        EXPECT_TRUE(window->isVisible());
        ASSERT_FALSE(ui.dialogs.records().empty());
        EXPECT_EQ(ui.dialogs.records()[0].flags, mb::YesNoCancel);
        EXPECT_EQ(mainState().AppClosing.load(), 0);
        EXPECT_FALSE(calls.contains(QStringLiteral("RestoreKeyboardLayouts")));
        EXPECT_FALSE(calls.contains(QStringLiteral("ResetProject:0")));
        EXPECT_FALSE(calls.contains(QStringLiteral("SaveBaseIDFile:0")));
        EXPECT_EQ(c.setpoints ? model().TblParam[0].ValFile : model().TblParam[1].HIGHLIM, c.setpoints ? 5 : 1);
        // The next exit asks again, and No lets it go.
        ui.dialogs.clear();
        ui.dialogs.queue(id::No);
        EXPECT_TRUE(closeWindow());
        EXPECT_EQ(ui.dialogs.records().size(), 1u);
        window.reset();
        model().reset();
    }
}

// "Открыть проект", "Создать проект" and "Сбросить проект" ask the exit's
// questions; a Yes whose ECO dialog is cancelled leaves the project as it is.
TEST_F(OrderlyStopTest, ACancelledSaveKeepsTheProjectOnOpenCreateAndReset) {
    for (const QString& key : {cmd::OpenProject, cmd::NewProject, cmd::ResetProject}) {
        SCOPED_TRACE(key.toStdString());
        startWithCancelledEco();
        model().TblParam[1].HIGHLIM = 1;
        const QString path = projectFileState().ProjectPath;
        calls.clear();
        ui.dialogs.queue(id::Yes);
        window->command(key)->trigger();
        QApplication::processEvents();
        const auto r = ui.dialogs.records();
        ASSERT_EQ(r.size(), 1u);  // no open or save-as dialog follows
        EXPECT_EQ(r[0].text, QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта)."));
        EXPECT_EQ(calls, QStringList{QStringLiteral("WriteEcoFile")});
        EXPECT_EQ(model().TblParam.size(), 2u);
        EXPECT_EQ(model().TblParam[1].HIGHLIM, 1);
        EXPECT_EQ(projectFileState().ProjectPath, path);
        ui.dialogs.queue(id::No);
        window->close();
        window.reset();
        model().reset();
    }
}

TEST_F(OrderlyStopTest, ChangedProjectListSavedInPlace) {
    QTemporaryDir dir;
    const QString pjk = dir.filePath(QStringLiteral("p.pjk"));
    start();
    projectFileState().ProjectPath = pjk;
    projectFileState().ProjectFileList = QStringList{QStringLiteral("x.net"), QStringLiteral("x.dll")};
    window->setWindowTitle(window->windowTitle() + QStringLiteral(" (*)"));
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(readAll(pjk), QByteArray("x.net\r\nx.dll\r\n"));
}

TEST_F(OrderlyStopTest, ChangedSetpointsAreWrittenToTheChosenFile) {
    recordServices();
    start();  // a start without a project begins a new one
    builtModel();
    model().TblParam[1].ValFile = 7;  // the high word of the 32-bit setpoint
    ui.dialogs.queue(id::Yes);
    ui.dialogs.queue(QStringLiteral("/tmp/plant"));
    EXPECT_TRUE(closeWindow());
    const auto r = ui.dialogs.records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].text, QStringLiteral(u"Значения уставок изменены. Хотите сохранить уставки?"));
    EXPECT_TRUE(calls.contains(QStringLiteral("WriteUstImage:/tmp/plant.dtu")));
    EXPECT_FALSE(calls.contains(QStringLiteral("WriteEcoFile")));
}

TEST_F(OrderlyStopTest, ChangedSecondHalfOfA32BitParameterAsksForTheParameterSystem) {
    recordServices();
    start();  // a start without a project begins a new one
    builtModel();
    model().ProjectNastr.YesBaseID = 1;
    model().ProjectNastr.IndexProj = 3;
    model().TblParam[1].HIGHLIM = 1;
    ui.dialogs.queue(id::Yes);
    EXPECT_TRUE(closeWindow());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text,
              QStringLiteral(u"Система параметров была изменена. Хотите сохранить изменения?\n\nОни будут записаны в ECO файл. Сборка берет их из ECO файла, включенного в проект; в схему они попадут, когда схема примет этот ECO файл и netlist будет выгружен заново (тогда исключите ECO файл из проекта)."));
    EXPECT_TRUE(calls.contains(QStringLiteral("WriteEcoFile")));
    EXPECT_TRUE(calls.contains(QStringLiteral("SaveBaseIDFile:3")));
}

TEST_F(OrderlyStopTest, JournalChangesInBothLanguageModes) {
    for (bool multilingual : {false, true}) {
        SCOPED_TRACE(multilingual);
        calls.clear();
        ui.dialogs.clear();
        recordServices();
        start();
        if (multilingual) {
            model().TblJrnPrmN = {TJrnPrmN{}};
            model().TblJrnPrmNRes = model().TblJrnPrmN;
            model().TblJrnPrmN[0].K = 0.5f;
        } else {
            model().TblJrnPrm = {TJrnPrm{}};
            model().TblJrnPrmRes = model().TblJrnPrm;
            model().TblJrnPrm[0].FullName = QStringLiteral(u"Ток");
        }
        ui.dialogs.queue(id::No);
        EXPECT_TRUE(closeWindow());
        ASSERT_EQ(ui.dialogs.records().size(), 1u);
        EXPECT_EQ(ui.dialogs.records()[0].text,
                  QStringLiteral(u"Дополнительные параметры были изменены. Хотите сохранить изменения?"));
        EXPECT_FALSE(calls.contains(QStringLiteral("WriteEcoFile")));
        window.reset();
        model().reset();
    }
}

TEST_F(OrderlyStopTest, AFailingStepEndsTheStopWithItsMarker) {
    recordServices();
    shellServices().ClearSPOExtras = [] { throw std::runtime_error("boom"); };
    start();
    EXPECT_TRUE(closeWindow());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral("Ошибка FormClose14"));
    EXPECT_EQ(window->closeMarkers().last(), QStringLiteral("14"));
}

TEST_F(OrderlyStopTest, PluginCleanupFailureIsReportedAndTheLibraryUnloaded) {
    recordServices();
    shellServices().PluginCleanup = [] { throw std::runtime_error("cleanup"); };
    start();
    EXPECT_TRUE(closeWindow());
    ASSERT_EQ(ui.dialogs.records().size(), 1u);
    EXPECT_EQ(ui.dialogs.records()[0].text, QStringLiteral(u"Ошибка отгрузки библиотеки!"));
    EXPECT_TRUE(calls.contains(QStringLiteral("UnloadPlugin")));
    EXPECT_EQ(window->closeMarkers().last(), QStringLiteral("18"));
}

}  // namespace
}  // namespace movra::test
