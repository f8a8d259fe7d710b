#include "office/ui/office_windows_ui.h"

#include "core/ui/shell_window.h"
#include "office/ui/document_settings_dialog.h"

namespace movra {

void registerOfficeWindows() {
    registerStartupWindow(QStringLiteral("TForm24"), [](QWidget* parent) { return new DocumentSettingsDialog(parent); });
}

}  // namespace movra
