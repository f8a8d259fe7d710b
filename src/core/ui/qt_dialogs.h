#pragma once
// The Dialogs of the program: Qt message boxes and file dialogs on the main
// thread (a call from another thread waits for the main thread to answer).
// messageDlg is MessageDlgRus: title by kind, Russian captions for Yes, No and
// Cancel, centred on the main window and on top.
#include <QHash>
#include <QString>

#include <functional>

#include "platform/dialogs.h"

class QWidget;

namespace movra {

// When the program is not the active application: the main window is restored
// and brought to the front, and every modal window open over it is raised
// above it again, so that none waits for the user hidden behind it.
void bringProgramToFront(QWidget* mainWindow);

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* mainWindow = nullptr);
    void setMainWindow(QWidget* w) { main_ = w; }

    int messageBox(const QString& text, const QString& caption, int flags) override;
    int messageDlg(const QString& text, DlgKind kind, int buttons) override;
    void showMessage(const QString& text) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool modal(const QString& name, QVariant& data) override;

    // The subsystems' named modal dialogs (for example "FuncOrder"). A name with
    // no handler is accepted with its data unchanged.
    using ModalHandler = std::function<bool(QWidget* parent, QVariant& data)>;
    void registerModal(const QString& name, ModalHandler handler);

private:
    template <class F>
    auto onMainThread(F f) -> decltype(f());
    QWidget* main_;
    QHash<QString, ModalHandler> modals_;
};

// A Windows filter ("Файл NetList (*.net)|*.net|...") as a Qt name filter list.
QString qtFileFilter(const QString& windowsFilter);
// Where a file dialog opens for the proposed path: the path itself when its
// folder exists, else the same file name in the user's home folder (also for
// a bare name or none), never the program's working folder.
QString fileDialogStart(const QString& proposed);

// Loads Qt's own Russian texts (file choosers, the buttons of message boxes),
// whatever the system's language. False when the translations are not installed.
bool installRussianQtTranslations();

}  // namespace movra
