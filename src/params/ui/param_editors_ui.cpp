/*
 * Registers the special-parameter and PC-tool list windows as start-up windows by class name, each
 * built under the given parent, then calls the extra-flag window's own registration.
 */
#include "params/ui/param_editors_ui.h"

#include "core/ui/shell_window.h"
#include "params/ui/extra_flags_window.h"
#include "params/ui/pc_tool_lists_window.h"
#include "params/ui/special_params_window.h"

namespace movra {

void registerParamEditorWindows() {
    registerStartupWindow(QStringLiteral("TFormAtrib"), [](QWidget* parent) { return new SpecialParamsWindow(parent); });
    registerStartupWindow(QStringLiteral("TFormDLL"), [](QWidget* parent) { return new PcToolListsWindow(parent); });
    registerExtraFlagsWindow();
}

}  // namespace movra
