#pragma once
// In-place editing of the parameter-system grid without its widgets: which
// editor a cell opens and with what content, the yes/no properties toggled
// without an editor, the free numbers of a group, the key classes of the text
// editor, the IPv4 entry, and the commits that write an editor's result
// straight into TblParam (with the second-word record of a 32-bit value).
//
// Rows are records of the table (the header row is the view's), columns the
// grid's ParamGridColumn values.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <vector>

#include "core/project_model.h"

namespace movra {

// The editors that lie hidden over the grid; the numbers are the editor kinds
// of the placement.
enum class CellEditor : int {
    None = 0,
    Text = 1,       // Edit1: one-line text with a key class
    List = 2,       // ComboBox1
    DateTime = 3,   // DateTimePicker1 + DateTimePicker2
    Mask = 4,       // MaskEdit1, "00:00"
    Toggle = 5,     // no editor: a yes/no bit was inverted
    Versions = 6,   // the functional-version window, modal
};

// Key classes of the text editor.
enum class KeyClass : int {
    All = 1,
    Decimal = 2,   // "0".."9" and Backspace
    Octal = 3,     // "0".."7" and Backspace
    Value = 4,     // by the record's display format
    Hex = 5,       // "0".."9", "A".."F", "a".."f" only; no Backspace
};

// Target field of the picker pair (the first picker's tag).
enum class PickerField : int { Default = 0, Low = 1, High = 2 };

// What opening a cell gives.
struct CellEditPlan {
    CellEditor editor = CellEditor::None;
    // Text and mask editors: the text; 0 = no length limit.
    QString text;
    int maxLength = 0;
    KeyClass keys = KeyClass::All;
    // List editor: items, the selected one (-1 none) and, for the format
    // column, the format list (1 = 16-bit formats, 2 = 32-bit formats; else 0).
    QStringList items;
    int selected = -1;
    int formatList = 0;
    // Picker pair: the field and the 32-bit value as a date and a time of day.
    PickerField field = PickerField::Default;
    QDate date;
    QTime time;
    // Versions window: the word to tick.
    std::uint16_t versions = 0;
    // Column 13 refused for a parameter with a base: the grid is not repainted.
    bool repaint = true;
};

// The record is a current value ("TEK" at the start of its prototype name),
// or carries "TEK" anywhere in it (the test some columns use).
bool isCurrentValue(const TParam& p);
bool hasTekInKind(const TParam& p);
// The record after i is the second word of a 32-bit value.
bool hasSecondWord(const std::vector<TParam>& tbl, int i);

// Opens cell (row, column): the editor and its content. A toggle column
// inverts its bit here (editor Toggle); a second-word record opens nothing and
// toggles nothing.
CellEditPlan StartCellEdit(std::vector<TParam>& tbl, int row, int column);

// The numbers "0".."99" a record may take in its group (column 19).
QStringList freeNumbersInGroup(const std::vector<TParam>& tbl, int row);

// Key class filter of the text editor: whether a typed character passes.
// Backspace is QChar(8). Ctrl+C and Ctrl+V, Enter and Esc are the caller's.
bool keyAccepted(KeyClass keys, QChar ch, const TParam& rec);
// The value editor of an "IPv4Frmt" record takes its digits through the IPv4
// entry instead of the key filter.
bool isIpv4Entry(KeyClass keys, const TParam& rec);

// IPv4 entry: the text after a digit is typed at `caret` over the selection
// [selStart, selStart + selLength) (selLength 0: none), and the new caret.
struct Ipv4Typed {
    QString text;
    int caret = 0;
};
Ipv4Typed ipv4Type(const QString& text, int caret, int selStart, int selLength, QChar digit);

// Commits; each writes into tbl[row] (and the second-word record where the
// column says so). The result tells whether anything was stored; a text the
// cell cannot take is Refused, nothing is written and *why (when given) says
// why, in words for the window's status line.
enum class CommitResult { Stored, Unchanged, Refused };
// Text editor (columns 2, 3, 4, 5, 7, 15, 16, 18, 26, 27). A value that does
// not convert, does not fit its format, is empty, or would put Min above Max
// is refused; so are a power or group that is not a number in range, a group
// naming no journal for a journal reference, and a mask that is not
// hexadecimal.
// Round rewrites limits as they are (checkLimits false): a pair already
// crossed in the data stays so rather than being refused.
CommitResult commitCellText(std::vector<TParam>& tbl, int row, int column, const QString& text,
                            QString* why = nullptr, bool checkLimits = true);
// The head of a text column whose text the ECO file keeps in CP1251
// (Наименование, Адрес пар., Help); empty for any other column. A character
// CP1251 cannot hold is refused in those columns where it is typed.
QString cp1251FieldName(int column);
// Why the default (`field` DEFAULTSET) of record `row` may not take `value`
// (the 32-bit value; `text` as typed): it would lie outside [Min, Max]. Empty
// when it may, for another field, and for a record whose limits the firmware
// supplies.
QString defaultOutsideLimits(const std::vector<TParam>& tbl, int row, ParamWord field, std::uint32_t value,
                             const QString& text);
// Why a value converted from `text` for record `row` of the parameter table
// may not be taken as typed: shown back in the current view it would be
// another number (more decimals than the view shows, a text between two steps
// of a base). Empty when the text comes back, and for formats whose text is
// no plain decimal number.
QString valueNotShownBack(int row, std::uint32_t value, const QString& text);
// List editor: the selected item (-1 none: nothing is written) of the items
// shown; formatList as opened. A list limit above the other is refused.
CommitResult commitCellList(std::vector<TParam>& tbl, int row, int column, int item, const QString& itemText,
                            int formatList, QString* why = nullptr);
// Masked editor of a group-and-number value (columns 4, 5, 15).
CommitResult commitCellMask(std::vector<TParam>& tbl, int row, int column, const QString& text,
                            QString* why = nullptr);
// Picker pair: the date and the time of day become Unix seconds.
CommitResult commitCellDateTime(std::vector<TParam>& tbl, int row, PickerField field, const QDate& date,
                                const QTime& time);
// Versions window accepted.
CommitResult commitCellVersions(std::vector<TParam>& tbl, int row, std::uint16_t word);

// Unix seconds (no time-zone shift) and back, as the picker pair shows them.
std::uint32_t unixFromDateTime(const QDate& date, const QTime& time);
void dateTimeFromUnix(std::uint32_t seconds, QDate& date, QTime& time);

// The list item whose text equals `text`, else `selected` (the list editor's
// rule before a commit: a text that equals an item selects that item).
int listItemForText(const QStringList& items, const QString& text, int selected);

}  // namespace movra
