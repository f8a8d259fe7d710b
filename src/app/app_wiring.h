#pragma once
// The start-up wiring of the whole program, in one place for the program and
// for the tests that need every subsystem's commands on the main window.
namespace movra {

class MainWindow;
class QtDialogs;

// Before the main window exists: the modal dialogs the headless code asks
// for and the link services (the windows the main window creates at start-up
// register themselves with the shell here or when their library loads).
void installApplicationServices(QtDialogs& dialogs);

// After the main window exists: every subsystem connects its commands and
// registers its child windows.
void installApplication(MainWindow& window);

}  // namespace movra
