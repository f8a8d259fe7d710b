/*
 * Collects, for each hook-holding structure wired at start-up, the names of its required hooks
 * that are still unset, and warns about them. unsetStartupHooks asks each structure's hookList for
 * its required entries and has unsetRequiredHooks label the empty ones with the structure's name.
 * checkStartupHooks runs that collection and reports the result through qWarning. The check only
 * makes sense once every subsystem has installed its hooks, so it belongs after start-up wiring.
 */
#include "app/startup_hooks.h"

#include <QtGlobal>

#include "app/main_commands_ui.h"
#include "compiler/net_compiler.h"
#include "compiler/plugin_loader.h"
#include "console/console_dop_prm.h"
#include "console/console_ini.h"
#include "console/console_workbooks.h"
#include "console/console_scada_access.h"
#include "console/pult_tree.h"
#include "core/build_state.h"
#include "core/project_file.h"
#include "core/shell_services.h"
#include "lang/lang_editor.h"
#include "link/exchange_journal.h"
#include "link/link_control.h"
#include "link/request_pool.h"
#include "link/scale_readers.h"
#include "link/serial_link.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "link/tcp_link.h"
#include "online/runner_function_table.h"
#include "params/param_grid_commands.h"
#include "params/regmap_hooks.h"
#include "platform/hook_list.h"

namespace movra {

// Structures are visited in a fixed order, and the warning lists names in that order; a structure
// whose hooks are all set adds nothing. A new hook structure needs its own line here, or its unset
// hooks are never reported.
QStringList unsetStartupHooks() {
    QStringList names;
    names << unsetRequiredHooks(QStringLiteral("ShellServices"), hookList(shellServices()));
    names << unsetRequiredHooks(QStringLiteral("ProjectHooks"), hookList(projectHooks()));
    names << unsetRequiredHooks(QStringLiteral("BuildUiHooks"), hookList(buildUiHooks()));
    names << unsetRequiredHooks(QStringLiteral("NetCompilerHooks"), hookList(netCompilerHooks()));
    names << unsetRequiredHooks(QStringLiteral("PluginState"), hookList(pluginState()));
    names << unsetRequiredHooks(QStringLiteral("PluginLoadGuard"), hookList(pluginLoadGuard()));
    names << unsetRequiredHooks(QStringLiteral("ConsoleIniHooks"), hookList(consoleIniHooks()));
    names << unsetRequiredHooks(QStringLiteral("ConsoleAccessHooks"), hookList(consoleAccessHooks()));
    names << unsetRequiredHooks(QStringLiteral("PultTreeHooks"), hookList(pultTreeHooks()));
    names << unsetRequiredHooks(QStringLiteral("LinkControlHooks"), hookList(linkControl().hooks));
    names << unsetRequiredHooks(QStringLiteral("SerialLinkState"), hookList(serialLink()));
    names << unsetRequiredHooks(QStringLiteral("TcpLinkState"), hookList(tcpLink()));
    names << unsetRequiredHooks(QStringLiteral("RequestPool"), hookList(requestPool()));
    names << unsetRequiredHooks(QStringLiteral("ExchangeJournalState"), hookList(exchangeJournal()));
    names << unsetRequiredHooks(QStringLiteral("ScaleState"), hookList(scaleState()));
    names << unsetRequiredHooks(QStringLiteral("SetpointReaderState"), hookList(setpointReader()));
    names << unsetRequiredHooks(QStringLiteral("SetpointWriterState"), hookList(setpointWriter()));
    names << unsetRequiredHooks(QStringLiteral("FunctionRunnerSettings"), hookList(functionRunnerSettings()));
    names << unsetRequiredHooks(QStringLiteral("MainCommandHooks"), hookList(mainCommandHooks()));
    names << unsetRequiredHooks(QStringLiteral("LangWorkbookHooks"), hookList(langWorkbookHooks()));
    names << unsetRequiredHooks(QStringLiteral("RegMapWorkbookHooks"), hookList(regMapWorkbookHooks()));
    names << unsetRequiredHooks(QStringLiteral("ConsoleWorkbookHooks"), hookList(consoleWorkbookHooks()));
    names << unsetRequiredHooks(QStringLiteral("ParamOfficeHooks"), hookList(paramOfficeHooks()));
    names << unsetRequiredHooks(QStringLiteral("DopPrmWorkbookHooks"), hookList(dopPrmWorkbookHooks()));
    return names;
}

void checkStartupHooks() {
#ifdef NDEBUG
    // In release builds the check runs only when MOVRA_CHECK_HOOKS holds a non-empty value;
    // qEnvironmentVariableIsEmpty treats a variable set to an empty string the same as one that is
    // unset.
    if (qEnvironmentVariableIsEmpty("MOVRA_CHECK_HOOKS")) return;
#endif
    const QStringList unset = unsetStartupHooks();
    // When every hook is set, nothing is printed; otherwise all names go into one comma-separated
    // warning line, so a single run shows every gap at once.
    if (!unset.isEmpty()) qWarning("Hooks left unset after start-up: %s", qPrintable(unset.join(QStringLiteral(", "))));
}

}  // namespace movra
