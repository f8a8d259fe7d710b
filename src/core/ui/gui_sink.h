#pragma once
// The program's MainSink: window messages become QEvents of type 1024+N posted
// to the main window (sent ones run as a blocking queued call, so the sender
// waits for the main thread); progress and log calls from other threads are
// carried over to the main thread.
#include <QEvent>
#include <QPointer>

#include <mutex>

#include "platform/main_sink.h"

namespace movra {

class MainWindow;

// A window message in the user range (the event type is the message number).
class WindowMessage : public QEvent {
public:
    WindowMessage(int msg, std::intptr_t w, std::intptr_t l) : QEvent(QEvent::Type(msg)), wParam(w), lParam(l) {}
    std::intptr_t wParam;
    std::intptr_t lParam;
};

class GuiSink : public MainSink {
public:
    explicit GuiSink(MainWindow* window);
    void post(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void showProgress(const QString& text, int position, int maximum) override;
    void setProgressVisible(bool visible) override;
    void showLogPanel() override;
    void setLogLines(const QStringList& lines, LogColor color) override;
    void addLogLine(const QString& line, LogColor color) override;
    QStringList logLines() const override;
    MainWindow* window() const { return window_; }

private:
    bool onMainThread() const;
    QPointer<MainWindow> window_;
    mutable std::mutex mutex_;
    QStringList log_;
    // The newest progress a worker thread reported; one carry-over is pending at a time.
    struct Pending {
        QString text;
        int position = 0;
        int maximum = 0;
        bool queued = false;
    } pending_;
};

}  // namespace movra
