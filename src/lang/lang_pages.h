#pragma once
// The cells of the language editor's page grids, one table row per grid:
// what the fixed columns show, where a language cell's text lives, when the
// cell is painted, which change marks it runs and how an edit of it is
// bounded. The grids themselves (src/lang/ui) only read this table, so every
// grid follows the same drawing and editing rules.
#include <QString>
#include <QStringList>

#include <vector>

#include "lang/lang_tables.h"

namespace movra {

// Only grid columns up to this index are painted.
inline constexpr int LangLastPaintedColumn = 19;

struct LangPage {
    QString grid;         // object name of the grid
    QStringList headings; // fixed-column headings; their count is the fixed-column count
    QString editBox;      // object name of the grid's edit box
    bool enterEdits = true;      // Enter on the grid starts an edit
    bool topAligned = false;     // language texts at the top of the cell instead of centred
    bool fixedWithoutLangs = false;  // fixed columns drawn while ListLang is empty
    bool formatGuard = false;    // a parameter of format code 0 is not edited
    // Length limit of the edit box in UTF-16 characters (0: none).
    int (*limit)() = nullptr;
    // Fixed column `column` of item `item`.
    QString (*fixed)(int column, int item) = nullptr;
    // Where the text of item `item` lives in a language (list: the selected
    // text list); null when the language holds no such item.
    QString* (*slot)(TListLang& l, int item, int list) = nullptr;
    // Whether the cell of language `lang` is painted.
    bool (*painted)(int lang, int item, int list) = nullptr;
    // Whether the cell text passes every change mark (false: the cell is marked).
    bool (*saved)(const QString& lang, int item, int list, const QString& text) = nullptr;
};

// Every grid of the editor with cells, the text-list grid included (it has
// no language columns: slot is null).
const std::vector<LangPage>& langPages();
const LangPage* langPage(const QString& grid);

// The text of a language cell, empty when the language holds no such item.
QString langCellText(const LangPage& p, int lang, int item, int list = -1);
// Whether the cell of language `lang` is marked as changed since the save.
bool langCellMarked(const LangPage& p, int lang, int item, int list = -1);
// Whether the cell may be edited (a built language, an existing item, and on
// the parameter pages a parameter whose format code is not 0).
bool langCellEditable(const LangPage& p, int lang, int item, int list = -1);
// Whether the item is the second register of a 32-bit parameter on a page of
// parameter texts: it has no text of its own to translate.
bool langCellIsSecondRegister(const LangPage& p, int lang, int item);
// Writes an ended edit into ListLang; the text-list page then copies the
// value along its list key. False when the cell takes no text.
bool writeLangCell(const LangPage& p, int lang, int item, int list, const QString& text);

// An edit would turn the text `before` into `after`. What it inserted beyond
// the limit is held back, as a key typed at the limit is: `after` loses that
// many of the inserted characters (from the end of the insertion) and the
// cursor follows. A text that was already longer keeps its length, and an
// edit that does not lengthen the text is taken whole. Returns how many
// characters were held back.
int HoldBackOverLimit(const QString& before, QString& after, int& cursor, int limit);

// The text-list name of the first list-format parameter whose full name is
// `name`, else empty.
QString FindTextListKey(const QString& name);
// Value `index` of every list of language `lang` named like a list-format
// parameter carrying list key `key`, where that list has more than `index`
// values, becomes `text`. Keys and values stay wide text throughout.
void PropagateTextListValue(int lang, const QString& key, const QString& text, int index);

}  // namespace movra
