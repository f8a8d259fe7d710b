// Opening another project leaves nothing of the one before: the multilingual
// fixture project is built with the simulated firmware, its setpoints and
// graph channels are read from the firmware, a calendar is opened and the
// drive-side tables are filled; after opening another project (and after
// "Новый проект") every registered unit is as a fresh start leaves it.
#include <gtest/gtest.h>

#include "link/link_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <string>

#include "compiler/plugin_loader.h"
#include "core/main_state.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_session.h"
#include "core/project_settings.h"
#include "eco/eco_file.h"
#include "link/drive_file_list.h"
#include "link/scale_readers.h"
#include "link/setpoint_reader.h"
#include "online/calendar_model.h"
#include "online/quick_graph_data.h"
#include "online/setpoint_edit.h"
#include "online/ust_image.h"
#include "online/watch_model.h"
#include "pipeline/build_command.h"
#include "test_support.h"

#ifdef MOVRA_SIMFW_PATH

namespace movra::test {
namespace {

std::set<std::string> unitsNotAtStart() {
    std::set<std::string> names;
    for (const ProjectStateUnit& u : projectStateUnits())
        if (u.atStart && !u.atStart()) names.insert(u.name);
    return names;
}

std::string joined(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += n + ' ';
    return s;
}

class ProjectSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProjectModel();
        resetProjectSession();
        resetMainState();
        buildSettings().initPauseMs = 0;
    }
    void TearDown() override {
        ResetProjectModel();
        resetProjectSession();
        resetMainState();
    }

    // Builds the multilingual project and fills what a working session fills.
    void fillEverything() {
        const QDir fixture(QStringLiteral(MOVRA_SOURCE_DIR "/tests/fixtures/consoleimage/multilang"));
        for (const char* f : {"ml.net", "ml.ini", "LanguageRUS.lng", "LanguageENU.lng"})
            ASSERT_TRUE(QFile::copy(fixture.filePath(QString::fromLatin1(f)), dir.filePath(QString::fromLatin1(f))));
        const QString pjk = dir.filePath(QStringLiteral("ml.pjk"));
        writeAll(pjk, "ml.net\r\n" + QByteArray(MOVRA_SIMFW_PATH) + "\r\n\r\nLanguageRUS.lng\r\nLanguageENU.lng\r\n");
        ASSERT_TRUE(OpenAnotherProject(pjk));
        ReadNastr(pjk);
        N29Click();
        ASSERT_TRUE(ProjectBuilt());
        TRIFaceGUI* iface = loadedIFace();
        ASSERT_NE(iface, nullptr);

        // Setpoints and graph channels from the simulated firmware.
        const QString ust = dir.filePath(QStringLiteral("read.dtu"));
        // The save takes values the drive gave and reads its bases: here from
        // the simulation, after a read of the setpoints.
        linkState().DebugEnabled = true;
        EXPECT_TRUE(StartReadUstFromControll(0));
        WaitReadUstFromControll();
        const bool saved = SaveReadUstImage(ust);
        linkState().DebugEnabled = false;
        ASSERT_TRUE(saved);
        ASSERT_TRUE(ReadUstImage(ust)) << ui.dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(PrepareQuickGraphData(*iface));

        // A calendar, saved and opened again.
        newCalendar(2025);
        ToggleDayOff(0, 3, 10);
        const QString dta = saveCalendarFile(dir.filePath(QStringLiteral("plant")));
        ASSERT_FALSE(dta.isEmpty());
        ASSERT_TRUE(openCalendarFile(dta));

        // What the drive-side windows leave behind.
        {
            SetpointReaderState& r = setpointReader();
            std::lock_guard lk(r.refreshMutex);
            r.notRefreshed.assign(4, 1);
            r.cycleNotRefreshed = 3;
        }
        driveFileSelection().name = QStringLiteral("ml");
        driveFileSelection().words = 100;
        watchLists().ListWatch().push_back(0);
        watchLists().watchStateExists = true;
        FirmwareOff() = true;
        PultTreeChanged() = true;
        projectSettings().PrmVelmarEdit = {1, 2};
        setProjectChanged(true);
    }

