#pragma once
// The register-map workbook: the project's register-map tables as a document
// of the drive's registers, its titles, heads and notes in one project
// language (or the base texts), saved beside the project.
#include <QString>

class QObject;

namespace movra {

class ReadProgressView;

// <project path without extension>_<abbreviation>_MapReg.xlsx, the
// abbreviation that of language langIndex (empty for -1, so the name has two
// underscores before MapReg). Empty when there is no project, langIndex names
// no language, or the abbreviation would lead out of the project's folder (it
// holds a path separator or "..").
QString MapRegWorkbookPath(int langIndex);

// Writes the workbook of regMap().MassStrTab: the sheet "Карта регистров"
// with one block per table that has entries, then "Списки параметров" with
// the value lists of six or more texts that the map names, then the default
// sheet. langIndex: a row of ListLang, or -1 for the base texts (a project
// without languages). frameCells: borders and fonts on the heads and data
// cells. The outcome is reported to the user: "Файл карты регистров <file>
// сохранен! " or "Возможно открыт файл! " (an existing file is then left as it
// was). activeChild is the caller's window and is not used. Returns whether
// the file was written.
bool CreateMapRegExcel(QObject* activeChild, int langIndex, bool frameCells, ReadProgressView* progress = nullptr);

}  // namespace movra
