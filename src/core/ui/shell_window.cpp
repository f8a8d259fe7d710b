/*
 * Keeps two name-keyed tables of window factories, one for start-up windows and one for child
 * windows. Each table takes only a class that the window table lists under that kind, and a lookup
 * returns an empty factory for a name with none.
 */
#include "core/ui/shell_window.h"

#include <QHash>

#include "core/window_classes.h"

namespace movra {
namespace {
struct Registry {
    QHash<QString, WindowFactory> startup;
    QHash<QString, WindowFactory> child;
};
// A function-local static, constructed on first call, so a registration made during static
// initialisation still finds the tables ready.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

const QStringList& startupWindowClasses() {
    // Filled once, on the first call, from the window table in its order; later calls return the
    // same list.
    static const QStringList names = [] {
        QStringList out;
        for (const WindowClass& c : windowClasses())
            if (c.kind == WindowKind::Startup) out << c.key;
        return out;
    }();
    return names;
}

bool registerStartupWindow(const QString& className, WindowFactory factory) {
    if (!windowClass(className, WindowKind::Startup)) return false;
    // A second registration of the same class replaces the first factory.
    registry().startup.insert(className, std::move(factory));
    return true;
}

// An unregistered name gives an empty std::function, which the caller must test before calling it.
WindowFactory startupWindowFactory(const QString& className) { return registry().startup.value(className); }

bool registerChildWindow(const QString& className, WindowFactory factory) {
    if (!windowClass(className, WindowKind::Child)) return false;
    registry().child.insert(className, std::move(factory));
    return true;
}

WindowFactory childWindowFactory(const QString& className) { return registry().child.value(className); }

QStringList registeredWindowClasses() {
    QStringList out = registry().startup.keys() + registry().child.keys();
    out.sort();
    return out;
}

void clearWindowRegistry() {
    registry().startup.clear();
    registry().child.clear();
}

QString componentName(const QString& className) {
    // Example: "TForm8" gives "Form8"; a name without a leading T is returned unchanged.
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

}  // namespace movra
