#include "online/ui/setpoint_commands_ui.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include "compiler/build_command.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/setpoint_tree.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_window.h"
#include "online/ust_image.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

const QString kError = QStringLiteral(u"Ошибка");

void openSetpointWindow(MainWindow& w) {
    if (model().TblParam.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), kError, mb::IconError);
        return;
    }
    if (QWidget* open = w.childWindow(QStringLiteral("Form17"))) {
        w.openChild(QStringLiteral("TForm17"));
        (void)open;
        return;
    }
    const SetpointTree tree = buildSetpointTree(model().TblParam, model().TblGroup);
    if (tree.conflict) return;  // the duplicates were reported one by one
    if (tree.groupCount == 0) {
        dialogs().messageBox(QStringLiteral(u"Не задана привязка параметров к группам!"), kError, mb::IconError);
        return;
    }
    if (QMdiSubWindow* f = w.openChild(QStringLiteral("TForm17")))
        if (auto* sw = dynamic_cast<ShellWindow*>(f->widget())) sw->receiveSetpointTree(tree);
}

void openSetpointFileWindow(MainWindow& w) {
    // Outside console projects the editor starts from the drive's values.
    if (!model().ProjectNastr.VerForZuro07) ustStartMicroProgAndRead(true);
    w.openChild(QStringLiteral("TFormCreateFileUst"));
}

void chooseSetpointFile() {
    const QFileInfo pf(projectFileState().ProjectPath);
    const QString file = dialogs().openFileName(QStringLiteral(u"Открыть файл уставок"), pf.path(),
                                                QStringLiteral(u"Файлы уставок (*.dtu)|*.dtu"));
    if (!file.isEmpty()) buildState().UstFileName = file;
}

}  // namespace

void connectOnlineSetpointCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TForm17"), [](QWidget* parent) { return new SetpointWindow(parent); });
    registerChildWindow(QStringLiteral("TFormCreateFileUst"),
                        [](QWidget* parent) { return new SetpointFileWindow(parent); });
    w->setCommand(QStringLiteral("btnReadWritePrmClick"), [w] { openSetpointWindow(*w); });
    w->setCommand(QStringLiteral("btnCreateFileUstClick"), [w] { openSetpointFileWindow(*w); });
    w->setCommand(QStringLiteral("btnOpenFileUstClick"), [] { chooseSetpointFile(); });
    shellServices().WriteUstImage = [](const QString& file) { return WriteUstImage(file); };
}

}  // namespace movra
