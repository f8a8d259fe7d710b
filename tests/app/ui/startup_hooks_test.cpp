// After the program's start-up wiring every hook it needs is installed; the
// ones left unset are marked so in their struct's list.
#include <gtest/gtest.h>

#include "app/main_commands_ui.h"
#include "app/app_wiring.h"
#include "app/startup_hooks.h"
#include "compiler/plugin_loader.h"
#include "compiler/ui/event_window.h"
#include "compiler/ui/project_windows.h"
#include "console/console_dop_prm.h"
#include "console/console_workbooks.h"
#include "core/build_state.h"
#include "gen/ui/gen_commands_ui.h"
#include "lang/keyboard_layouts.h"
#include "lang/lang_editor.h"
#include "link/drive_file_threads.h"
#include "link/exchange_journal.h"
#include "link/link_control.h"
#include "link/scale_readers.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/tcp_link.h"
#include "link/ui/drive_file_commands_ui.h"
#include "link/ui/link_commands_ui.h"
#include "online/runner_function_table.h"
#include "online/ui/calendar_commands_ui.h"
#include "online/ui/graph_commands_ui.h"
#include "online/ui/runner_debug_commands_ui.h"
#include "online/ui/setpoint_commands_ui.h"
#include "pipeline/ui/build_commands_ui.h"
#include "platform/hook_list.h"
#include "../../core/ui/main_window_fixture.h"

namespace movra::test {
namespace {

// Fixture over MainWindowTest whose TearDown empties every hook struct and every piece of link,
// plugin and workbook state the start-up wiring fills, so one test's wiring is not seen by the
// next.
class StartupHooksTest : public MainWindowTest {
protected:
    void TearDown() override {
        resetBuildUiHooks();
        resetSerialLink();
        resetTcpLink();
        resetLinkControl();
        resetScaleState();
        resetSetpointReader();
        resetSetpointWriter();
        resetExchangeJournalState();
        resetPluginState();
        // These three workbook hook structs have no reset function; assigning a value-initialised
        // struct leaves each of their hooks empty.
        langWorkbookHooks() = {};
        dopPrmWorkbookHooks() = {};
        consoleWorkbookHooks() = {};
        MainWindowTest::TearDown();
    }
};

// Runs the wiring in the order it needs: the link and keyboard-layout services before start(),
// then installApplication once a started window exists to wire into.
TEST_F(StartupHooksTest, WiringAsAtStartUpLeavesNoRequiredHookUnset) {
    // The wiring src/app/main.cpp runs (the modal dialogs it also registers
    // install no hook).
    installLinkServices();
    installKeyboardLayoutServices();
    MainWindow& w = start();
    installApplication(w);
    // Every required hook is installed; a gap shows here by name.
    EXPECT_EQ(unsetStartupHooks().join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(StartupHooksTest, NothingWiredNamesEveryRequiredHookButNoOptionalOne) {
    // No window is started and nothing is installed, so after this reset every required hook reads
    // as unset and the list names them all.
    resetBuildUiHooks();
    // Names come as "Struct.member"; unset required hooks are listed, while unset optional ones
    // such as RequestPool.localEntry and FunctionRunnerSettings.project never are.
    const QStringList unset = unsetStartupHooks();
    EXPECT_TRUE(unset.contains(QStringLiteral("BuildUiHooks.enableCommand")));
    EXPECT_TRUE(unset.contains(QStringLiteral("ShellServices.ResetProject")));
    EXPECT_TRUE(unset.contains(QStringLiteral("LangWorkbookHooks.exportLanguage")));
    EXPECT_TRUE(unset.contains(QStringLiteral("DopPrmWorkbookHooks.importWorkbook")));
    EXPECT_FALSE(unset.contains(QStringLiteral("RequestPool.localEntry")));
    EXPECT_FALSE(unset.contains(QStringLiteral("FunctionRunnerSettings.project")));
}

TEST(HookList, NamesOnlyUnsetRequiredHooksInListOrder) {
    // `set` holds an empty lambda, so it tests true; `unset` is a default std::function, so it is
    // empty.
    const std::function<void()> set = [] {}, unset;
    // Trace: a is required and unset, so it is listed; b is set, so it is skipped; c is unset but
    // optional, so it is skipped; d is required and unset, so it is listed. The struct name
    // prefixes each entry and list order is kept, giving S.a then S.d.
    const HookList list = {requiredHook("a", unset), requiredHook("b", set), optionalHook("c", unset),
                           requiredHook("d", unset)};
    EXPECT_EQ(unsetRequiredHooks(QStringLiteral("S"), list), (QStringList{QStringLiteral("S.a"), QStringLiteral("S.d")}));
}

}  // namespace
}  // namespace movra::test
