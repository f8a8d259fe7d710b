#include "params/ui/param_grid_commands_ui.h"

#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "params/ui/param_cell_editing.h"
#include "params/ui/param_grid_window.h"

namespace movra {

void connectParamGridCommands(MainWindow& window) {
    (void)window;
    registerChildWindow(QStringLiteral("TForm6"), [](QWidget* parent) { return makeEditableParamGridWindow(parent); });
}

}  // namespace movra
