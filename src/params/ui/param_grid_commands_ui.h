#pragma once
// Connects the parameter-system grid to the main window: the window class
// TForm6 that "Просмотреть/редактировать систему параметров" opens.
namespace movra {

class MainWindow;

void connectParamGridCommands(MainWindow& window);

}  // namespace movra
