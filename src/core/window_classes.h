#pragma once
// The window classes of the program, in one table: each class key ("TForm19",
// the name the open-window list in the project INI file stores), the object
// name of its instance, its caption and whether the main window creates it
// at start-up or opens it as a child on demand. Registering, opening or
// showing a window goes through this table; a key not in it is reported.
#include <QString>
#include <QStringList>

#include <vector>

namespace movra {

enum class WindowKind {
    Main,     // the main window itself
    Startup,  // created at start-up after the main window, lives until the end
    Child,    // a child of the main window, opened on demand or restored
};

struct WindowClass {
    QString key;         // "TForm19"
    QString objectName;  // "Form19"
    QString caption;     // the window's own caption; empty where it is made up at run time or not built yet
    QString role;        // what the window is, for the reader
    WindowKind kind;
};

// Every window class; the start-up windows in creation order.
const std::vector<WindowClass>& windowClasses();
// The class of a key, or nullptr (not reported).
const WindowClass* findWindowClass(const QString& key);
// The class of a key of the given kind; a key not in the table, or of another
// kind, is reported (reportUnknownKey) and gives nullptr.
const WindowClass* windowClass(const QString& key, WindowKind kind);

}  // namespace movra
