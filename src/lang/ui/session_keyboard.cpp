/*
 * Reads the session's XKB layout names from the root window's rules-names property, and gets or
 * locks the active XKB group, all through the X display that Qt's X11 native interface exposes.
 * When that display cannot be had, the functions return an empty list, -1 and false. Builds
 * without X11 support return the same values unconditionally.
 */
#include "lang/ui/session_keyboard.h"

#include <QGuiApplication>

#if defined(MOVRA_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace movra {

#if defined(MOVRA_HAVE_X11)
namespace {

// Null when there is no QGuiApplication or Qt is not running on X11, so each caller checks it
// before any Xlib call.
Display* display() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

}  // namespace

QStringList SessionKeyboard::layouts() {
    Display* d = display();
    if (!d) return {};
    // The rules names of the root window: rules, model, layouts, variants,
    // options, each ended by a NUL; the layouts are separated by commas.
    const Atom names = XInternAtom(d, "_XKB_RULES_NAMES", True);
    // With only_if_exists set to True, XInternAtom returns None rather than creating the atom,
    // which means no session has published these names.
    if (names == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), names, 0, 1024, False, XA_STRING, &type, &format, &count, &after,
                           &data) != Success ||
        !data)
        return {};
    // The bytes are copied into the QByteArray before XFree releases them. Split on NUL, index 2
    // holds the layouts and index 3 the variants.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count)).split('\0');
    XFree(data);
    if (parts.size() < 3) return {};
    QStringList out;
    const QStringList layouts = QString::fromLatin1(parts.at(2)).split(QLatin1Char(','));
    const QStringList variants =
        parts.size() > 3 ? QString::fromLatin1(parts.at(3)).split(QLatin1Char(',')) : QStringList();
    for (int i = 0; i < layouts.size(); ++i) {
        const QString v = i < variants.size() ? variants.at(i).trimmed() : QString();
        // Layouts "us,de" with variants ",neo" give "us" and "de(neo)"; layouts with no variant
        // entry stay plain.
        out << (v.isEmpty() ? layouts.at(i).trimmed() : layouts.at(i).trimmed() + QLatin1Char('(') + v + QLatin1Char(')'));
    }
    return out;
}

int SessionKeyboard::group() {
    Display* d = display();
    if (!d) return -1;
    XkbStateRec state{};
    if (XkbGetState(d, XkbUseCoreKbd, &state) != Success) return -1;
    return int(state.group);
}

bool SessionKeyboard::lockGroup(int group) {
    Display* d = display();
    // Only groups 0..3 are passed on. XFlush sends the queued request at once, and ok only tells
    // that the request was made.
    if (!d || group < 0 || group > 3) return false;
    const bool ok = XkbLockGroup(d, XkbUseCoreKbd, unsigned(group));
    XFlush(d);
    return ok;
}

#else

QStringList SessionKeyboard::layouts() { return {}; }
int SessionKeyboard::group() { return -1; }
bool SessionKeyboard::lockGroup(int) { return false; }

#endif

}  // namespace movra
