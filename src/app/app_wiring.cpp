/*
 * Wires the program together in two steps that main runs in order. installApplicationServices runs
 * before any main window exists: it registers the "FuncOrder" modal dialog with the QtDialogs
 * shell and calls the link, keyboard-layout and window registration functions. installApplication
 * runs once the MainWindow is built: it connects each subsystem's commands to that window. It then
 * fills shared hook slots, so code that does not hold the window can still reach these actions.
 */
#include "app/app_wiring.h"

#include <QVariant>

#include "app/main_commands_ui.h"
#include "compiler/ui/event_window.h"
#include "compiler/ui/func_order_window.h"
#include "compiler/ui/project_windows.h"
#include "console/ui/setpoint_tree_commands_ui.h"
#include "console/ui/console_editor_window.h"
#include "core/ui/main_window.h"
#include "core/ui/qt_dialogs.h"
#include "gen/ui/gen_commands_ui.h"
#include "lang/keyboard_layouts.h"
#include "lang/ui/lang_choice_window.h"
#include "lang/ui/lang_editor_window.h"
#include "link/drive_file_threads.h"
#include "link/ui/drive_file_commands_ui.h"
#include "link/ui/link_commands_ui.h"
#include "online/ui/calendar_commands_ui.h"
#include "online/ui/graph_commands_ui.h"
#include "online/ui/runner_debug_commands_ui.h"
#include "online/ui/setpoint_commands_ui.h"
#include "params/base_id.h"
#include "params/extra_flags.h"
#include "params/ui/param_editors_ui.h"
#include "params/ui/base_id_commands_ui.h"
#include "params/ui/regmap_commands_ui.h"
#include "params/ui/regmap_builder_window.h"
#include "office/dop_prm_workbook.h"
#include "office/asu_workbook.h"
#include "office/lang_workbook.h"
#include "office/regmap_workbook.h"
#include "params/regmap_hooks.h"
#include "office/ui/office_windows_ui.h"
#include "params/ui/param_grid_commands_ui.h"
#include "params/ui/jrn_prm_commands_ui.h"
#include "pipeline/ui/build_commands_ui.h"

namespace movra {

void installApplicationServices(QtDialogs& dialogs) {
    // The shell calls the dialog with (parent, data), but runFuncOrderDialog takes them as (data,
    // parent). The lambda swaps the order and returns whatever the dialog returns.
    dialogs.registerModal(QStringLiteral("FuncOrder"),
                          [](QWidget* parent, QVariant& data) { return runFuncOrderDialog(data, parent); });
    installLinkServices();
    registerRegMapWindows();
    registerRegMapBuilderWindows();
    registerParamEditorWindows();
    installKeyboardLayoutServices();
    registerLangWindows();
    registerOfficeWindows();
    registerConsoleTreeStartupWindows();
    registerConsoleEditorWindow();
    registerParamEditorStartupWindows();
}

void installApplication(MainWindow& w) {
    connectBuildCommands(w);
    connectEventWindowCommand(w);
    // The project-window and generator commands each take a function as a second argument, here
    // StartWriteFunctional and SaveFirstPultTree, handed over as named.
    connectProjectWindowCommands(w, StartWriteFunctional);
    connectGenCommands(w, SaveFirstPultTree);
    connectConsoleTreeCommands(w);
    connectOnlineDebugCommands(w);
    connectOnlineGraphCommands(w);
    connectLinkCommands(w);
    connectDriveFileCommands(w);
    connectCalendarCommands(w);
    connectOnlineSetpointCommands(w);
    connectRegMapCommands(w);
    connectParamGridCommands(w);
    connectBaseIDCommands(w);
    connectJrnPrmCommands(w);
    connectMainWindowCommands(w);
    connectLangEditorCommands(w);
    installLangWorkbookHooks();
    installDopPrmWorkbookHooks();
    installConsoleWorkbookHooks();
    // Fills the regmap workbook hook with a lambda. It calls CreateMapRegExcel with a null first
    // argument and forwards the language index and the frame-cells flag unchanged. Callers of the
    // hook therefore never supply that first argument.
    regMapWorkbookHooks().createMapRegExcel = [](int langIndex, bool frameCells) {
        return CreateMapRegExcel(nullptr, langIndex, frameCells);
    };
    // Gives the main commands a way to close the language editor: the hook slot holds
    // closeLangEditorForConsoleData itself, not a wrapper.
    mainCommandHooks().closeLangEditor = closeLangEditorForConsoleData;
    installBaseIDHooks();
    installExtraFlagHooks();
    installParamOfficeHooks();
}

}  // namespace movra
