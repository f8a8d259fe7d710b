#include "platform/workstation.h"

#include <QLocale>

#include <mutex>

namespace movra {
namespace {
std::mutex g_mutex;
Workstation& current() {
    static Workstation w = Workstation::fromSystem();
    return w;
}
}  // namespace

Workstation Workstation::fromSystem() {
    const QLocale loc = QLocale::system();
    Workstation w;
    if (!loc.decimalPoint().isEmpty()) w.decimalSeparator = loc.decimalPoint().at(0);
    if (!loc.groupSeparator().isEmpty()) w.thousandSeparator = loc.groupSeparator().at(0);
    w.shortDateFormat = loc.dateFormat(QLocale::ShortFormat);
    w.longTimeFormat = loc.timeFormat(QLocale::LongFormat);
    // The date separator is the first non-letter of the short date format.
    for (QChar c : w.shortDateFormat) {
        if (!c.isLetter()) {
            w.dateSeparator = c;
            break;
        }
    }
    for (QChar c : w.longTimeFormat) {
        if (!c.isLetter()) {
            w.timeSeparator = c;
            break;
        }
    }
    return w;
}

Workstation Workstation::pinned() { return Workstation{}; }

const Workstation& workstation() {
    std::lock_guard lock(g_mutex);
    return current();
}

void setWorkstation(const Workstation& w) {
    std::lock_guard lock(g_mutex);
    current() = w;
}

}  // namespace movra
