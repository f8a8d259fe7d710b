#pragma once
// A text typed into a cell editor and not yet entered stands in its cell as
// if it were stored. Every command that reads, re-reads or discards the
// tables (a build, the exit, closing a window, another project, an import, a
// tool-bar command of an editor) first stores such texts, so none is lost and
// none lands later in a table read anew.
//
// Three kinds of open editor are stored: the editors of item views (a
// delegate's editor, stored as Enter would store it), the editors that a
// window lays over its grid itself, which register here, and a line edit or
// spin box that holds the focus with a text typed and not yet left (stored as
// leaving it would store it). This is the one door every window's way out
// (close, Esc, the exit, another project, a build) passes before it compares
// its data with what was loaded.
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QObject;
class QWidget;

namespace movra {

// Stores the open edit of a window's own cell editors; false when the text is
// refused (why: the reason; the editor stays open over its cell).
using CellEditCommit = std::function<bool(QString* why)>;

// What an open editor holds, for a place that must keep it as text: the
// cell and the text as typed ("UST5, Max: 100099999"); empty when none is open.
using CellEditText = std::function<QString()>;

// Registers the cell editors of `window`; the entry goes when `owner` is destroyed.
void registerCellEditors(QObject* owner, QWidget* window, CellEditCommit commit, CellEditText openText = {});

// Whether editors registered for `window` or a widget inside it (the check
// that every window laying its own editors over a grid joins this door).
bool cellEditorsRegistered(const QWidget* window);

// Stores and closes the delegate's editor open in `view`, if any.
void commitItemViewEdit(QAbstractItemView* view);

// Stores every open cell edit inside `scope` (nullptr: in every window of the
// program). When a text is refused, the refusal is shown in a message, the
// editor stays open with the text as typed, and false is returned: the
// command that asked stops. On a stop signal nothing is shown and nothing
// stops: a refused text is kept, with its window, cell and reason, in a
// recovery file of its own, and the way out goes on with what was stored.
bool commitOpenEdits(QWidget* scope = nullptr);

// At a stop: texts a window could not store, one line each ("<window>:
// <where and what> (не принято: <why>)"), kept in the recovery file of
// refused texts, so that the rest of the window's data goes on to its own.
void keepRefusedTextsAtStop(const QStringList& lines);

// The message shown for a refused text with no reason of its own.
QString refusedCellText();

}  // namespace movra
