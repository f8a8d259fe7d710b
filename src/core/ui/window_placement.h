#pragma once
// Keeps a child window's position and size in <project>.ini, in a section
// named after the window ("Form9Placement"). Nothing is written while the
// project has no settings file.

class QWidget;

namespace movra {

void restoreWindowPlacement(QWidget* window);
void saveWindowPlacement(const QWidget* window);

}  // namespace movra
