#include "core/commands.h"
#include "app/main_commands_ui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <algorithm>
#include <exception>

#include "pipeline/build_command.h"
#include "compiler/func_order.h"
#include "console/console_ini.h"
#include "console/ui/console_editor_window.h"
#include "console/ui/setpoint_tree_commands_ui.h"
#include "core/console_tables.h"
#include "core/main_state.h"
#include "core/not_built.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "core/project_settings.h"
#include "core/recovery_file.h"
#include "core/setpoint_tree.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "eco/eco_file.h"
#include "online/ui/quick_graph_window.h"
#include "platform/dialogs.h"
#include "platform/main_sink.h"

namespace movra {

namespace {

const QString kError = QStringLiteral(u"Ошибка");
const QString kNotBuilt = notBuiltText();

// Console setpoint tree (TForm3) and console menu tree (TForm26) windows.
const QString kPultTree = QStringLiteral("TForm3");
const QString kMenuTree = QStringLiteral("TForm26");

void appendToCaption(QMdiSubWindow* f, const QString& text) {
    if (!f || !f->widget()) return;
    QWidget* w = f->widget();
    w->setWindowTitle(w->windowTitle() + QStringLiteral(" - ") + text);
}

// A new tree window of the class, its caption naming the project.
void newTreeWindow(MainWindow& w, const QString& className) {
    QMdiSubWindow* f = w.newChild(className);
    appendToCaption(f, QFileInfo(projectFileState().ProjectPath).completeBaseName());
}

// FormMouseWheel: the first open quick-graph window takes the distance; Ctrl
// zooms its time window, Shift scrolls it, Alt changes its value axis.
void mouseWheel(MainWindow& w, int delta, Qt::KeyboardModifiers keys) {
    auto* graph = qobject_cast<QuickGraphWindow*>(w.childWindow(QStringLiteral("Form_QuickGraph")));
    if (!graph) return;
    graph->setWheelDelta(delta);
    if (keys & Qt::ControlModifier) graph->ZoomTimeWindow();
    if (keys & Qt::ShiftModifier) graph->ScrollTimeWindow();
    if (keys & Qt::AltModifier) graph->ZoomValueAxis();
}

// "Читать по группам" and "Обновлять систему параметров": the menu item's
// tick is the setting; an open setpoint window follows the item's tick.
void readOption(MainWindow& w, const QString& handler, bool ProjectSettingsState::*field) {
    if (QAction* a = w.command(handler)) projectSettings().*field = a->isChecked();
}

}  // namespace

MainCommandHooks& mainCommandHooks() {
    static MainCommandHooks h;
    return h;
}

HookList hookList(const MainCommandHooks& h) { return {requiredHook("closeLangEditor", h.closeLangEditor)}; }

void N6Click(MainWindow& w) {
    const int i = IndexOfMember(QStringLiteral(".tre"));
    if (i < 0) {
        dialogs().messageBox(QStringLiteral(u"Дерево уставок не включено в проект!"), kError, mb::IconError);
        return;
    }
    OpenTreeFile(w, projectFileState().ProjectFileList.at(i));
}

void N27Click(MainWindow& w) { newTreeWindow(w, kPultTree); }

void N60Click(MainWindow& w) { newTreeWindow(w, kMenuTree); }

void N31Click(MainWindow& w) {
    if (model().TblParam.empty()) {
        dialogs().messageBox(QStringLiteral(u"Не создана система параметров!"), kError, mb::IconError);
        return;
    }
    const int member = IndexOfMember(QStringLiteral(".tre"));
    if (member < 0) {
        N27Click(w);
        return;
    }
    const SetpointTree groups = buildConsoleTreeGroups(model().TblParam);
    if (groups.conflict) return;  // each duplicate was reported
    if (groups.groupCount == 0) {
        dialogs().messageBox(QStringLiteral(u"Не задана привязка параметров к группам!"), kError, mb::IconError);
        return;
    }
    // The first open console setpoint tree, else the project's tree file.
    QMdiSubWindow* tree = nullptr;
    for (QMdiSubWindow* f : w.ListWin().items())
        if (f->widget() && f->widget()->objectName() == componentName(kPultTree)) {
            tree = f;
            break;
        }
    if (!tree) tree = OpenTreeFile(w, projectFileState().ProjectFileList.at(member));
    if (tree) SyncPultTreeWindow(tree, groups);
}

void N32Click(MainWindow& w) {
    // A build refused by the project's language files leaves the project
    // read and compiled: the editor is where those files are written again.
    if (!mainState().ProjectBuilt && !LangFilesRefused()) {
        dialogs().showMessage(kNotBuilt);
        return;
    }
    const TProjectNastr& n = model().ProjectNastr;
    if (!n.YesSPO_Zuro07 && n.VerForZuro07 && (n.IndexProj == 5 || n.IndexProj == 6))
        dialogs().showMessage(QStringLiteral(u"В настройках нет выбора подготовки данных для СПО Зуро 07!!!!") +
                              QStringLiteral("\n\r") + QStringLiteral(u" Структура языковых данных будет нарушена."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w.openChildOrPlaceholder(QStringLiteral("TForm22"));
    QApplication::restoreOverrideCursor();
}

void BitBtn_SPOClick(MainWindow& w) {
    const TProjectNastr& n = model().ProjectNastr;
    if (n.YesSPO_Zuro07) {
        mainSink().setProgressVisible(true);
        // The console-system data that could be read are used; the log pane
        // says why the rest were not.
        try {
            ReadIniSPO();
        } catch (const std::exception& e) {
            mainSink().addLogLine(QStringLiteral(u"Данные СПО не прочитаны: ") + QString::fromLocal8Bit(e.what()), LogBlack);
        } catch (...) {
            mainSink().addLogLine(QStringLiteral(u"Данные СПО не прочитаны: неизвестная ошибка"), LogBlack);
        }
        mainSink().setProgressVisible(false);
        if (model().ProjectNastr.YesBaseID &&
            std::any_of(model().TblParam.begin(), model().TblParam.end(), [](const TParam& p) { return p.ID == 0; })) {
            dialogs().showMessage(QStringLiteral(u"В системе параметров есть неопределенные ID! Cинхронизируйте "
                                                 u"систему параметров с базой ID!!!"));
            return;
        }
        // The console data and the language editor must not edit the same texts at once.
        if (QWidget* editor = w.childWindow(QStringLiteral("Form22"))) {
            const auto& close = mainCommandHooks().closeLangEditor;
            QWidget* frame = editor->parentWidget() ? editor->parentWidget() : editor;
            if (!(close ? close(editor) : frame->close())) return;
        }
        w.execStartupWindow(QStringLiteral("TFormDanZuro07"));
    } else if (n.YesVelmar) {
        w.execStartupWindow(QStringLiteral("TFormDLL"));
    }
}

void connectMainWindowCommands(MainWindow& window) {
    MainWindow* w = &window;
    w->setCommand(cmd::ResortFunctions, [] { N38Click(); });
    w->setCommand(cmd::EnableDebug, [] { N19Click(); });
    w->setCommand(cmd::ViewUstTree, [w] { N6Click(*w); });
    w->setCommand(cmd::SyncUstTree, [w] { N31Click(*w); });
    w->setCommand(cmd::UstTree, [w] { N27Click(*w); });
    w->setCommand(cmd::Menu, [w] { N60Click(*w); });
    w->setCommand(cmd::SortMenuGroups, [w] { w->execStartupWindow(QStringLiteral("TFormSortGrp")); });
    w->setCommand(cmd::ParamSystem, [w] { w->openChildOrPlaceholder(QStringLiteral("TForm6")); });
    w->setCommand(cmd::JrnParams, [w] { w->openChildOrPlaceholder(QStringLiteral("TFormJrnPrm")); });
    w->setCommand(cmd::BaseId, [w] { w->openChildOrPlaceholder(QStringLiteral("TFormBaseID")); });
    w->setCommand(cmd::LangFile, [w] { N32Click(*w); });
    w->setCommand(cmd::Spo, [w] { BitBtn_SPOClick(*w); });
    w->setCommand(cmd::ReadByGroups, [w] { readOption(*w, cmd::ReadByGroups, &ProjectSettingsState::ReadGroup); });
    w->setCommand(cmd::Read67,
                  [w] { readOption(*w, cmd::Read67, &ProjectSettingsState::Read67Command); });
    w->setMouseWheelHandler([w](int delta, Qt::KeyboardModifiers keys) { mouseWheel(*w, delta, keys); });
    // A stop's console data come back in the console-data editor, after a
    // build (the event list is rebuilt from the netlist), as unsaved edits of
    // the project's console file of their kind.
    for (const char* tag : {"console_settings", "console_troubleshooting", "console_asu", "console_events"}) {
        const QString kind = QString::fromLatin1(tag);
        registerRecoveryOpener(
            kind, QStringLiteral(u"Подготовка данных проекта Зуро 07"), true,
            [w, kind](const QString& path) {
                if (!model().ProjectNastr.YesSPO_Zuro07) {
                    dialogs().messageBox(QStringLiteral(u"Файл восстановления %1 не открыт: в настройках проекта нет "
                                                        u"подготовки данных для СПО Зуро 07.")
                                             .arg(QDir::toNativeSeparators(path)),
                                         QStringLiteral(u"Ошибка"), mb::IconError);
                    return false;
                }
                takeConsoleRecoveryAtNextShow(kind, path);
                BitBtn_SPOClick(*w);
                return consoleRecoveryTaken();
            },
            [kind] { return consoleIniPath(consoleRecoverySuffix(kind)); });
    }
}

}  // namespace movra
