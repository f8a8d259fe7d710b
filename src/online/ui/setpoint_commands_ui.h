#pragma once
// Connects the setpoint tools to the main window: "Чтение/запись уставок"
// (menu "Отладка" and the tool button "Prm"), "Формирование файла уставок",
// "Открыть файл уставок", and the setpoint-file writer of the orderly stop.
namespace movra {

class MainWindow;

void connectOnlineSetpointCommands(MainWindow& window);

}  // namespace movra
