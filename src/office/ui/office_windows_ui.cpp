/*
 * Wires the office features into the application at start-up. registerOfficeWindows registers the
 * factory of the start-up window "TForm24", sets the hook that hands a written workbook to the
 * desktop, and installs the document export hooks. installParamOfficeHooks fills the parameter
 * hook table with lambdas that forward to the workbook and document exporters and importers. The
 * language choice runs the settings dialog modally and returns its SelectedLang, and each exporter
 * takes a negative language as the export without a language.
 */
#include "office/ui/office_windows_ui.h"

#include <QDesktopServices>
#include <QUrl>

#include "core/ui/shell_window.h"
#include "office/office_conventions.h"
#include "core/ui/main_window.h"
#include "office/dopflag_workbook.h"
#include "office/param_document.h"
#include "office/param_workbook.h"
#include "office/ui/document_export_ui.h"
#include "office/ui/document_settings_dialog.h"
#include "params/param_grid_commands.h"

namespace movra {

void registerOfficeWindows() {
    registerStartupWindow(QStringLiteral("TForm24"), [](QWidget* parent) { return new DocumentSettingsDialog(parent); });
    // A written workbook is handed to the desktop's spreadsheet program.
    officeHooks().openDocument = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    installDocumentExportHooks();
}

void installParamOfficeHooks() {
    ParamOfficeHooks& h = paramOfficeHooks();
    h.exportParamWorkbook = [](int lang, QString* why) {
        // A negative lang, such as the -1 of a cancelled language choice, takes the export without
        // a language argument; 0 and above go to the language variant.
        return lang < 0 ? ExportParamToExcel(nullptr, why) : ExportParamToExcelLang(lang, nullptr, why);
    };
    h.importParamWorkbook = [](const QString& file) { return ImportParamFromExcelReported(file); };
    h.importFilter = [] { return paramImportFilter(); };
    h.chooseLanguage = [](bool documentMode) {
        MainWindow* main = MainWindow::instance();
        DocumentSettingsDialog* d = main ? DocumentSettingsDialog::of(*main) : nullptr;
        // Without a main window or its dialog no choice can be made, and the answer is the same -1
        // a cancelled dialog gives.
        if (!d) return -1;
        d->ShowTableStyle = documentMode;
        // exec runs the dialog modally, so SelectedLang is read only after the user has closed it.
        d->exec();
        return d->SelectedLang;
    };
    // Both exports tell every failure themselves (a missing template, a failed
    // write): the window's own "not exported" box would only repeat it.
    h.exportParamDocument = [](int lang) {
        if (lang < 0) ExportParamToWord();
        else ExportParamToWordLang(lang);
        return true;
    };
    h.exportDopFlagWorkbook = [] { ExportDopFlagPrmExcel(); };
    h.importDopFlagWorkbook = [](QString* file, QString* reason) {
        using R = ParamOfficeHooks::DopFlagImport;
        *file = dopFlagWorkbookPath();
        try {
            // A false return from the importer is reported as NotFound; a DopFlagImportError
            // becomes NotRead, with its reason both logged and passed to the caller; the file path
            // is filled in either way.
            return ImportDopFlagPrmExcel(*file) ? R::Imported : R::NotFound;
        } catch (const DopFlagImportError& e) {
            logWorkbookFailure(QStringLiteral(u"Книга %1 не импортирована: %2").arg(*file, e.reason()));
            *reason = e.reason();
            return R::NotRead;
        }
    };
}

}  // namespace movra
