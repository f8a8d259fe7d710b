#pragma once
// The workbooks of the console-data editor's tables: the event list with its
// parameters and filter names ("SpisTrend"), the troubleshooting routes
// ("TroublShuting") and the SCADA access lists ("Dostup_ASU"). The office
// layer installs the readers and writers at start-up; the editor's buttons
// run them through the routines below, which show the messages and merge
// what was read, so a page only refreshes its grids afterwards.
#include <QString>

#include <functional>

#include "platform/hook_list.h"

namespace movra {

// What a workbook import came to.
enum class ConsoleWorkbookRead {
    Read,       // the workbook was read (a sheet it lacks changes nothing)
    NotFound,   // neither the file nor its ".xls"/".xlsx" twin exists
    BadFormat,  // the file is no workbook, or a number in it is malformed
};

struct ConsoleWorkbookHooks {
    // Writers: save the workbook in the project folder; a save that fails is
    // reported to the user by the writer.
    std::function<void()> exportTrendList;
    std::function<void()> exportTroubl;
    std::function<void()> exportDostupASU;
    // Readers of the named file (or its twin with the other extension). The
    // event list is read into DMassTrend_type (the filter names directly);
    // the caller merges it.
    std::function<ConsoleWorkbookRead(const QString& file)> importTrendList;
    std::function<ConsoleWorkbookRead(const QString& file)> importTroubl;
    std::function<ConsoleWorkbookRead(const QString& file)> importDostupASU;
};
ConsoleWorkbookHooks& consoleWorkbookHooks();
HookList hookList(const ConsoleWorkbookHooks& h);

// The files the buttons name: the project folder followed by the name.
QString trendListWorkbookFile();  // SpisTrend.xlsx
QString troublWorkbookFile();     // TroublShuting.xls
QString dostupASUWorkbookFile();  // Dostup_ASU.xls

// The buttons' work, without the refresh of their page.
void exportTrendListWorkbook();
void exportTroublWorkbook();
void exportDostupASUWorkbook();
// Reads the event-list workbook and merges it (AddMassTend), also after the
// message for a missing file; a malformed workbook leaves the event list as
// it was and says so. caption: the editor's caption, the messages' title.
void importTrendListWorkbook(const QString& caption);
void importTroublWorkbook(const QString& caption);
void importDostupASUWorkbook(const QString& caption);

// The messages of the import buttons.
QString workbookMissingText(const QString& file);
QString workbookFormatText();
// An import that refused the cells of a workbook notes the first of them
// here before it returns BadFormat: the box then names them ("Книга … не
// принята …" and the cells) rather than asking whether the file is the right
// one. Each import starts with no note.
void noteWorkbookRefusal(const QString& cells);
QString workbookRefusedText(const QString& cells);

}  // namespace movra
