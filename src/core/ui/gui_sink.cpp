/*
 * Serves the program's MainSink calls by forwarding them to the MainWindow, held through a
 * QPointer so that calls made after the window is gone do nothing. Each method calls the window
 * directly when it runs on the window's thread and otherwise queues a call to it. send is the only
 * call that waits for the main thread. Progress reports from a worker are coalesced through
 * pending_, and the log lines are also kept in log_ under mutex_ so that logLines can be read from
 * any thread.
 */
#include "core/ui/gui_sink.h"

#include <QCoreApplication>
#include <QThread>

#include "core/ui/main_window.h"

namespace movra {

GuiSink::GuiSink(MainWindow* window) : window_(window) {}

// Compares against the thread the window lives in; callers check the window pointer first.
bool GuiSink::onMainThread() const { return QThread::currentThread() == window_->thread(); }

void GuiSink::post(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    // Does not wait: the posted event's type is the message number, and Qt takes ownership of the
    // event.
    if (window_) QCoreApplication::postEvent(window_, new WindowMessage(msg, wParam, lParam));
}

std::intptr_t GuiSink::send(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    MainWindow* w = window_;
    if (!w) return 0;
    // On the main thread a blocking queued call would wait on itself forever, so the handler is
    // called directly.
    if (onMainThread()) return w->handleMessage(msg, wParam, lParam);
    std::intptr_t result = 0;
    // Capturing by reference is sound because this thread blocks until the lambda has written
    // result.
    QMetaObject::invokeMethod(w, [&] { result = w->handleMessage(msg, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

void GuiSink::showProgress(const QString& text, int position, int maximum) {
    MainWindow* w = window_;
    if (!w) return;
    if (onMainThread()) {
        w->ShowProgress(text, position, maximum);
        return;
    }
    // A worker may report node by node: keep only the newest report and carry
    // one over at a time.
    std::lock_guard lock(mutex_);
    pending_.text = text;
    pending_.position = position;
    pending_.maximum = maximum;
    // A carry-over is already queued and will read these newest values when it runs: reports 1, 2
    // and 3 made before the main thread gets to it produce one ShowProgress with 3.
    if (pending_.queued) return;
    pending_.queued = true;
    QMetaObject::invokeMethod(
        w,
        [this, w] {
            Pending p;
            {
                std::lock_guard l(mutex_);
                // Copied under the lock and shown after it is released, so ShowProgress never runs
                // while a worker waits on mutex_.
                p = pending_;
                // Cleared so that the next report queues a new carry-over.
                pending_.queued = false;
            }
            w->ShowProgress(p.text, p.position, p.maximum);
        },
        Qt::QueuedConnection);
}

void GuiSink::setProgressVisible(bool visible) {
    MainWindow* w = window_;
    if (!w) return;
    if (onMainThread()) w->setProgressVisible(visible);
    else QMetaObject::invokeMethod(w, [w, visible] { w->setProgressVisible(visible); }, Qt::QueuedConnection);
}

void GuiSink::showLogPanel() {
    MainWindow* w = window_;
    if (!w) return;
    if (onMainThread()) w->ShowLogPanel();
    else QMetaObject::invokeMethod(w, [w] { w->ShowLogPanel(); }, Qt::QueuedConnection);
}

void GuiSink::setLogLines(const QStringList& lines, LogColor color) {
    {
        std::lock_guard lock(mutex_);
        // The stored lines change even when the window is gone, so logLines still returns them.
        log_ = lines;
    }
    MainWindow* w = window_;
    if (!w) return;
    if (onMainThread()) w->setLogText(lines, color);
    else QMetaObject::invokeMethod(w, [w, lines, color] { w->setLogText(lines, color); }, Qt::QueuedConnection);
}

void GuiSink::addLogLine(const QString& line, LogColor color) {
    {
        std::lock_guard lock(mutex_);
        // Appended under the lock, because workers and the main thread both append.
        log_ << line;
    }
    MainWindow* w = window_;
    if (!w) return;
    if (onMainThread()) w->appendLogLine(line, color);
    else QMetaObject::invokeMethod(w, [w, line, color] { w->appendLogLine(line, color); }, Qt::QueuedConnection);
}

QStringList GuiSink::logLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}

}  // namespace movra
