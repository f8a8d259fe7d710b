#pragma once
// Connects the build commands to the main window: "Собрать все" (menu and
// tool bar), "Собрать", and the window parts of the build (reader threads,
// child windows, command states, the log pane).
namespace movra {

class MainWindow;

void connectBuildCommands(MainWindow& window);

}  // namespace movra
