#pragma once
// The language workbook: the texts of one project language, each next to the
// source (Russian) text it translates, carried out to a workbook for a
// translator and the translations brought back into the language tables.
#include <QString>
#include <QStringList>

#include "office/sheet_columns.h"

namespace movra {

class LangImportProgress;

// The sheets of a language workbook, in the order the export makes them (the
// saved file shows them the other way round, since each new sheet goes in
// front of the active one).
const QStringList& langWorkbookSheetNames();

// Writes the workbook of language `language` (a row of ListLang) under `file`
// with its extension made ".xlsx", or, when a file of that name exists (it may
// hold translations typed since), under the first free "<name> (N).xlsx"
// beside it; the log pane says where it went, and `written` gets the path.
// False only for an empty file name or a language that does not exist. A workbook that cannot be saved, or a language
// abbreviation that would lead out of the project folder, is reported in the
// log pane naming the file; the result is then still true, so the caller adds
// no message of its own.
bool ExportLangToExcel(int language, const QString& file, QString* written = nullptr);

// The columns of every sheet of a language workbook, as the import reads them.
BookTables langWorkbookTables();

// Reads the translations of a language workbook into every language whose
// name heads the language column of a sheet; only language texts change.
// True after the import and when the file does not exist (nothing done; the
// missing file is reported in the log pane and a message); false
// when the file is no workbook (the reason goes to the log pane). A damaged
// cell (no value, hidden by a merge, a damaged number, a blank where a
// translation stood) refuses the book whole with a message: every language
// as it was. A text longer than its field, a row whose source text the
// project does not have and an item the book has no row for are counted in
// the log, the rest of the book taken.
bool ImportLangFromExcel(const QString& file, LangImportProgress& progress);

// The text cut to at most `maxLength` characters.
QString TruncLangText(int maxLength, const QString& text);

// Installs the language editor's workbook hooks.
void installLangWorkbookHooks();

}  // namespace movra
