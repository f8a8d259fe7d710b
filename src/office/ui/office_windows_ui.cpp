#include "office/ui/office_windows_ui.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/ui/shell_window.h"
#include "office/office_conventions.h"
#include "office/ui/document_export_ui.h"
#include "office/ui/document_settings_dialog.h"

namespace movra {

void registerOfficeWindows() {
    registerStartupWindow(QStringLiteral("TForm24"), [](QWidget* parent) { return new DocumentSettingsDialog(parent); });
    // A written workbook is handed to the desktop's spreadsheet program.
    officeHooks().openDocument = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    installDocumentExportHooks();
}

}  // namespace movra
