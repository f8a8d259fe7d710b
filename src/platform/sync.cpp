#include "platform/sync.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace movra {
namespace {

using std::chrono::nanoseconds;
using std::chrono::steady_clock;

// One mutex and condition variable for every event and timer: a wait on several
// events sleeps on it and every change notifies it. The link and runner threads
// are few, so waking them all on a change costs nothing that matters.
struct Hub {
    std::mutex mutex;
    std::condition_variable cv;
};

Hub& hub() {
    static Hub h;
    return h;
}

std::atomic<Clock*> g_clock{nullptr};

// Longer than this is treated as no time-out (and keeps the deadline arithmetic
// far from overflow).
constexpr Millis kLongest = std::chrono::hours(24 * 365 * 100);

bool isInfinite(Millis timeout) { return timeout.count() < 0 || timeout >= kLongest; }

// Waits on the hub until ready() (called under the lock) is true or the clock
// passes the deadline.
template <class Ready>
bool waitHub(std::unique_lock<std::mutex>& lk, Clock& c, Millis timeout, Ready ready) {
    if (ready()) return true;
    if (timeout.count() == 0) return false;
    const bool infinite = isInfinite(timeout);
    const Clock::TimePoint deadline = infinite ? Clock::TimePoint::max() : c.now() + timeout;
    for (;;) {
        const Clock::TimePoint now = c.now();
        if (!infinite && now >= deadline) return false;
        const nanoseconds span = infinite ? nanoseconds(std::chrono::hours(1)) : nanoseconds(deadline - now);
        hub().cv.wait_for(lk, std::max(c.realSpan(span), nanoseconds(1000)));
        if (ready()) return true;
    }
}

}  // namespace

// ---- Clock ----

Clock::TimePoint Clock::now() const { return steady_clock::now(); }

void Clock::sleepFor(Millis d) {
    if (d.count() > 0) std::this_thread::sleep_for(d);
}

bool Clock::skipTo(TimePoint) { return false; }

Clock& systemClock() {
    static Clock c;
    return c;
}

Clock& clock() {
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void setClock(Clock* c) {
    g_clock.store(c, std::memory_order_release);
    wakeAllWaiters();
}

void wakeAllWaiters() {
    // Taking the mutex orders this wake after any waiter's last look at its clock.
    { std::lock_guard lock(hub().mutex); }
    hub().cv.notify_all();
}

// ---- FakeClock ----

FakeClock::FakeClock(double speed, bool skipAhead)
    : base_(steady_clock::now()), realStart_(steady_clock::now()), speed_(speed), skipAhead_(skipAhead) {}

Clock::TimePoint FakeClock::now() const {
    std::lock_guard lock(mutex_);
    if (speed_ <= 0) return base_;
    const auto real = steady_clock::now() - realStart_;
    return base_ + std::chrono::duration_cast<nanoseconds>(real * speed_);
}

void FakeClock::sleepFor(Millis d) {
    if (d.count() > 0) advance(d);
}

nanoseconds FakeClock::realSpan(nanoseconds span) const {
    std::lock_guard lock(mutex_);
    // Standing still, only advance() ends the wait; the long slice is a safety net.
    if (speed_ <= 0) return std::chrono::seconds(1);
    return std::chrono::duration_cast<nanoseconds>(span / speed_);
}

bool FakeClock::skipTo(TimePoint t) {
    {
        std::lock_guard lock(mutex_);
        if (!skipAhead_) return false;
    }
    const TimePoint n = now();
    if (t > n) advance(t - n);
    return true;
}

void FakeClock::advance(nanoseconds d) {
    {
        std::lock_guard lock(mutex_);
        if (d.count() > 0) base_ += d;
    }
    wakeAllWaiters();
}

void FakeClock::setSpeed(double speed) {
    {
        std::lock_guard lock(mutex_);
        // Keep the current fake time, change only how it runs from here.
        const auto realNow = steady_clock::now();
        if (speed_ > 0) base_ += std::chrono::duration_cast<nanoseconds>((realNow - realStart_) * speed_);
        realStart_ = realNow;
        speed_ = speed;
    }
    wakeAllWaiters();
}

void FakeClock::setSkipAhead(bool on) {
    std::lock_guard lock(mutex_);
    skipAhead_ = on;
}

// ---- Event ----

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

void Event::set() {
    {
        std::lock_guard lock(hub().mutex);
        set_ = true;
    }
    hub().cv.notify_all();
}

void Event::reset() {
    std::lock_guard lock(hub().mutex);
    set_ = false;
}

bool Event::isSet() const {
    std::lock_guard lock(hub().mutex);
    return set_;
}

bool Event::wait(Millis timeout) {
    Clock& c = clock();
    std::unique_lock lk(hub().mutex);
    if (!waitHub(lk, c, timeout, [this] { return set_; })) return false;
    if (!manual_) set_ = false;
    return true;
}

int waitAny(const std::vector<Event*>& events, Millis timeout) {
    if (events.empty()) return -1;
    Clock& c = clock();
    std::unique_lock lk(hub().mutex);
    int index = -1;
    const bool ok = waitHub(lk, c, timeout, [&] {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->set_) {
                index = int(i);
                return true;
            }
        }
        return false;
    });
    if (!ok) return -1;
    if (!events[size_t(index)]->manual_) events[size_t(index)]->set_ = false;
    return index;
}

bool waitAll(const std::vector<Event*>& events, Millis timeout) {
    if (events.empty()) return true;
    Clock& c = clock();
    std::unique_lock lk(hub().mutex);
    const bool ok = waitHub(lk, c, timeout, [&] {
        return std::all_of(events.begin(), events.end(), [](const Event* e) { return e->set_; });
    });
    if (!ok) return false;
    for (Event* e : events)
        if (!e->manual_) e->set_ = false;
    return true;
}

// ---- PeriodicTimer ----

PeriodicTimer::PeriodicTimer(Millis period, Clock& c)
    : clock_(c), period_(std::max(period, Millis(1))), next_(c.now() + period_) {}

bool PeriodicTimer::wait() {
    for (;;) {
        const int r = waitSlice(kInfinite);
        if (r != 0) return r > 0;
    }
}

int PeriodicTimer::waitSlice(Millis slice) {
    std::unique_lock lk(hub().mutex);
    const bool infinite = isInfinite(slice);
    const Clock::TimePoint sliceEnd = infinite ? Clock::TimePoint::max() : clock_.now() + std::max(slice, Millis(0));
    for (;;) {
        if (stopped_) return -1;
        const Clock::TimePoint now = clock_.now();
        if (now >= next_) {
            // Missed boundaries are not replayed: the next one is the first after now.
            const auto behind = (now - next_) / period_;
            next_ += period_ * (behind + 1);
            return 1;
        }
        if (now >= sliceEnd) return 0;
        const Clock::TimePoint target = std::min(next_, sliceEnd);
        lk.unlock();
        const bool skipped = clock_.skipTo(target);
        lk.lock();
        if (skipped) continue;
        hub().cv.wait_for(lk, std::max(clock_.realSpan(target - now), nanoseconds(1000)));
    }
}

void PeriodicTimer::stop() {
    {
        std::lock_guard lock(hub().mutex);
        stopped_ = true;
    }
    hub().cv.notify_all();
}

bool PeriodicTimer::isStopped() const {
    std::lock_guard lock(hub().mutex);
    return stopped_;
}

void PeriodicTimer::setPeriod(Millis period) {
    {
        std::lock_guard lock(hub().mutex);
        period_ = std::max(period, Millis(1));
        next_ = clock_.now() + period_;
    }
    hub().cv.notify_all();
}

}  // namespace movra
