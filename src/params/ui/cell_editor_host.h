#pragma once
// The hidden editors that the table windows of the parameter editors lay over
// the grid's current cell: a one-line text box, a drop-down list and, where a
// window asks for them, a date and a time picker used as a pair and a masked
// "00:00" box.
//
// One mechanism for every such window:
// - Enter stores and closes; Esc closes any editor without storing;
// - a value the window refuses to store keeps its editor open over its cell
//   with the text as typed (the window says why), wherever the focus went;
// - leaving an editor stores (the pickers only when the focus goes to
//   neither picker);
// - the list box takes only Enter, Esc, Up and Down (and Ctrl+C, Ctrl+V);
// - a busy flag keeps the focus-out that hiding an editor causes from
//   storing a second time;
// - follow() re-places the open editor over the current cell when the grid
//   is clicked or scrolled;
// - a command that reads the tables stores the open editor first (see
//   commitOpenEdits), and closing the window does too: a refused text keeps
//   the window open.
// What is stored, and where, is the window's: commit() is called with the
// editor that was open.
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLineEdit;
class QTableView;
class QTimeEdit;
class QWidget;

namespace movra {

class CellEditorHost : public QObject {
    Q_OBJECT
public:
    // The kinds are the placement's editor numbers.
    enum Kind : int { None = 0, Text = 1, List = 2, DateTime = 3, Mask = 4 };

    // Editors are children of `window`, laid over cells of `grid`.
    CellEditorHost(QWidget* window, QTableView* grid, bool withPickersAndMask);

    QLineEdit* edit() const { return edit_; }
    QComboBox* combo() const { return combo_; }
    QDateEdit* datePicker() const { return date_; }
    QTimeEdit* timePicker() const { return time_; }
    QLineEdit* maskEdit() const { return mask_; }

    // The text box's key filter: a typed character (Backspace is QChar(8))
    // is let through (true) or swallowed (false); the filter may change the
    // box itself and swallow the key. Unset: every key passes.
    std::function<bool(QLineEdit* box, QChar ch)> textKeyFilter;
    // Writes the open editor's value back; false when the value is refused
    // (the editor then stays open), with the reason in *why.
    std::function<bool(Kind kind, QString* why)> commit;
    // After an editor was hidden: repaint and focus the grid.
    std::function<void()> closed;

    // Moves an editor onto the grid's current cell; clearList empties the list.
    void place(Kind kind, bool clearList = false);
    // Places, shows, raises and focuses an editor.
    void open(Kind kind);
    // The open editor follows the current cell (after a click or a scroll).
    void follow();
    Kind openKind() const { return open_; }
    bool busy() const { return busy_; }
    // Ends the open edit: stores first when `store`; then hides under the
    // busy flag and calls closed(). False when the value was refused and the
    // editor stays open.
    bool finish(bool store);
    // The reason the last store was refused.
    QString refusal() const { return refusal_; }
    // The open editor's cell and text as typed; empty when none is open.
    QString openText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool textKey(QLineEdit* box, QKeyEvent* k);
    void backToRefused();
    QWidget* window_;
    QTableView* grid_;
    QLineEdit* edit_ = nullptr;
    QComboBox* combo_ = nullptr;
    QDateEdit* date_ = nullptr;
    QTimeEdit* time_ = nullptr;
    QLineEdit* mask_ = nullptr;
    Kind open_ = None;
    bool busy_ = false;
    QPersistentModelIndex cell_;  // the cell the open editor edits
    QString refusal_;
};

}  // namespace movra
