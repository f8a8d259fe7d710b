#pragma once
// Keeps a debugging window's position and size in <project>.ini, in a section
// named after the window ("Form9"), like the placement store of the other
// child windows. Nothing is written while the project has no settings file.
class QWidget;

namespace movra {

void restoreWindowPlacement(QWidget* window);
void saveWindowPlacement(const QWidget* window);

}  // namespace movra
