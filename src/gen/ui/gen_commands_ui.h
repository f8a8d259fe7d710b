#pragma once
// Connects the commands of the generated texts to the main window: "Создать
// ECO файл", "Сформировать шаблоны" and its hidden twin "Создать текстовые
// файлы (язык С) ", and "Сформировать альтернативный h файл".
namespace movra {

class MainWindow;

void connectGenCommands(MainWindow& window);

}  // namespace movra
