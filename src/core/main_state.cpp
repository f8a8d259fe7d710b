#include "core/main_state.h"

#include <memory>

namespace movra {
namespace {
std::unique_ptr<MainState>& holder() {
    static auto s = std::make_unique<MainState>();
    return s;
}
}  // namespace

MainState& mainState() { return *holder(); }

void resetMainState() { holder() = std::make_unique<MainState>(); }

void MainState::setStatusText(const QString& text) {
    // Worker threads set the text while the window holds copies of it. The old
    // text is swapped out and released here, through QString's inline reference
    // count, so its release is ordered with the copies' for every checker (the
    // library's own assignment releases it where ThreadSanitizer cannot see).
    QString next(text);
    {
        std::lock_guard lock(statusMutex_);
        statusText_.swap(next);
    }
}

QString MainState::statusText() const {
    std::lock_guard lock(statusMutex_);
    return statusText_;
}

QString MainState::exchangeStatText(int linkType) const {
    const int base = linkType == 0 ? 0 : 3;
    return exchangeStatText(ExchCounters[base].load(), ExchCounters[base + 1].load(), ExchCounters[base + 2].load());
}

QString MainState::exchangeStatText(unsigned requests, unsigned answers, unsigned errors) {
    return QStringLiteral(u"Запросов=") + QString::number(requests) + QStringLiteral(u" Ответов =") +
           QString::number(answers) + QStringLiteral(u";Ошибок=") + QString::number(errors);
}

void MainState::zeroExchCounters() {
    for (auto& c : ExchCounters) c = 0;
}

ShellLocks& shellLocks() {
    // Never destroyed: threads that outlive the main window may still hold them.
    static ShellLocks* locks = new ShellLocks;
    return *locks;
}

ConsoleImageSettings& consoleImageSettings() {
    static ConsoleImageSettings s;
    return s;
}

}  // namespace movra
