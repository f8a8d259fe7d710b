#pragma once
// Keeps a child window's position and size in the project's window-state
// file, in a section named after the window ("Form9Placement"). Nothing is
// written while the project has no file on disk.

#include <QString>
class QWidget;

namespace movra {

// Window state (placements, column widths, the open-window list) is kept
// apart from <project>.ini, which the build reads: closing a window must not
// change a file of the build. It goes to "<project>.pjk.windowstate" beside
// the project file (an ending no file of a build has), created at the first write. Empty while the project has no
// file on disk (nothing is kept then).
QString windowStateIniPath(const QString& projectPath);
QString windowStateIniPath();
// Where a section of window state is read from: the window-state file when
// it holds the section; else <project>.ini when that holds it (a project
// whose windows were kept there: its state is taken once, and the next write
// goes to the window-state file, leaving the old lines where they stand);
// else the window-state file.
QString windowStateReadPath(const QString& section);

// Restores the stored placement, then fits it into the visible area.
void restoreWindowPlacement(QWidget* window);
// Moves and, when it must, shrinks the window's frame so that all of it,
// title bar and close button included, lies in the visible part of the main
// window's area (or of the screen, for a window of its own). A maximised
// window is left alone.
void fitIntoVisibleArea(QWidget* window);
// Writes the placement when it differs from the file's; false with the reason
// when the file could not be written. `saveTo`, when given, is a copy of the
// settings file written in its place (a stop's recovery).
bool saveWindowPlacement(const QWidget* window, QString* error = nullptr, const QString& saveTo = QString());
// The same at a window's close: a failed write is named with its file and
// reason, and the user chooses whether the window closes all the same; at a
// stop the placement goes into a recovery copy of the settings file.
bool savePlacementOrAsk(const QWidget* window);

}  // namespace movra
