#include "core/commands.h"
#include "link/ui/drive_file_commands_ui.h"

#include "core/ui/main_window.h"
#include "link/coil_test.h"
#include "link/drive_file_list.h"
#include "link/ui/coil_test_window.h"
#include "link/ui/drive_file_windows.h"
#include "link/ui/pult_tree_link_ui.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

[[maybe_unused]] const bool registeredAtStart = (registerDriveFileWindows(), true);

template <class T>
T* startupWindow(MainWindow& w, const char* cls) {
    return qobject_cast<T*>(w.startupWindow(QString::fromLatin1(cls)));
}

void writeFileToControlClick(MainWindow& w) {
    auto* form = startupWindow<DriveFileWriteWindow>(w, "TForm25");
    if (!form) return;
    const QString path = dialogs().openFileName(QStringLiteral(u"Записать файл в привод"),
                                                driveFileWriteStartPath(),
                                                QStringLiteral(u"Файл  (*.*)|*.*"));
    if (path.isEmpty()) return;
    form->setFile(path, 8);
    form->exec();
}

}  // namespace

void registerDriveFileWindows() {
    registerStartupWindow(QStringLiteral("TForm19"), [](QWidget* parent) { return new DriveFileReadWindow(parent); });
    registerStartupWindow(QStringLiteral("TForm25"), [](QWidget* parent) { return new DriveFileWriteWindow(parent); });
}

void connectDriveFileCommands(MainWindow& window) {
    MainWindow* w = &window;
    // "Прочитать файл из привода" and "Графики+Файл+Функция" belong to the graph
    // commands, which prepare and open these two windows.
    registerChildWindow(QStringLiteral("TForm28"), [](QWidget* parent) { return new DriveFileQuickReadWindow(parent); });
    registerChildWindow(QStringLiteral("TForm14"), [](QWidget* parent) { return new CoilTestWindow(parent); });
    // The console setpoint tree writes its image through this subsystem's writer.
    installPultTreeLink();
    w->setCommand(cmd::WriteFileToDrive, [w] { writeFileToControlClick(*w); });
    w->setCommand(cmd::Check0x05, [w] { w->openChild(QStringLiteral("TForm14")); });
    // The bridge test: register 0 of unit 254 to 1 (test mode) and back to 0.
    w->setCommand(cmd::BridgeOn, [] { SendWriteRegister(0, 1); });
    w->setCommand(cmd::BridgeOff, [] { SendWriteRegister(0, 0); });
}

}  // namespace movra
