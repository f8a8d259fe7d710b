#pragma once
// The drive link in the main window: the link services the shell calls at
// start-up (link defaults, the link sections of <exe>.ini, the link settings
// and link-wait windows), and the link commands: "Связь" (also Alt+C), the TCP
// connect and disconnect buttons, "Настройки" and "Параметры связи".
namespace movra {

class MainWindow;

// Before the main window is made: fills the shell's link entries and registers
// the link's windows.
void installLinkServices();
// After it is made: connects the link commands and the link control's hooks.
void connectLinkCommands(MainWindow& window);

}  // namespace movra
