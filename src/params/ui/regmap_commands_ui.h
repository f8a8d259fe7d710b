#pragma once
// Start-up wiring of the register maps: the two parameter pickers as start-up
// windows and the project-load reader of the register-map file.
namespace movra {

class MainWindow;

// Registers TFormVixKartReg and TFormVxKartReg (also done when the library loads).
void registerRegMapWindows();
// Installs ReadIniKonfigMapeReg as the project load's register-map step.
void connectRegMapCommands(MainWindow& window);

}  // namespace movra
