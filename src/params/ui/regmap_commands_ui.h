#pragma once
// Start-up wiring of the register maps: the two parameter pickers as start-up
// windows, the project-load reader of the register-map file, and the pickers
// of the console editor's SCADA access lists.
#include <functional>

#include "console/console_scada_access.h"

namespace movra {

class MainWindow;

// Registers TFormVixKartReg and TFormVxKartReg (also done when the library loads).
void registerRegMapWindows();
// Installs ReadIniKonfigMapeReg as the project load's register-map step and
// openAccessPicker as the console editor's access-list picker.
void connectRegMapCommands(MainWindow& window);
// The list's picker (the start-up one, else one of its own), modal, in its
// SCADA mode with the parameter table's texts; refresh runs after each addition.
void openAccessPicker(AccessList list, std::function<void()> refresh);

}  // namespace movra
