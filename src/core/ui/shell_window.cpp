#include "core/ui/shell_window.h"

#include <QHash>

namespace movra {
namespace {
struct Registry {
    QHash<QString, WindowFactory> startup;
    QHash<QString, WindowFactory> child;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

const QStringList& startupWindowClasses() {
    static const QStringList names{
        QStringLiteral("TForm2"),           QStringLiteral("TForm5"),           QStringLiteral("TForm15"),
        QStringLiteral("TFormEnterYear"),   QStringLiteral("TForm20"),          QStringLiteral("TFormSetParams"),
        QStringLiteral("TFormSelectVer"),   QStringLiteral("TFormFunctional"),  QStringLiteral("TForm19"),
        QStringLiteral("TForm21"),          QStringLiteral("TForm_EditJrnRec"), QStringLiteral("TFormInputNumFile"),
        QStringLiteral("TFormSortGrp"),     QStringLiteral("TFMovra_EdIzm"),    QStringLiteral("TForm23"),
        QStringLiteral("TForm24"),          QStringLiteral("TForm25"),          QStringLiteral("TFormAtrib"),
        QStringLiteral("TFormDLL"),         QStringLiteral("TFormDanZuro07"),   QStringLiteral("TForm27"),
        QStringLiteral("TForm_NastrKartReg"), QStringLiteral("TF_ShowKartReg"), QStringLiteral("TFormVixKartReg"),
        QStringLiteral("TFormVxKartReg"),   QStringLiteral("TFormTablClient"),  QStringLiteral("TFormWait")};
    return names;
}

void registerStartupWindow(const QString& className, WindowFactory factory) {
    registry().startup.insert(className, std::move(factory));
}

WindowFactory startupWindowFactory(const QString& className) { return registry().startup.value(className); }

void registerChildWindow(const QString& className, WindowFactory factory) {
    registry().child.insert(className, std::move(factory));
}

WindowFactory childWindowFactory(const QString& className) { return registry().child.value(className); }

void clearWindowRegistry() {
    registry().startup.clear();
    registry().child.clear();
}

QString componentName(const QString& className) {
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

}  // namespace movra
