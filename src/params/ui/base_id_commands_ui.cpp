#include "params/ui/base_id_commands_ui.h"

#include <QDir>
#include <QMdiSubWindow>

#include "core/project_model.h"
#include "core/recovery_file.h"
#include "core/ui/project_window.h"
#include "core/shell_services.h"
#include "core/ui/main_window.h"
#include "core/ui/shell_window.h"
#include "params/base_id.h"
#include "params/ui/base_id_window.h"
#include "platform/dialogs.h"
#include "platform/text_file.h"

namespace movra {

void registerBaseIDWindow() {
    registerChildWindow(QStringLiteral("TFormBaseID"), [](QWidget* parent) { return new BaseIDWindow(parent); });
    // An open synchronisation window asks about the list at its own close
    // (and keeps itself on "Отмена"): only a list no window holds is asked about.
    shellServices().OfferToSaveBaseID = [] { return BaseIDWindow::openCount() > 0 || OfferToSaveBaseID(); };
    // The list a Base ID window shows is the type's it opened with: the type
    // changes only with the window closed, so that no list is shown or
    // saved under another type's name.
    projectTypeHooks().leave = [](int fromType) {
        if (BaseIDWindow::openCount() > 0) {
            dialogs().messageBox(QStringLiteral(u"Открыто окно «Base ID» со списком типа проекта %1. Закройте его, "
                                                u"затем смените тип проекта.")
                                     .arg(ProjectTypeName(fromType)),
                                 QStringLiteral(u"Предупреждение"), mb::Ok | mb::IconWarning);
            return false;
        }
        return OfferToSaveBaseIDOfType(fromType);
    };
    projectTypeHooks().enter = [](int toType) { LoadBaseIDListOfType(toType); };
}

void connectBaseIDCommands(MainWindow& window) {
    registerBaseIDWindow();
    MainWindow* w = &window;
    // A stop's Base ID list: into the synchronisation window, once a build
    // of a project with Base ID support made the lists it compares.
    registerRecoveryOpener(QStringLiteral("baseid"), QStringLiteral(u"Base ID"), true, [w](const QString& path) {
        const auto refuse = [&](const QString& why) {
            dialogs().messageBox(QStringLiteral(u"Файл восстановления %1 не открыт: %2").arg(QDir::toNativeSeparators(path), why),
                                 QStringLiteral(u"Ошибка"), mb::IconError);
            return false;
        };
        if (!model().ProjectNastr.YesBaseID) return refuse(QStringLiteral(u"в проекте нет поддержки Base ID."));
        QByteArray bytes;
        if (!readFileBytes(path, bytes)) return refuse(QStringLiteral(u"файл не прочитан."));
        std::vector<TBaseIDParam> list;
        if (DecodeBaseIDFile(bytes, list) != BaseIDDecode::Ok) return refuse(QStringLiteral(u"недопустимая структура данных."));
        QMdiSubWindow* f = w->openChild(QStringLiteral("TFormBaseID"));
        auto* win = f ? qobject_cast<BaseIDWindow*>(f->widget()) : nullptr;
        if (!win) return false;
        win->takeRecoveredList(std::move(list));
        return true;
    }, [] { return BaseIDFilePath(model().ProjectNastr.IndexProj); });
}

}  // namespace movra
