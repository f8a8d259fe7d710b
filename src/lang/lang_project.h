#pragma once
// Loading, checking and saving all languages of the project.
#include <QString>
#include <QStringList>

namespace movra {

// A member of the project list that is a language file (".lng", any case).
bool isLangMember(const QString& entry);
// The language files of a project list: the ".lng" entries from index 3 on.
int countProjectLangFiles(const QStringList& list);
// Makes the ".lng" entries of the project list the files of ListLang's rows,
// in row order, from index 3 on (the other members follow, in their order),
// so that a reload finds every language where the editor has it. The list
// is saved when it changed and the project has a file; the log names the
// files. False when the changed list could not be saved.
bool TakeLangFilesIntoProject();

// ListLang from the project's language entries (index 3 on); count is the
// number of entries expected. A listed file that is missing (logged) or
// refused (cut, empty, damaged; reported) loses its row and is added to
// *refused, but keeps its entry in the project file. True when the loading ran to its end
// with every present file read; false for a refused file, for count <= 0
// (ListLang freed) or an unexpected failure (ListLang keeps the rows loaded so
// far).
bool PrepareLangData(bool withSnapshot, int count, QStringList* refused = nullptr);
// Checks row against TblParam in table order and stops at the first
// difference of name, group or number in group (or, in the source language,
// full name), each reported; a full-name difference asks whether to go on, and
// Yes resets the parameter texts of every row (ResizeListLang).
void CheckLangRow(int row, bool withSnapshot);
// After loading that failed part way: no row is kept, and every language file
// the project lists counts as not loaded, so that a save from the editor keeps
// each listed and as it is on disk.
void SetAsideProjectLanguages();
// Each loaded language whose header a console image cannot take
// (langHeadFault), one line naming its file and the fields; empty when all can.
QStringList projectLangHeadFaults();
// The project's languages whose name width (LenPrmName) is not the project's
// LengthName, one log line each naming the file and both widths; empty when
// all agree.
QStringList projectLangWidthNotes();
// Every row's parameter records (and its snapshot's) back to the current table.
void ResizeListLang(bool withSnapshot);
// The file of a language row: the project folder, "Language", Abbrev, ".lng".
QString langFilePath(const QString& abbrev);
// Writes and reloads every language; throws on the first failure (rows after
// it are not written).
void SaveAllLangFiles();
// Rewrites Language.ini when it exists (true without writing when it does
// not); false when that failed, with the reason in *error, or in the log
// when error is null.
bool WriteLanguageIni(QString* error = nullptr);
// Language.ini in the project folder.
QString languageIniPath();
// The language editor's save: every file, Language.ini, a reload of every
// language not in LangNamesExcluded and of the project's list. False (and
// "Ошибка сохранения языкового файла!" shown) when something failed.
bool SaveLanguages();
// The languages the editor holds differ from those the project file lists
// (one removed, added or moved by "Выбор языка"): an edit the ways out ask
// about like a changed text. The change said ("Изменен состав языков
// проекта; убраны: LanguageBEL.lng"); empty when there is none.
QString LangSetChangeText();

}  // namespace movra
