#include "office/ui/document_export_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>
#include <QStatusBar>

#include "core/ui/main_window.h"
#include "office/param_document.h"
#include "params/ui/param_grid_window.h"

namespace movra {

namespace {

// The window is found by its component name; "TForm6" is the class it is opened by.
ParamGridWindow* paramWindow() {
    MainWindow* w = MainWindow::instance();
    return w ? qobject_cast<ParamGridWindow*>(w->childWindow(QStringLiteral("Form6"))) : nullptr;
}

QElapsedTimer& clock() {
    static QElapsedTimer c;
    if (!c.isValid()) c.start();
    return c;
}

}  // namespace

void EscapeWatcher::start() {
    pressed_ = false;
    lastEvents_ = -1;
    if (!active_ && qApp) qApp->installEventFilter(this);
    active_ = true;
}

void EscapeWatcher::stop() {
    if (active_ && qApp) qApp->removeEventFilter(this);
    active_ = false;
    pressed_ = false;
}

bool EscapeWatcher::poll() {
    if (!active_) return false;
    // The queue is looked at every 50 ms at most: a key press is seen at
    // once for the user while a fill of thousands of rows does not slow down.
    const qint64 now = clock().elapsed();
    if (lastEvents_ < 0 || now - lastEvents_ >= 50) {
        lastEvents_ = now;
        QCoreApplication::processEvents();
    }
    const bool p = pressed_;
    pressed_ = false;
    return p;
}

bool EscapeWatcher::eventFilter(QObject* watched, QEvent* e) {
    // A message box the export shows gets its input as usual (its Escape
    // closes it and does not count).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && (w == modal || modal->isAncestorOf(w))) return false;
        if (watched->isWindowType() && modal->windowHandle() == watched) return false;
    }
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // A repeat belongs to a press that may be older than the export.
        if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) pressed_ = true;
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::Close:
        // A close of the main window (title bar, Alt+F4, session end) would
        // reset the project and free the language records the export reads;
        // no other window closes either until the export ends. Tool tips and
        // popups close as usual.
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
            e->ignore();
            return true;
        }
        return false;
    default:
        return QObject::eventFilter(watched, e);
    }
}

void installDocumentExportHooks() {
    static EscapeWatcher* watcher = new EscapeWatcher;  // lives as long as the program
    DocumentExportHooks& h = documentExportHooks();
    h.exportBegin = [] { watcher->start(); };
    h.exportEnd = [] { watcher->stop(); };
    h.escapePressed = [] { return watcher->poll(); };
    h.progressBegin = [](int maximum) {
        if (ParamGridWindow* w = paramWindow()) {
            w->progressBar()->setRange(0, maximum);
            w->progressBar()->setValue(0);
            w->progressBar()->show();
            w->counterLabel()->clear();
            w->counterLabel()->show();
        }
    };
    h.progressStep = [](int position) {
        if (ParamGridWindow* w = paramWindow()) {
            w->progressBar()->setValue(position);
            w->counterLabel()->setText(QString::number(position + 1));
            // Only the progress controls are painted during the export.
            w->progressBar()->repaint();
            w->counterLabel()->repaint();
        }
    };
    h.progressEnd = [] {
        if (ParamGridWindow* w = paramWindow()) {
            w->progressBar()->hide();
            w->counterLabel()->hide();
        }
    };
    h.status = [](const QString& text) {
        if (ParamGridWindow* w = paramWindow())
            if (auto* panel = w->statusBar()->findChild<QLabel*>()) {
                panel->setText(text);
                panel->repaint();
            }
    };
}

}  // namespace movra
