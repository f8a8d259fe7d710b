#pragma once
// Helpers of the debugging windows: the placement store every child window
// uses, and the close of a window served by a thread.
#include <functional>

#include "core/ui/window_placement.h"

class QTimer;
class QWidget;

namespace movra {

// The close of a window served by a thread: the window asks the thread to
// stop, refuses the close and starts this timer (100 ms, not yet running),
// which closes the window (its frame in the main window) once `busy` is false.
QTimer* closeWhenIdleTimer(QWidget* window, std::function<bool()> busy);

}  // namespace movra