    QTemporaryDir dir;
    ScopedUi ui;
};

// Every layer registers itself, in the order of the keys.
TEST(ProjectSessionRegistry, UnitsOfEveryLayerInKeyOrder) {
    const std::vector<ProjectStateUnit> units = projectStateUnits();
    EXPECT_TRUE(std::is_sorted(units.begin(), units.end(),
                               [](const ProjectStateUnit& a, const ProjectStateUnit& b) { return a.order < b.order; }));
    std::set<std::string> names;
    for (const ProjectStateUnit& u : units) {
        EXPECT_TRUE(u.reset) << u.name;
        EXPECT_TRUE(u.atStart) << u.name;
        names.insert(u.name);
    }
    for (const char* n : {"core.projectModel", "core.consoleTables", "lang.langTables", "compiler.netlist",
                          "compiler.funcOrder", "gen.pultTreeChanged", "consoleimage.langEmptyTextWarning",
                          "link.scaleReaders", "link.setpointReader", "online.calendar", "online.quickGraph",
                          "online.functionRunner"})
        EXPECT_TRUE(names.count(n)) << n;
    // Workers stop before the tables they read are emptied.
    const auto at = [&](const char* n) {
        return std::find_if(units.begin(), units.end(), [&](const ProjectStateUnit& u) { return u.name == std::string(n); });
    };
    EXPECT_LT(at("online.functionRunner"), at("compiler.netlist"));
    EXPECT_LT(at("link.scaleReaders"), at("core.projectModel"));
}

TEST_F(ProjectSessionTest, OpeningAnotherProjectStartsFromNothing) {
    fillEverything();
    if (HasFatalFailure()) return;
    // The fill reached the units it is meant to: otherwise the check below
    // would prove nothing.
    const std::set<std::string> filled = unitsNotAtStart();
    for (const char* n : {"core.projectFile", "core.projectModel", "core.projectSettings", "core.buildState",
                          "lang.langTables", "compiler.netCompiler", "compiler.netlist", "compiler.funcOrder",
                          "compiler.derivedTables", "consoleimage.langEmptyTextWarning", "gen.pultTreeChanged",
                          "link.setpointReader", "link.driveFileSelection", "online.calendar",
                          "online.quickGraph", "online.watchLists", "online.firmwareOff"})
        EXPECT_TRUE(filled.count(n)) << n << " was not filled; filled: " << joined(filled);

    // "Открыть проект" on an empty project: the reset hook, then the file.
    const QString other = dir.filePath(QStringLiteral("other.pjk"));
    writeAll(other, "");
    ResetProjectModel();
    ASSERT_TRUE(OpenAnotherProject(other));
    std::set<std::string> left = unitsNotAtStart();
    EXPECT_EQ(projectFileState().ProjectPath, other);
    EXPECT_FALSE(projectFileState().Changed);
    left.erase("core.projectFile");  // holds the project just opened
    EXPECT_TRUE(left.empty()) << joined(left);
}

TEST_F(ProjectSessionTest, NewProjectStartsFromNothing) {
    fillEverything();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ResetProject(true));
    EXPECT_TRUE(unitsNotAtStart().empty()) << joined(unitsNotAtStart());
    EXPECT_EQ(projectFileState().ProjectPath, newProjectName());
}

// The build re-reads the open project: that keeps the session.
TEST_F(ProjectSessionTest, RereadingTheOpenProjectKeepsTheSession) {
    fillEverything();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenProjectFile(projectFileState().ProjectPath));
    EXPECT_EQ(calendarState().CalendarYear, 2025);
    EXPECT_TRUE(FirmwareOff());
}

}  // namespace
}  // namespace movra::test

#endif
