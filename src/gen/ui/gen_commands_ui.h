#pragma once
// Connects the commands of the generated texts to the main window: "Создать
// ECO файл", "Сформировать шаблоны" and its hidden twin "Создать текстовые
// файлы (язык С) ", and "Сформировать альтернативный h файл".
#include <functional>

namespace movra {

class MainWindow;

// `saveOpenTree` runs before "Создать ECO файл" writes the file: the open
// console setpoint tree commits its group order first.
void connectGenCommands(MainWindow& window, std::function<void(MainWindow&)> saveOpenTree = {});

}  // namespace movra
