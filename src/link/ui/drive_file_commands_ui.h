#pragma once
// Connects the drive file and coil test commands to the main window:
// "Прочитать файл из привода" (TForm19), "Графики+Файл+Функция" (TForm28),
// "Записать файл в привод" (TForm25), "Проверка 5 функции" (TForm14) and the
// two bridge-test buttons.
namespace movra {

class MainWindow;

// The start-up windows TForm19 and TForm25 (also registered before main runs,
// so the main window creates them in its start-up order).
void registerDriveFileWindows();
void connectDriveFileCommands(MainWindow& window);

// N3Click: re-reads the known files, fills TForm19 from the current entry and
// shows it modally.
void ReadFileFromControlClick(MainWindow& window);

}  // namespace movra
