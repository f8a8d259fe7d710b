#pragma once
// The headless side of the language editor window: its module state, the
// test that a language differs from its saved copy (the close question), the
// keyboard layout of a selected language column, the column-width and page
// visibility rules, and the hooks through which the window reaches the
// language workbooks, which live in a layer above this one.
#include <QString>

#include <functional>
#include <optional>

#include "platform/hook_list.h"

namespace movra {

// The Russian character set, the edit box's until a column is selected.
inline constexpr int RussianCharset = 204;

// Kept across projects on purpose: window state, not project data.
struct LangEditorState {
    // Character set of the language whose column was selected last; a cell
    // edit takes it when it starts.
    int LangEditCharset = RussianCharset;
    // Set while the window is created and until its first showing ends; a
    // resize does not lay the window out meanwhile.
    bool LangEditorLayoutLock = false;
    // Set while an edit box is being hidden, so that losing the focus then
    // does not write it back a second time.
    bool EditCommitGuard = false;
};
LangEditorState& langEditorState();

// Whether language `row` of ListLang differs from its saved copy in
// ListLangSaved in anything the editor edits. False for a row outside the
// table and when the two tables differ in length.
bool LangRowChanged(int row);
// The first changed language, or -1.
int firstChangedLanguage();

// The keyboard layout and the edit character set of every language named
// exactly `name`; a name that matches no language changes nothing.
void SelectColumnLanguage(const QString& name);

// The width of each shown language column of a grid: the free width
// (grid width less the fixed columns less 30 pixels) shared by the shown
// languages, truncated; 0 when none is shown (or nothing is left).
int langColumnWidth(int gridWidth, int fixedWidthSum, int shownCount);
// How many languages of ListLang have their Shown flag set.
int shownLanguageCount();

// The top-level pages of the editor by caption, and whether the project's
// tables show each one now; nullopt for a caption without a rule (the page
// keeps its state).
std::optional<bool> langPageShown(const QString& caption);
// The number of parameter text lists, counted by building them afresh from
// TblParam.
int langTextListCount();
// The values grid of the text-list page is shown when there is a language,
// a text list, and list `list` (of ListText) has values.
bool langTextValuesShown(int list);

// The workbook of a language: the project file name with its extension
// replaced by "Language", the abbreviation and ".xls".
QString langWorkbookPath(const QString& abbrev);

// Where a workbook import shows its progress: the status panel of the
// language editor and its panel Panel1. The import shows the same text in
// both while it stores, and empties both at the end.
class LangImportProgress {
public:
    virtual ~LangImportProgress() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setPanelText(const QString& text) = 0;
    void show(const QString& text) {
        setStatusText(text);
        setPanelText(text);
    }
    void clear() { show(QString()); }
};

// The language workbooks, installed by the office layer. Each returns false
// when the spreadsheet could not be written or read at all; the editor then
// says "Программа Excel не установлена!".
struct LangWorkbookHooks {
    // Writes the workbook of language `language` (a row of ListLang); `file`
    // is the name langWorkbookPath gives, whose extension the writer may change.
    std::function<bool(int language, const QString& file)> exportLanguage;
    // Reads a workbook into every language its language column names.
    std::function<bool(const QString& file, LangImportProgress& progress)> importLanguage;
};
LangWorkbookHooks& langWorkbookHooks();
HookList hookList(const LangWorkbookHooks& h);

}  // namespace movra
