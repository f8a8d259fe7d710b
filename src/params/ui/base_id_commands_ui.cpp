#include "params/ui/base_id_commands_ui.h"

#include "core/ui/shell_window.h"
#include "params/ui/base_id_window.h"

namespace movra {

void registerBaseIDWindow() {
    registerChildWindow(QStringLiteral("TFormBaseID"), [](QWidget* parent) { return new BaseIDWindow(parent); });
}

void connectBaseIDCommands(MainWindow&) { registerBaseIDWindow(); }

}  // namespace movra
