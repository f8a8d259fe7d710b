#pragma once
// Shows a parameter document's progress on the parameter window and lets
// Escape end the export.
#include <QObject>

namespace movra {

// Watches the application's key presses while an export runs: an Escape
// pressed after start() counts once (the next poll takes it); an Escape
// released or repeated from before start() — the one that closed a dialog —
// does not. Other mouse and key input is held back meanwhile, so no command
// starts inside the export, and no window closes; a modal dialog shown by the
// export gets its input and may close.
class EscapeWatcher : public QObject {
    Q_OBJECT
public:
    void start();
    void stop();
    // Handles what is waiting in the event queue, then whether Escape was
    // pressed since the last poll.
    bool poll();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool active_ = false;
    bool pressed_ = false;
    qint64 lastEvents_ = -1;
};

// Sets documentExportHooks(): progress bar "ProgressBar1", counter "Label2"
// and status panel 0 of the parameter window (class "TForm6", component
// "Form6") when it is open, and Escape through an EscapeWatcher.
void installDocumentExportHooks();

}  // namespace movra
