/*
 * Builds a timer that closes a thread-served window, or its frame, once idle.
 */
#include "online/ui/runner_placement.h"

#include <QTimer>
#include <QWidget>

namespace movra {

QTimer* closeWhenIdleTimer(QWidget* window, std::function<bool()> busy) {
    auto* t = new QTimer(window);
    t->setInterval(100);
    QObject::connect(t, &QTimer::timeout, window, [window, t, busy = std::move(busy)] {
        // While busy the timer keeps polling; once idle it stops, then closes once.
        if (busy()) return;
        t->stop();
        (window->parentWidget() ? window->parentWidget() : window)->close();
    });
    return t;
}

}  // namespace movra
