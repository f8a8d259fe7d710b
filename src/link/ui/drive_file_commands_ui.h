#pragma once
// Connects the drive file and coil test commands to the main window:
// "Записать файл в привод" (TForm25), "Проверка 5 функции" (TForm14) and the
// two bridge-test buttons; registers the reading window TForm19 (start-up) and
// the quick-read window TForm28, which the graph commands open.
namespace movra {

class MainWindow;

// The start-up windows TForm19 and TForm25 (also registered before main runs,
// so the main window creates them in its start-up order).
void registerDriveFileWindows();
void connectDriveFileCommands(MainWindow& window);

}  // namespace movra
