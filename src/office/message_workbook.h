#pragma once
// The console message workbook of a multilingual project: read at every
// build into MasMessPult, never written.
#include <QString>
#include "office/sheet_columns.h"

namespace movra {

// The message workbook of a project: its path without the extension, then
// "MessagePult.xls".
QString messagePultPath(const QString& projectPath);
// Reads the first worksheet (code in A, text in B, from row 3 down to the last
// row whose A holds a number) into MasMessPult. False when more than 255 rows hold
// messages, when a row up to the last numbered one holds no whole number
// 0..255 in A (an empty row, a word, an error value, a formula without its
// result) or an error in B (each such cell named in the log pane and the
// message), or when the file cannot be read (reported): the table then stays
// as it was, so a failed read loses no message.
bool ReadMessagePultExcel(const QString& path);
// The console message texts of a multilingual project: MasMessPult from the
// workbook when YesMessPult is set (the ".xlsx" twin of the name is taken when
// only it exists). False when the workbook is refused or cannot be read (the
// table stays as it was): that ends the build. A missing workbook is reported
// and gives no messages. The book read (".xls" or ".xlsx", as found) goes to
// *read, so that what is said of its messages names it.
bool ImportMessagePultXls(QString* read = nullptr);

// The columns the import reads (the first sheet).
BookTables messageWorkbookTables();

}  // namespace movra
