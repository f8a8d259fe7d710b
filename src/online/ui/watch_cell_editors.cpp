/*
 * Shared key, focus and placement handling for the edit box and combo box laid over a grid cell.
 * Each window's event filter passes its events here with its own accept, cancel and
 * character-filter actions, and these functions only decide which action runs and whether the
 * event stops there.
 */
#include "online/ui/watch_cell_editors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace movra {

void placeOverCell(QTableWidget* grid, QWidget* w, int row, int col, int indent) {
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    // Column 0 loses a fixed 20 pixels instead of the indent. For example, a 100-pixel cell with
    // indent 2 gives 98 in other columns and 80 in column 0; the box is never narrower than 40.
    const int width = col == 0 ? r.width() - 20 : r.width() - indent;
    w->setGeometry(r.x() + indent, r.y(), std::max(40, width), r.height());
}

namespace {
// Enter and Escape; true when handled.
bool enterOrEscape(QKeyEvent* k, const CellEditorActions& a) {
    if (k->key() == Qt::Key_Escape) {
        if (a.cancel) a.cancel();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (a.accept) a.accept();
        return true;
    }
    return false;
}
}  // namespace

bool cellEditEvent(QLineEdit* editor, QEvent* e, const CellEditorActions& a) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (enterOrEscape(k, a)) return true;
        // Keys without text (arrows, Shift), Ctrl chords, Backspace and Delete reach the editor; a
        // printable key passes only when no filter is set or the filter accepts its first
        // character.
        const bool passes = k->text().isEmpty() || (k->modifiers() & Qt::ControlModifier) ||
                            k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || !a.allowed ||
                            a.allowed(k->text().at(0));
        return !passes;
    }
    if (e->type() == QEvent::FocusOut && editor->isVisible() && a.accept) a.accept();
    return false;
}

bool cellChooserEvent(QComboBox* chooser, QEvent* e, const CellEditorActions& a) {
    if (e->type() == QEvent::KeyPress) return enterOrEscape(static_cast<QKeyEvent*>(e), a);
    // Leaving the box accepts, but not while its own list or line edit takes the focus.
    if (e->type() == QEvent::FocusOut && chooser->isVisible() && !chooser->view()->isVisible() &&
        !chooser->hasFocus() && !(chooser->lineEdit() && chooser->lineEdit()->hasFocus()) && a.accept)
        a.accept();
    return false;
}

}  // namespace movra
