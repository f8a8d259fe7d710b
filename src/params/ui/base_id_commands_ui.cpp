#include "params/ui/base_id_commands_ui.h"

#include "core/ui/shell_window.h"
#include "params/ui/base_id_window.h"

namespace movra {

void connectBaseIDCommands(MainWindow&) {
    registerChildWindow(QStringLiteral("TFormBaseID"), [](QWidget* parent) { return new BaseIDWindow(parent); });
}

}  // namespace movra
