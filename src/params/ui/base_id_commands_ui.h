#pragma once
// Start-up wiring of the Base ID synchronisation window.
namespace movra {

class MainWindow;

// Registers TFormBaseID, the window the main tool bar's "Base ID" opens.
void registerBaseIDWindow();
// The start-up wiring: registerBaseIDWindow.
void connectBaseIDCommands(MainWindow& window);

}  // namespace movra
