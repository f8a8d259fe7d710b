#include "platform/workstation.h"

#include <QLocale>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace movra {
namespace {
// Worker threads read the settings while the main window may replace them: every
// setting ever put in force stays alive (they are replaced a handful of times per
// run), and the one in force is switched atomically, so a reader never sees a
// half-written value.
std::mutex g_mutex;
std::atomic<const Workstation*> g_current{nullptr};
std::vector<std::unique_ptr<const Workstation>>& kept() {
    static std::vector<std::unique_ptr<const Workstation>> v;
    return v;
}
void install(const Workstation& w) {
    kept().push_back(std::make_unique<const Workstation>(w));
    g_current.store(kept().back().get(), std::memory_order_release);
}
}  // namespace

Workstation Workstation::fromSystem() { return fromLocale(QLocale::system()); }

Workstation Workstation::fromLocale(const QLocale& loc) {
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
    // Logs and file names want a numeric date: a locale whose short date has
    // a month name or no separator (the C locale's "d MMM yyyy") falls back.
    if (w.shortDateFormat.contains(QStringLiteral("MMM")) || w.dateSeparator.isSpace() ||
        w.dateSeparator.isNull() || !w.shortDateFormat.contains(QLatin1Char('M'))) {
        w.shortDateFormat = QStringLiteral("dd.MM.yyyy");
        w.dateSeparator = QLatin1Char('.');
    }
    // Times are hours, minutes and seconds: the long format may add the time
    // zone or an AM/PM mark, which logs never carry.
    if (w.timeSeparator.isSpace() || w.timeSeparator.isNull()) w.timeSeparator = QLatin1Char(':');
    w.longTimeFormat = QStringLiteral("HH") + w.timeSeparator + QStringLiteral("mm") + w.timeSeparator + QStringLiteral("ss");
    return w;
}

Workstation Workstation::pinned() { return Workstation{}; }

const Workstation& workstation() {
    if (const Workstation* w = g_current.load(std::memory_order_acquire)) return *w;
    std::lock_guard lock(g_mutex);
    if (!g_current.load(std::memory_order_relaxed)) install(Workstation::fromSystem());
    return *g_current.load(std::memory_order_relaxed);
}

void setWorkstation(const Workstation& w) {
    std::lock_guard lock(g_mutex);
    install(w);
}

}  // namespace movra
