#include "params/ui/base_id_commands_ui.h"

#include "core/ui/project_window.h"
#include "core/shell_services.h"
#include "core/ui/shell_window.h"
#include "params/base_id.h"
#include "params/ui/base_id_window.h"
#include "platform/dialogs.h"

namespace movra {

void registerBaseIDWindow() {
    registerChildWindow(QStringLiteral("TFormBaseID"), [](QWidget* parent) { return new BaseIDWindow(parent); });
    // An open synchronisation window stores the list at its own close (and
    // keeps itself when that fails): only a list no window holds is asked about.
    shellServices().OfferToSaveBaseID = [] { return BaseIDWindow::openCount() > 0 || OfferToSaveBaseID(); };
    // The list a Base ID window shows is the type's it opened with: the type
    // changes only with the window closed, so that no list is shown or
    // saved under another type's name.
    projectTypeHooks().leave = [](int fromType) {
        if (BaseIDWindow::openCount() > 0) {
            dialogs().messageBox(QStringLiteral(u"Открыто окно «Base ID» со списком типа проекта %1. Закройте его, "
                                                u"затем смените тип проекта.")
                                     .arg(ProjectTypeName(fromType)),
                                 QStringLiteral(u"Предупреждение"), mb::Ok | mb::IconWarning);
            return false;
        }
        return OfferToSaveBaseIDOfType(fromType);
    };
    projectTypeHooks().enter = [](int toType) { LoadBaseIDListOfType(toType); };
}

void connectBaseIDCommands(MainWindow&) { registerBaseIDWindow(); }

}  // namespace movra
