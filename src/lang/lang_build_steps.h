#pragma once
// The language steps of the assembly. Until the language unit is there they
// keep no language data: a project then builds as a single-language one.
namespace movra {

// Empties the language tables and the parameter text lists.
void ResetLangData();
// The parameter text lists from TblParam, then those of the base language
// ("Русский").
void BuildListText();
void BuildListTextFromStr(int index, const char16_t* langName);
// The console message texts of a multilingual project.
void ImportMessagePultXls();
// The 119 built-in console texts into the single-byte list of the loader.
void CopyConsoleFixedTexts();
// ListLang from the project's language files; false when that failed.
bool PrepareLangData(bool check, int countLangFile);
// Releases ListLang.
void FreeListLang();

}  // namespace movra
