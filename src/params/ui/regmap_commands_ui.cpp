/*
 * Registers the two parameter pickers as start-up windows when the library loads, and
 * connectRegMapCommands installs the register-map ini reader and the console's access-list picker.
 * openAccessPicker reuses the start-up picker window named for the list when one exists, otherwise
 * it makes a temporary one under the active window. It then sets the picker to SCADA mode with
 * base texts and no tab callbacks, and runs it modally.
 */
#include "params/ui/regmap_commands_ui.h"

#include <QApplication>

#include <memory>

#include "console/console_ini.h"
#include "console/console_scada_access.h"
#include "params/regmap_model.h"
#include "params/ui/pickers_window.h"
#include "params/ui/regmap_builder_window.h"

namespace movra {

namespace {
// The main window creates its start-up windows in its constructor.
[[maybe_unused]] const bool registeredAtStart = (registerRegMapWindows(), true);
}  // namespace

void openAccessPicker(AccessList list, std::function<void()> refresh) {
    const PickerKind kind = list == AccessList::Tek ? PickerKind::Tek : PickerKind::Ust;
    const QString name = kind == PickerKind::Tek ? QStringLiteral("FormVixKartReg") : QStringLiteral("FormVxKartReg");
    ParamPickerWindow* picker = qobject_cast<ParamPickerWindow*>(startupWindowNamed(name));
    std::unique_ptr<ParamPickerWindow> own;
    // The temporary picker is owned by own and is destroyed when the function returns.
    if (!picker) picker = (own = std::make_unique<ParamPickerWindow>(kind, QApplication::activeWindow())).get();
    picker->LangIndex = -1;
    picker->ModeASU = 1;
    picker->selectTabKart = {};
    picker->showTabKart = {};
    picker->refreshAccessList = std::move(refresh);
    picker->exec();
    // The refresh callback is dropped after the modal run, so a reused start-up picker keeps no
    // hold on the caller's list.
    picker->refreshAccessList = {};
}

void registerRegMapWindows() {
    registerStartupWindow(QStringLiteral("TFormVixKartReg"),
                          [](QWidget* parent) { return new ParamPickerWindow(PickerKind::Tek, parent); });
    registerStartupWindow(QStringLiteral("TFormVxKartReg"),
                          [](QWidget* parent) { return new ParamPickerWindow(PickerKind::Ust, parent); });
}

void connectRegMapCommands(MainWindow&) {
    installRegMapIniHook();
    consoleAccessHooks().openPicker = openAccessPicker;
}

}  // namespace movra
