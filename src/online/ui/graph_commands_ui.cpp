#include "core/commands.h"
#include "online/ui/graph_commands_ui.h"

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>

#include "core/build_state.h"
#include "core/project_file.h"
#include "core/project_settings.h"
#include "core/ui/main_window.h"
#include "core/ui/window_placement.h"
#include "link/drive_file_list.h"
#include "online/quick_graph_data.h"
#include "online/ui/graph_window.h"
#include "online/ui/quick_graph_window.h"
#include "platform/dialogs.h"

namespace movra {

namespace {

void closeChildren(MainWindow& w, const QString& componentName) {
    const auto items = w.ListWin().items();
    for (QMdiSubWindow* f : items)
        if (f && f->widget() && f->widget()->objectName() == componentName) f->close();
}

// N3Click: the request prepared, an open chain window closed, the read dialog
// shown modally with the request in its properties.
void readFileFromDrive(MainWindow& w) {
    const GraphFileReadRequest r = prepareGraphFileRead();
    closeChildren(w, QStringLiteral("Form28"));
    auto* dlg = qobject_cast<QDialog*>(w.startupWindow(QStringLiteral("TForm19")));
    if (!dlg) return;
    dlg->setProperty("graphFileName", r.fileName);
    dlg->setProperty("graphNumFile", r.numFile);
    dlg->setProperty("graphKolWord", r.kolWord);
    dlg->setProperty("graphYesFileIndex", r.yesFileIndex);
    dlg->exec();
}

// sbIndFunc1Click.
void userFunctionWithFile(MainWindow& w) {
    const QString path =
        dialogs().openFileName(QString(), projectFolder(), QStringLiteral("All files (*.*)"));
    if (path.isEmpty()) return;
    if (runIndividualFuncOnFile(path)) quickGraphCommand(w);
}

// SpeedButton6Click.
void graphsFileFunction(MainWindow& w) {
    ReadFileDataIni();
    if (projectSettings().MassFileGrafPrm.empty()) {
        dialogs().messageBox(
            QStringLiteral(u"Введите номер файла, выбрав  меню \"Отладка -> Прочитать файл с привода\"!"),
            mainCaption(), mb::Ok | mb::IconInformation);
        return;
    }
    w.openChild(QStringLiteral("TForm28"));
}

}  // namespace

void quickGraphCommand(MainWindow& w) {
    // The open window goes first, and its streams with it.
    closeChildren(w, QStringLiteral("Form_QuickGraph"));
    freeQuickGraphStreams();
    // The file's streams, checked before any window is made for them.
    if (!PrepareQuickGraphData()) {
        freeQuickGraphStreams();
        return;
    }
    if (!ValidateQuickGraphData()) {
        freeQuickGraphStreams();
        dialogs().messageBox(QStringLiteral(u"Неверные данные!"), mainCaption(), mb::Ok | mb::IconError);
        return;
    }
    // The window, titled with the file it shows.
    auto* q = new QuickGraphWindow;
    q->setWindowTitle(quickGraphWindowCaption());
    QMdiSubWindow* frame = w.addChild(q);
    // The size stored for the project, else its working size, but never
    // past the visible area (a small screen, the log pane).
    if (frame) frame->resize(q->storedFrameSize().isValid() ? q->storedFrameSize() : QSize(1100, 700));
    fitIntoVisibleArea(q);
    q->setupFromStreams();
    q->noteOpenedPlacement();
}

void connectOnlineGraphCommands(MainWindow& window) {
    MainWindow* w = &window;
    registerChildWindow(QStringLiteral("TForm8"), [](QWidget* parent) { return new GraphWindow(parent); });
    w->setCommand(cmd::Graphs, [w] { w->openChild(QStringLiteral("TForm8")); });
    w->setCommand(cmd::QuickGraphs, [w] { quickGraphCommand(*w); });
    w->setCommand(cmd::ReadFileFromDrive, [w] { readFileFromDrive(*w); });
    w->setCommand(cmd::UserFunc, [] { sbIndFuncClick(); });
    w->setCommand(cmd::UserFunc1, [] { sbIndFuncClick(); });
    w->setCommand(cmd::UserFunc2, [w] { userFunctionWithFile(*w); });
    w->setCommand(cmd::GraphsFileFunc, [w] { graphsFileFunction(*w); });
}

}  // namespace movra
