#pragma once
// The language steps of the assembly, in the order the build calls them.
#include <QStringList>

namespace movra {

// Empties the language tables and the parameter text lists.
void ResetLangData();
// The parameter text lists from TblParam, then their counts and texts as the
// language langName has them (index non-zero: copy every text).
void BuildListText();
void BuildListTextFromStr(int index, const char16_t* langName);
// The console messages' codes given to more than one message, one line each
// naming the file, both workbook rows and both texts: the console finds a
// message by its code, so the second would point at the wrong text or at
// none. Empty when every code is given once.
QStringList MessageCodeFaults(const QString& file);
// The fixed labels in the source language, for the language loader.
void CopyConsoleFixedTexts();
// ListLang from the project's language files; false when that failed.
bool PrepareLangData(bool check, int countLangFile);

}  // namespace movra
