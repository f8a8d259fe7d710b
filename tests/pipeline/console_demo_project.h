#pragma once
// The console demo (its netlist, settings and troubleshooting file) copied
// into a temporary folder with a project file naming the simulated firmware
// of this build, for tests that run "Собрать все" on it in-process. The
// project load reads the console files as the program wires it, and the
// commands the build enables are recorded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include "console/console_ini.h"
#include "core/project_file.h"
#include "runner_demo_project.h"

namespace movra::test {

class ConsoleDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetBuiltProject();
        resetBuildUiHooks();
        buildSettings().initPauseMs = 0;
        buildUiHooks().enableCommand = [this](const QString& c, bool on) { enabled[c] = on; };
        readConsoleData = projectHooks().readConsoleData;
        installConsoleServices();
    }
    void TearDown() override {
        projectHooks().readConsoleData = readConsoleData;
        resetBuildUiHooks();
        resetBuiltProject();
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The copy; its project file's path.
    QString copyDemo() {
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const char* f : {"demo_console.net", "demo_console.ini", "demo_consoleTroublShuting.ini"})
            EXPECT_TRUE(QFile::copy(src + QLatin1String(f), file(f))) << f;
        const QString pjk = file("demo_console.pjk");
        writeAll(pjk, "demo_console.net\r\n" + simFirmwarePath().toUtf8() + "\r\n");
        return pjk;
    }
    // Copies, opens and builds the demo; true when it ended built.
    bool buildDemo() {
        if (!OpenProjectFile(copyDemo())) return false;
        N29Click();
        return ProjectBuilt();
    }

    QTemporaryDir dir;
    ScopedUi ui;
    std::map<QString, bool> enabled;
    std::function<void()> readConsoleData;
};

}  // namespace movra::test
