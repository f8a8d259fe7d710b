#pragma once
// A demo project copied into a temporary folder, opened in the program wired
// as main.cpp wires it, and built.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "app/app_wiring.h"
#include "core/base_id_lists.h"
#include "core/build_state.h"
#include "core/commands.h"
#include "link/link_control.h"
#include "link/serial_link.h"
#include "link/tcp_link.h"
#include "link/ui/link_commands_ui.h"
#include "pipeline/build_command.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/text_file.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {

// The main window wired as main.cpp wires it; the link it wired is reset after.
class WiredWindowTest : public MainWindowTest {
protected:
    void TearDown() override {
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        MainWindowTest::TearDown();
    }
};

class WiredDemoTest : public MainWindowTest {
protected:
    void TearDown() override {
        ResetProjectModel();
        resetBuildUiHooks();
        resetBaseID();
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        MainWindowTest::TearDown();
    }
    // The files of examples/demo copied into dir, a project file `pjk` naming
    // the first of them and the simulated firmware, opened in the wired
    // program (beforeStart runs just before the main window is made) and built.
    MainWindow& openAndBuild(const QStringList& files, const QString& pjkName,
                             const std::function<void()>& beforeStart = {}) {
        const QString src = QStringLiteral(MOVRA_SOURCE_DIR "/examples/demo/");
        for (const QString& f : files) EXPECT_TRUE(QFile::copy(src + f, dir.filePath(f))) << f.toStdString();
        const QString pjk = dir.filePath(pjkName);
        EXPECT_TRUE(writeTextLines(pjk, {files.value(0), QStringLiteral(MOVRA_SIMFW_PATH)}));
        installLinkServices();
        if (beforeStart) beforeStart();
        MainWindow& w = start();
        installApplication(w);
        buildSettings().initPauseMs = 0;
        EXPECT_TRUE(OpenProjectFile(pjk));
        baseID().BaseIDNet.resize(1);
        w.command(cmd::BuildAll)->trigger();
        QApplication::processEvents();
        return w;
    }
    QTemporaryDir dir;
};

}  // namespace movra::test
