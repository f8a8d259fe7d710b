#pragma once
// Connects the debugging tools of the online subsystem to the main window:
// "Функции" (FUNC), "Watch", "WatchState" and "Данные привода" (the memory
// dump) open their windows; the runner, the dump reader and the scale
// readers join the shell's thread registrations and its orderly stop.
namespace movra {

class MainWindow;

void connectOnlineDebugCommands(MainWindow& window);

}  // namespace movra
