/*
 * Registers the two idle parameter-editor windows as start-up windows and the journal parameter
 * window as a child window, each under its class name with a factory that builds it under the
 * given parent.
 */
#include "params/ui/jrn_prm_commands_ui.h"

#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "params/ui/jrn_prm_window.h"

namespace movra {

void registerParamEditorStartupWindows() {
    registerStartupWindow(QStringLiteral("TFormSortGrp"), [](QWidget* parent) { return new SortGroupsDialog(parent); });
    registerStartupWindow(QStringLiteral("TForm_EditJrnRec"),
                          [](QWidget* parent) { return new EditJrnRecWindow(parent); });
}

void connectJrnPrmCommands(MainWindow& window) {
    (void)window;
    registerChildWindow(QStringLiteral("TFormJrnPrm"), [](QWidget* parent) { return new JrnPrmWindow(parent); });
}

}  // namespace movra
