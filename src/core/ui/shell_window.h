#pragma once
// What the main window needs of the windows of the other subsystems: the
// windows created at start-up and the child windows it opens on demand or
// restores from [OpenWindows] are made through factories that each subsystem
// registers; a window that wants the main window's messages implements
// ShellWindow.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QProgressBar;
class QWidget;

namespace movra {

struct SetpointTree;

// Implemented by windows that react to the main window's messages.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    // WM_RefreshDebug, WM_RefreshParamGrid, WM_RefreshDebugGrid (wParam = target)
    // and WM_UstWritten reach the open windows named in the message table.
    virtual void shellMessage(int msg, std::intptr_t wParam, std::intptr_t lParam) {
        (void)msg, (void)wParam, (void)lParam;
    }
    // The progress bar that WM_ProgressStep steps (console tree, drive-file read
    // and write windows).
    virtual QProgressBar* stepBar() { return nullptr; }
    // Run once right after the main window created the window as a child (the
    // graphs window selects its channels and lays itself out here).
    virtual void afterCreate() {}
    // The setpoint read/write window receives the tree of groups and numbers.
    virtual void receiveSetpointTree(const SetpointTree& tree) { (void)tree; }
};

using WindowFactory = std::function<QWidget*(QWidget* parent)>;

// The 27 windows created at start-up after the main window, in creation order
// ("TForm2" ... "TFormWait"): the start-up windows of the window table.
const QStringList& startupWindowClasses();

// A subsystem's own window for one of those classes; until one is registered
// the shell creates a least placeholder dialog. False, reported, for a class
// that is not a start-up window of the window table.
bool registerStartupWindow(const QString& className, WindowFactory factory);
WindowFactory startupWindowFactory(const QString& className);

// On-demand child windows by class ("TForm8", "TFormSocket", ...). False,
// reported, for a class that is not a child window of the window table.
bool registerChildWindow(const QString& className, WindowFactory factory);
WindowFactory childWindowFactory(const QString& className);
// Every class with a registered factory (start-up and child), sorted.
QStringList registeredWindowClasses();
void clearWindowRegistry();  // tests

// The component name of a window class: the class name without its leading "T".
QString componentName(const QString& className);

}  // namespace movra
