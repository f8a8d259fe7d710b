// The link, reader and dump threads reach the main window through the
// program's own sink (not a recording one): the serial link's notes, the
// blocking refresh of the dump reader and the exchange-mode messages of the
// pool all pass through the one hand-off to the main thread. Runs under the
// thread checker too.
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "core/main_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "core/ui/gui_sink.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/dump_reader.h"
#include "link/link_control.h"
#include "link/link_settings.h"
#include "link/ui/link_commands_ui.h"
#include "../dump_drivesim_fixture.h"

#ifdef MOVRA_DRIVESIM_PATH

namespace movra::test {
namespace {

class RealSinkTest : public DrivesimSerialTest {
protected:
    void SetUp() override {
        DrivesimSerialTest::SetUp();
        resetMainState();
        resetShellServices();
        resetLinkControl();
        clearWindowRegistry();
        resetDumpReader();
        dumpReader().cyclePauseMs = 0;
        SetDefaultLinkSettings();
        projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));
    }
    void TearDown() override {
        resetDumpReader();
        resetSerialLink();
        if (window) {
            window->close();
            window.reset();
        }
        setMainSink(nullptr);
        sink.reset();
        resetLinkControl();
        resetShellServices();
        clearWindowRegistry();
        resetProjectFileState();
        DrivesimSerialTest::TearDown();
    }
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<GuiSink> sink;
};

TEST_F(RealSinkTest, LinkAndDumpThreadsReachTheMainWindowThroughTheOnePath) {
    installLinkServices();
    window = std::make_unique<MainWindow>();
    connectLinkCommands(*window);
    sink = std::make_unique<GuiSink>(window.get());
    setMainSink(sink.get());
    projectFileState().ProjectPath = dir.filePath(QStringLiteral("Drive.pjk"));  // the window started a new project
    ASSERT_TRUE(startSim());
    ASSERT_TRUE(linkUpOn(link));
    // The dump reader's end of a cycle runs on the main thread and waits for it.
    std::vector<std::uint8_t> buffer(16400, 0xEE);
    ASSERT_TRUE(StartReadDump(kDumpKindLog, buffer.data(), buffer.size(), 0, 3));
    WaitReadDump();
    EXPECT_TRUE(dumpReader().logReport.fresh);
    EXPECT_EQ(readDumpHeader(buffer.data(), buffer.size()).count, 50);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("Drive_Dump.bin"))).size(), 110);
}

}  // namespace
}  // namespace movra::test

#endif
