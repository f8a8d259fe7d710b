#pragma once
// Loading, checking and saving all languages of the project.
#include <QString>

namespace movra {

// ListLang from the project's language entries (index 3 on); count is the
// number of entries expected. Missing files are skipped; a refused file is
// reported and loses its row, but keeps its entry in the project file. True
// when the loading ran to its end; false for count <= 0 (ListLang freed) or an
// unexpected failure (ListLang keeps the rows loaded so far).
bool PrepareLangData(bool withSnapshot, int count);
// Checks row against TblParam in table order and stops at the first
// difference of name, group or number in group (or, in the source language,
// full name), each reported; a full-name difference asks whether to go on, and
// Yes resets the parameter texts of every row (ResizeListLang).
void CheckLangRow(int row, bool withSnapshot);
// Every row's parameter records (and its snapshot's) back to the current table.
void ResizeListLang(bool withSnapshot);
// The file of a language row: the project folder, "Language", Abbrev, ".lng".
QString langFilePath(const QString& abbrev);
// Writes and reloads every language; throws on the first failure (rows after
// it are not written).
void SaveAllLangFiles();
// Rewrites Language.ini when it exists; false when that failed.
bool WriteLanguageIni();
// The language editor's save: every file, Language.ini, a reload of every
// language not in LangNamesExcluded and of the project's list. False (and
// "Ошибка сохранения языкового файла!" shown) when something failed.
bool SaveLanguages();

}  // namespace movra
