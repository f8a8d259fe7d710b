/*
 * Runs the editor's workbook buttons through one shared record of hooks that the office layer
 * fills at start-up. Exports only call their writer. Each import first clears the shared refusal
 * note, then calls its reader with a file in the project folder, and tellImport turns the result
 * into an error box. Only the event-list import goes on to merge what was read into the console
 * tables and then empties the read buffer. The troubleshooting and access-list imports do nothing
 * after the message.
 */
#include "console/console_workbooks.h"

#include "console/console_events.h"
#include "platform/hook_list.h"
#include "core/console_tables.h"
#include "core/project_file.h"
#include "platform/dialogs.h"

namespace movra {

// A function-local static, so there is one record for the whole run, filled at start-up and read
// by every button routine below.
ConsoleWorkbookHooks& consoleWorkbookHooks() {
    static ConsoleWorkbookHooks h;
    return h;
}

HookList hookList(const ConsoleWorkbookHooks& h) {
    // Installed by the office layer at start-up.
    return {requiredHook("exportTrendList", h.exportTrendList), requiredHook("exportTroubl", h.exportTroubl),
            requiredHook("exportDostupASU", h.exportDostupASU), requiredHook("importTrendList", h.importTrendList),
            requiredHook("importTroubl", h.importTroubl), requiredHook("importDostupASU", h.importDostupASU)};
}

namespace {

// Adds no separator of its own: the name follows directly after whatever filePath gives for the
// project path.
QString inProjectFolder(const char16_t* name) {
    return filePath(projectFileState().ProjectPath) + QString::fromUtf16(name);
}

// Shared between noteWorkbookRefusal, which a reader calls, and tellImport, which reads it after
// the reader returns. runImport empties it first, so a note left by an earlier import never
// reaches a later box.
QString& refusalNote() {
    static QString note;
    return note;
}

void showImportError(const QString& text, const QString& caption) {
    dialogs().messageBox(text, caption, mb::Ok | mb::IconError);
}

// A read that did not take the workbook says why, the same for every import.
void tellImport(ConsoleWorkbookRead r, const QString& file, const QString& caption) {
    switch (r) {
    case ConsoleWorkbookRead::NotFound: showImportError(workbookMissingText(file), caption); break;
    case ConsoleWorkbookRead::BadFormat:
        // An empty note means the reader named no particular cells, so the generic wrong-format
        // text is shown instead of the refused cells.
        showImportError(refusalNote().isEmpty() ? workbookFormatText() : workbookRefusedText(refusalNote()),
                        caption);
        break;
    case ConsoleWorkbookRead::Read: break;
    }
}

// Without the office layer (tests of the editor alone) a workbook counts as missing.
ConsoleWorkbookRead runImport(const std::function<ConsoleWorkbookRead(const QString&)>& hook, const QString& file) {
    refusalNote().clear();
    // An uninstalled hook gives NotFound, so tellImport then shows the missing-file text for the
    // file.
    return hook ? hook(file) : ConsoleWorkbookRead::NotFound;
}

}  // namespace

QString trendListWorkbookFile() { return inProjectFolder(u"SpisTrend.xlsx"); }
QString troublWorkbookFile() { return inProjectFolder(u"TroublShuting.xls"); }
QString dostupASUWorkbookFile() { return inProjectFolder(u"Dostup_ASU.xls"); }

QString workbookMissingText(const QString& file) {
    return QStringLiteral(u"Программа Excel не установлена или файл ") + file + QStringLiteral(u" не существует!!");
}

void noteWorkbookRefusal(const QString& cells) { refusalNote() = cells; }

QString workbookRefusedText(const QString& cells) {
    // Each line names the file, the sheet and the cell.
    return QStringLiteral(u"Книга не принята, данные не изменены:\n") + cells;
}

QString workbookFormatText() {
    return QStringLiteral(u"Неверный формат данных, удостоверьтесь в правильности выбора файла!");
}

void exportTrendListWorkbook() { runHook(consoleWorkbookHooks().exportTrendList); }
void exportTroublWorkbook() { runHook(consoleWorkbookHooks().exportTroubl); }
void exportDostupASUWorkbook() { runHook(consoleWorkbookHooks().exportDostupASU); }

void importTrendListWorkbook(const QString& caption) {
    const QString file = trendListWorkbookFile();
    auto& t = consoleTables();
    const ConsoleWorkbookRead r = runImport(consoleWorkbookHooks().importTrendList, file);
    tellImport(r, file, caption);
    if (r == ConsoleWorkbookRead::BadFormat) {
        // The half-read list must not reach the next rebuild's merge either.
        t.DMassTrend_type.clear();
        return;
    }
    // Reached for Read and also for NotFound, so the merge runs after the missing-file message
    // too. The buffer is emptied afterwards so that the next merge starts from nothing.
    AddMassTend();
    t.DMassTrend_type.clear();
}

void importTroublWorkbook(const QString& caption) {
    const QString file = troublWorkbookFile();
    tellImport(runImport(consoleWorkbookHooks().importTroubl, file), file, caption);
}

void importDostupASUWorkbook(const QString& caption) {
    const QString file = dostupASUWorkbookFile();
    tellImport(runImport(consoleWorkbookHooks().importDostupASU, file), file, caption);
}

}  // namespace movra
