#pragma once
// How headless code and worker threads reach the main window: window messages
// (posted or sent), the progress panel and the log pane. The GUI turns posts
// into queued QEvents of type 1024+N and sends into blocking queued calls;
// tests record them.

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace movra {

// A log line colour, 0xAARRGGBB.
using LogColor = std::uint32_t;
constexpr LogColor LogBlack = 0xFF000000;

constexpr int WM_USER = 1024;
constexpr int WM_RefreshDebug = WM_USER + 1;
// WM_RefreshDebug's wParam when no block ran but the function order changed:
// only the functions window refills (a graph would take a sample of no step).
constexpr std::intptr_t kRefreshFunctionOrder = 1;
constexpr int WM_ProjectFile = WM_USER + 2;
constexpr int WM_RefreshParamGrid = WM_USER + 3;
constexpr int WM_RefreshDebugGrid = WM_USER + 4;
constexpr int WM_StatusText = WM_USER + 5;
constexpr int WM_ProgressStep = WM_USER + 6;
constexpr int WM_ExchangeStat = WM_USER + 7;
constexpr int WM_UstWritten = WM_USER + 8;
constexpr int WM_ExchangeMode = WM_USER + 9;
constexpr int WM_LinkState = WM_USER + 100;

class MainSink {
public:
    virtual ~MainSink() = default;
    // PostMessage: queued, returns at once.
    virtual void post(int msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // SendMessage: the caller waits until the main thread has handled it.
    virtual std::intptr_t send(int msg, std::intptr_t wParam, std::intptr_t lParam) = 0;
    // ShowProgress (text, position, maximum); silent while the panel is hidden.
    virtual void showProgress(const QString& text, int position, int maximum) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    // The log pane: ShowLogPanel, and its lines with their colour.
    virtual void showLogPanel() = 0;
    virtual void setLogLines(const QStringList& lines, LogColor color) = 0;  // replaces the content
    virtual void addLogLine(const QString& line, LogColor color) = 0;
    virtual QStringList logLines() const = 0;
};

// The one MainSink of the process. Starts as a RecordingSink.
MainSink& mainSink();
void setMainSink(MainSink* sink);  // not owned; nullptr restores the default

// Records everything; thread-safe. Used by tests and the headless tools.
class RecordingSink : public MainSink {
public:
    struct Message {
        int msg;
        std::intptr_t wParam;
        std::intptr_t lParam;
        bool sent;
    };
    struct Progress {
        QString text;
        int position;
        int maximum;
    };
    void post(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    std::intptr_t send(int msg, std::intptr_t wParam, std::intptr_t lParam) override;
    void showProgress(const QString& text, int position, int maximum) override;
    void setProgressVisible(bool visible) override;
    void showLogPanel() override;
    void setLogLines(const QStringList& lines, LogColor color) override;
    void addLogLine(const QString& line, LogColor color) override;
    QStringList logLines() const override;

    std::vector<Message> messages() const;
    std::vector<Progress> progress() const;
    bool logPanelShown() const;
    LogColor logColor() const;
    void clear();
    // Called with each new log line (the headless build prints them).
    std::function<void(const QString&)> onLogLine;
    // Answer of send(); default 0.
    std::function<std::intptr_t(int, std::intptr_t, std::intptr_t)> onSend;

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<Progress> progress_;
    QStringList log_;
    LogColor logColor_ = LogBlack;
    bool logShown_ = false;
    bool progressVisible_ = true;
};

// Drops everything: for benchmarks and tools that must not keep what they are told.
class NullSink : public MainSink {
public:
    void post(int, std::intptr_t, std::intptr_t) override {}
    std::intptr_t send(int, std::intptr_t, std::intptr_t) override { return 0; }
    void showProgress(const QString&, int, int) override {}
    void setProgressVisible(bool) override {}
    void showLogPanel() override {}
    void setLogLines(const QStringList&, LogColor) override {}
    void addLogLine(const QString&, LogColor) override {}
    QStringList logLines() const override { return {}; }
};

// Keeps a node-by-node progress report cheap: forwards to ShowProgress only when
// the position moved by at least 1/200 of the maximum or 50 ms passed, and
// always for the first and the last position.
class ProgressThrottle {
public:
    explicit ProgressThrottle(MainSink& sink, std::chrono::milliseconds minInterval = std::chrono::milliseconds(50));
    void report(const QString& text, int position, int maximum);

private:
    MainSink& sink_;
    std::chrono::milliseconds minInterval_;
    std::chrono::steady_clock::time_point last_{};
    int lastPos_ = -1;
    int lastMax_ = -1;
};

}  // namespace movra
