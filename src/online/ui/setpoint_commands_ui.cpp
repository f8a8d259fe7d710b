#include "core/commands.h"
#include "online/ui/setpoint_commands_ui.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>

#include "core/build_state.h"
#include "core/project_file.h"
#include "core/recovery_file.h"
#include "core/project_model.h"
#include "core/setpoint_tree.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "link/setpoint_reader.h"
#include "link/setpoint_writer.h"
#include "online/setpoint_edit.h"
#include "online/setpoint_services.h"
#include "online/ui/setpoint_file_window.h"
#include "online/ui/setpoint_grid_ui.h"
#include "online/ui/setpoint_window.h"
#include "online/ust_image.h"
#include "platform/main_sink.h"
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
    if (file.isEmpty()) return;
    buildState().UstFileName = file;
    // Opening the file shows nothing by itself: the log says what it did.
    mainSink().addLogLine(QStringLiteral(u"Файл уставок %1 выбран: симуляция микропрограммы начнёт с него "
                                         u"при следующей сборке или включении отладки.")
                              .arg(QDir::toNativeSeparators(file)),
                          LogBlack);
}

// The setpoint writer's result goes to the status panel of the window that
// asked for the write: the setpoint read/write window for mode 0, the setpoint
// file editor (and the base-parameter dialog over it) otherwise.
void showWriteResult(MainWindow& w, const QString& text) {
    const bool fromFileEditor = setpointWriter().WriteUstMode != 0;
    for (QMdiSubWindow* f : w.ListWin().items()) {
        QWidget* child = f ? f->widget() : nullptr;
        if (auto* s = qobject_cast<SetpointWindow*>(child); s && !fromFileEditor) {
            s->statusPanel()->setText(text);
            return;
        }
        if (auto* e = qobject_cast<SetpointFileWindow*>(child); e && fromFileEditor) {
            e->statusPanel()->setText(text);
            return;
        }
    }
}

}  // namespace

void connectOnlineSetpointCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TForm17"), [](QWidget* parent) { return new SetpointWindow(parent); });
    registerChildWindow(QStringLiteral("TFormCreateFileUst"),
                        [](QWidget* parent) { return new SetpointFileWindow(parent); });
    w->setCommand(cmd::Setpoints, [w] { openSetpointWindow(*w); });
    w->setCommand(cmd::CreateFileUst, [w] { openSetpointFileWindow(*w); });
    w->setCommand(cmd::OpenFileUst, [] { chooseSetpointFile(); });
    // A stop's setpoint values: into the file editor, once a build made the table.
    registerRecoveryOpener(QStringLiteral("setpoints"), QStringLiteral(u"Формирование файла уставок"), true,
                           [w](const QString& path) {
                               if (QAction* a = w->command(cmd::CreateFileUst); !a || !a->isEnabled()) return false;
                               // Values some of which were not known are kept as a text to read, not a
                               // setpoint file: nothing to open in the editor.
                               if (!path.endsWith(QStringLiteral(".dtu"), Qt::CaseInsensitive)) {
                                   dialogs().messageBox(
                                       QStringLiteral(u"Файл восстановления %1 - текст со значениями уставок, известными при "
                                                      u"остановке программы: откройте его в текстовом редакторе и введите "
                                                      u"нужные значения в окне «Формирование файла уставок».")
                                           .arg(QDir::toNativeSeparators(path)),
                                       QStringLiteral(u"Файл восстановления"), mb::IconInformation);
                                   return false;
                               }
                               openSetpointFileWindow(*w);
                               auto* e = qobject_cast<SetpointFileWindow*>(w->childWindow(QStringLiteral("FormCreateFileUst")));
                               if (!e) return false;
                               // The values come in as edits of the project's setpoint file: its save
                               // proposes that file, never the recovery file.
                               const QString before = buildState().UstFileName;
                               if (!e->openFile(path)) return false;
                               buildState().UstFileName = before;
                               return true;
                           },
                           [] { return proposedSetpointFile(); });
    ShellServices& sv = shellServices();
    // The close's offer to save the setpoints saves what the file editor
    // showed: not while any of it is a value the drive has not given.
    sv.WriteUstImage = [](const QString& file) {
        if (const QStringList unknown = ustFileValuesUnknown(); !unknown.isEmpty()) {
            dialogs().messageBox(QStringLiteral(u"Файл уставок не сохранён: значения уставок не известны (%1):\n%2")
                                     .arg(unknown.size())
                                     .arg(unknown.join(QLatin1Char('\n'))),
                                 QStringLiteral(u"Сохранение файла уставок"), mb::IconWarning);
            return false;
        }
        return WriteUstImage(file);
    };
    sv.SetpointRecovery = [] { return ustFileRecovery(); };
    // The build and the orderly stop stop the setpoint reader with the other
    // readers: a rebuild must not reset the parameter table under a running one.
    sv.StopReaderThreads = [previous = sv.StopReaderThreads] {
        if (setpointReaderRegistered()) StopReadUstFromControll();
        if (previous) previous();
    };
    setpointWriter().ShowResult = [w](const QString& text) { showWriteResult(*w, text); };
}

}  // namespace movra
