#include "params/ui/regmap_commands_ui.h"

#include "console/console_ini.h"
#include "params/regmap_model.h"
#include "params/ui/pickers_window.h"

namespace movra {

namespace {
// The main window creates its start-up windows in its constructor.
[[maybe_unused]] const bool registeredAtStart = (registerRegMapWindows(), true);
}  // namespace

void registerRegMapWindows() {
    registerStartupWindow(QStringLiteral("TFormVixKartReg"),
                          [](QWidget* parent) { return new ParamPickerWindow(PickerKind::Tek, parent); });
    registerStartupWindow(QStringLiteral("TFormVxKartReg"),
                          [](QWidget* parent) { return new ParamPickerWindow(PickerKind::Ust, parent); });
}

void connectRegMapCommands(MainWindow&) {
    consoleIniHooks().readIniKonfigMapeReg = [] { ReadIniKonfigMapeReg(); };
}

}  // namespace movra
