#include "params/ui/base_id_commands_ui.h"

#include "core/shell_services.h"
#include "core/ui/shell_window.h"
#include "params/base_id.h"
#include "params/ui/base_id_window.h"

namespace movra {

void registerBaseIDWindow() {
    registerChildWindow(QStringLiteral("TFormBaseID"), [](QWidget* parent) { return new BaseIDWindow(parent); });
    // An open synchronisation window stores the list at its own close (and
    // keeps itself when that fails): only a list no window holds is asked about.
    shellServices().OfferToSaveBaseID = [] { return BaseIDWindow::openCount() > 0 || OfferToSaveBaseID(); };
}

void connectBaseIDCommands(MainWindow&) { registerBaseIDWindow(); }

}  // namespace movra
