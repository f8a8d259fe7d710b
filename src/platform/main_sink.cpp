/*
 * Returns the sink that setMainSink installed, or a process-wide RecordingSink when none is set.
 * RecordingSink keeps posted and sent messages, progress reports and log lines under one mutex,
 * and its getters return copies. The send and log callbacks run after the lock is released.
 * ProgressThrottle sits in front of any sink and forwards only some progress reports.
 */
#include "platform/main_sink.h"

#include <atomic>

namespace movra {
namespace {
RecordingSink& defaultSink() {
    static RecordingSink s;
    return s;
}
std::atomic<MainSink*> g_sink{nullptr};
}  // namespace

MainSink& mainSink() {
    MainSink* s = g_sink.load();
    // A null pointer, including the initial one or setMainSink(nullptr), falls back to the
    // recording sink.
    return s ? *s : defaultSink();
}

void setMainSink(MainSink* sink) { g_sink.store(sink); }

void RecordingSink::post(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    std::lock_guard lock(mutex_);
    messages_.push_back({msg, wParam, lParam, false});
}

std::intptr_t RecordingSink::send(int msg, std::intptr_t wParam, std::intptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({msg, wParam, lParam, true});
    }
    // The lock is already released when onSend runs; with no onSend set, the result is 0.
    return onSend ? onSend(msg, wParam, lParam) : 0;
}

void RecordingSink::showProgress(const QString& text, int position, int maximum) {
    std::lock_guard lock(mutex_);
    // Reports made while progress is hidden are dropped, not queued for later.
    if (progressVisible_) progress_.push_back({text, position, maximum});
}

void RecordingSink::setProgressVisible(bool visible) {
    std::lock_guard lock(mutex_);
    progressVisible_ = visible;
}

void RecordingSink::showLogPanel() {
    std::lock_guard lock(mutex_);
    logShown_ = true;
}

void RecordingSink::setLogLines(const QStringList& lines, LogColor color) {
    {
        std::lock_guard lock(mutex_);
        log_ = lines;
        logColor_ = color;
    }
    if (onLogLine)
        for (const auto& l : lines) onLogLine(l);
}

void RecordingSink::addLogLine(const QString& line, LogColor color) {
    {
        std::lock_guard lock(mutex_);
        log_ << line;
        logColor_ = color;
    }
    if (onLogLine) onLogLine(line);
}

QStringList RecordingSink::logLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<RecordingSink::Message> RecordingSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<RecordingSink::Progress> RecordingSink::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

bool RecordingSink::logPanelShown() const {
    std::lock_guard lock(mutex_);
    return logShown_;
}

LogColor RecordingSink::logColor() const {
    std::lock_guard lock(mutex_);
    return logColor_;
}

void RecordingSink::clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    progress_.clear();
    log_.clear();
    logShown_ = false;
    // clear() makes progress visible again but leaves logColor_ as it was.
    progressVisible_ = true;
}

ProgressThrottle::ProgressThrottle(MainSink& sink, std::chrono::milliseconds minInterval)
    : sink_(sink), minInterval_(minInterval) {}

void ProgressThrottle::report(const QString& text, int position, int maximum) {
    const auto now = std::chrono::steady_clock::now();
    // For maximum 1000 the step is 5; for any maximum up to 200 it is 1.
    const int step = maximum > 200 ? maximum / 200 : 1;
    // The first report (lastPos_ below zero), the final one and one with a new maximum always
    // pass.
    const bool edge = lastPos_ < 0 || position >= maximum || maximum != lastMax_;
    // Any other report passes when it has advanced by a step or the interval has elapsed.
    if (!edge && position - lastPos_ < step && now - last_ < minInterval_) return;
    last_ = now;
    lastPos_ = position;
    lastMax_ = maximum;
    sink_.showProgress(text, position, maximum);
}

}  // namespace movra
