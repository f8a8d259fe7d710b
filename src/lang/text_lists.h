#pragma once
// The parameter value-text lists, grouped by the list name their parameters
// carry, and the console message import from the message workbook.
#include <vector>

#include "lang/lang_tables.h"

namespace movra {

// The distinct list names of the parameters with the list-of-texts format and
// at least one value text, in order of first appearance (exact comparison).
// Only the names of the entries are set.
void BuildListText(const std::vector<TParam>& params, TListText& table);
// A language's lists: the project's texts are already wide, so the same walk.
inline void BuildListTextUni(const std::vector<TParam>& params, TListTextUni& table) { BuildListText(params, table); }
// BuildListText, then each list takes count, group, number and texts from the
// first parameter carrying it. The texts in the language are copies of the
// source texts when copyAll is set or langName names the source language,
// else empty.
void BuildListTextFromStr(bool copyAll, const QString& langName, TListText& table, const std::vector<TParam>& params);

// The message workbook of a project: its path without the extension, then
// "MessagePult.xls".
QString messagePultPath(const QString& projectPath);
// Reads the first worksheet (code in A, text in B, from row 3 down to the first
// row whose A is no integer) into MasMessPult. False when more than 255 rows
// hold messages (reported; the table stays empty). A file that cannot be
// opened is reported and read as no messages.
bool ReadMessagePultExcel(const QString& path);
// MasMessPult from the workbook when YesMessPult is set. False only for the
// error that ends the build (more than 255 messages).
bool ImportMessagePultXls();

}  // namespace movra
