#pragma once
// Helpers of the debugging windows.
//
// Keeps a debugging window's position and size in <project>.ini, in a section
// named after the window ("Form9"), like the placement store of the other
// child windows. Nothing is written while the project has no settings file.
#include <functional>

class QTimer;
class QWidget;

namespace movra {

void restoreWindowPlacement(QWidget* window);
void saveWindowPlacement(const QWidget* window);

// The close of a window served by a thread: the window asks the thread to
// stop, refuses the close and starts this timer (100 ms, not yet running),
// which closes the window (its frame in the main window) once `busy` is false.
QTimer* closeWhenIdleTimer(QWidget* window, std::function<bool()> busy);

}  // namespace movra
