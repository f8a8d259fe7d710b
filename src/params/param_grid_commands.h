#pragma once
// The whole-table commands of the parameter-system window without its
// widgets: the constants file, the texts Round writes back, and the hooks by
// which the window reaches the workbook and document exchange of the office
// layer (which sits above the parameter editors).
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/project_model.h"
#include "platform/hook_list.h"

namespace movra {

// The constants file: a comment line, an empty line, "const", then per record
// (second-word records too) "  DR<group %2.2d><number %2.2d> = <index>;".
QStringList constDrLines(const std::vector<TParam>& tbl);
// "ConstDR.pas" in the program's current folder.
QString constDrPath();
// Writes the lines in CP1251, each ending in CR LF, replacing the file. False
// with the reason in *error when it could not be written.
bool WriteConstDR(const QString& path, const std::vector<TParam>& tbl, QString* error = nullptr);

// The workbook the import proposes: the one the export writes,
// <project>.xlsx, or an older <project>.xls when only that one is there.
QString proposedParamWorkbook(const QString& folder, const QString& stem);

// Why the parameter table is empty and what to do, for the window that shows
// it and for a command with nothing to export; empty while it has records.
// Before a build: the project is not compiled, build it (Ctrl+R).
QString emptyParamTableHint();
// A command's refusal to export an empty table: nothing is written.
QString emptyParamTableRefusal();
// What the window says over a table the project's last build did not leave
// (the build failed before or after making it); "" after a successful build
// or over an empty table.
QString staleParamTableNote();
// Why the grid refuses an edit while that note stands (starts with a space).
QString staleParamTableReadOnly();

// Round leaves second-word, list, Unix-time, reference and journal-reference
// records alone.
bool roundSkipsRecord(const TParam& p);
// The text a limit or default (grid column 4, 5 or 15) shows in the value view
// "по Base": the value with the high word of the next record (0 for the last).
QString RoundCellText(const std::vector<TParam>& tbl, int row, int column);
// Rounds one record: its Min, Max and DefVal, in this order, become the raw
// values of their texts (high words into the second-word record). Records
// Round leaves alone are untouched.
void RoundRecord(std::vector<TParam>& tbl, int row);

// The office exchange of the parameter window. Installed at start-up by the
// office layer; a failure (false) is reported by the window.
struct ParamOfficeHooks {
    // The parameter workbook in the base texts (lang < 0) or one language of
    // ListLang; false with the reason in *why when it was not written.
    std::function<bool(int lang, QString* why)> exportParamWorkbook;
    // Reads a parameter workbook back; reports a malformed workbook itself and
    // answers false for it.
    std::function<bool(const QString& fileName)> importParamWorkbook;
    // The file filter of the workbook import's file dialog.
    std::function<QString()> importFilter;
    // The document-settings window (document mode shows its table-style box):
    // the chosen language index, -1 when cancelled.
    std::function<int(bool documentMode)> chooseLanguage;
    // The parameter document: base texts (lang < 0) or one language of
    // ListLang, in the table style of WordGridOption (the window sets it to
    // framed cells for the base texts; the settings window sets it for a
    // language).
    std::function<bool(int lang)> exportParamDocument;
    // The extra-flag workbook "DopFlagPrm" in the project folder (silent; a
    // failure goes to the log pane).
    std::function<void()> exportDopFlagWorkbook;
    // Reads it back ("DopFlagPrm.xls", else ".xlsx"); *fileName receives the
    // file looked for. A workbook that cannot be read is NotRead, with the
    // reason in the log pane and in *reason (the cells it names, for the box).
    enum class DopFlagImport { Imported, NotFound, NotRead };
    std::function<DopFlagImport(QString* fileName, QString* reason)> importDopFlagWorkbook;
};
ParamOfficeHooks& paramOfficeHooks();
HookList hookList(const ParamOfficeHooks& h);

}  // namespace movra
