#pragma once
// The in-cell editors of the watch windows: an edit box or a combo box laid
// over a grid cell. Enter or leaving the box accepts, Escape closes it without
// change, and an edit box lets only the characters of its filter through
// (Backspace, Delete and the Ctrl shortcuts always pass).
#include <QChar>

#include <functional>

class QComboBox;
class QEvent;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace movra {

// Lays `w` over cell (row, col), `indent` pixels in; in column 0 the box
// leaves 20 pixels of the cell to its icon.
void placeOverCell(QTableWidget* grid, QWidget* w, int row, int col, int indent);

struct CellEditorActions {
    std::function<void()> accept;
    std::function<void()> cancel;
    std::function<bool(QChar)> allowed;  // empty: every character
};

// The key and focus handling of an edit box; true when the event was consumed.
bool cellEditEvent(QLineEdit* editor, QEvent* e, const CellEditorActions& a);
// The same for a combo box; `e` may come from the box or from its line edit.
bool cellChooserEvent(QComboBox* chooser, QEvent* e, const CellEditorActions& a);

}  // namespace movra
