#pragma once
// Connects the calendar menu to the main window: "Создать календарь"
// (N48Click), "Открыть календарь" (N49Click) and "Государственные праздники"
// (N50Click). The calendar commands need neither a project build nor a link.
namespace movra {

class MainWindow;

// The start-up window TFormEnterYear (also registered before main runs).
void registerCalendarWindows();
void connectCalendarCommands(MainWindow& window);

void N48Click(MainWindow& window);
void N49Click(MainWindow& window);
void N50Click(MainWindow& window);

}  // namespace movra
