#pragma once
// Events, waits on several events, an injectable clock and periodic timers:
// what the link and runner threads wait on.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace movra {

using Millis = std::chrono::milliseconds;
// A wait without a time-out (INFINITE). Negative time-outs mean the same.
inline constexpr Millis kInfinite = Millis::max();

// A clock that tests replace, so time-outs and pauses take no real time.
// Waits take their deadlines from the clock in force when they start.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const;
    virtual void sleepFor(Millis d);
    // How long a wait may block in real time while `span` of this clock's time is
    // left: the whole span for a real clock. A wait re-reads now() after it.
    virtual std::chrono::nanoseconds realSpan(std::chrono::nanoseconds span) const { return span; }
    // For waits on time alone (timer boundaries): a clock that may jump moves to
    // `t` at once and returns true; the real clock returns false and is waited on.
    virtual bool skipTo(TimePoint t);
};
Clock& systemClock();
Clock& clock();
void setClock(Clock* c);  // not owned; nullptr restores the system clock

// Test time. It stands still (speed 0) or runs `speed` times faster than real
// time, and jumps on advance() and sleepFor(), which take no real time and wake
// every waiter so its time-out is looked at again. Waits on events end on their
// event or when this time passes their deadline; waits on time alone (periodic
// timer boundaries) jump the time forward at once unless skipAhead is off, so a
// timer loop under a fake clock runs its periods back to back.
class FakeClock : public Clock {
public:
    explicit FakeClock(double speed = 0.0, bool skipAhead = true);
    TimePoint now() const override;
    void sleepFor(Millis d) override;  // advance(d)
    std::chrono::nanoseconds realSpan(std::chrono::nanoseconds span) const override;
    bool skipTo(TimePoint t) override;
    void advance(std::chrono::nanoseconds d);
    void setSpeed(double speed);
    void setSkipAhead(bool on);

private:
    mutable std::mutex mutex_;
    TimePoint base_;                                // fake time at realStart_
    std::chrono::steady_clock::time_point realStart_;
    double speed_;
    bool skipAhead_;
};

// Wakes every wait so it re-reads its clock (what FakeClock does when it moves).
void wakeAllWaiters();

// Puts a clock in force for a scope (tests), then restores the system clock.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// A Windows event: manual or auto reset.
class Event {
public:
    explicit Event(bool manualReset = false, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void set();
    void reset();
    bool isSet() const;
    // True when the event was set within the time-out (an auto-reset event is then reset).
    bool wait(Millis timeout);

private:
    friend int waitAny(const std::vector<Event*>&, Millis);
    friend bool waitAll(const std::vector<Event*>&, Millis);
    // Both are guarded by one mutex shared by all events and timers, whose
    // condition variable every change notifies; this is what lets one wait
    // watch several events.
    bool manual_;
    bool set_;
};

// Index of the first set event (auto-reset events are consumed), or -1 on time-out.
int waitAny(const std::vector<Event*>& events, Millis timeout);
// True when all events were set within the time-out (auto-reset ones are consumed then).
bool waitAll(const std::vector<Event*>& events, Millis timeout);

// A waitable timer with a period: wait() returns true at each period boundary
// (missed periods are not replayed), false when stop() was called. Boundaries lie
// at start + k * period on the timer's clock.
class PeriodicTimer {
public:
    explicit PeriodicTimer(Millis period, Clock& c = clock());
    bool wait();
    // Waits at most `slice` for the next boundary: 1 boundary reached, 0 slice over, -1 stopped.
    int waitSlice(Millis slice);
    void stop();
    bool isStopped() const;
    // Restarts the period from now.
    void setPeriod(Millis period);

private:
    Clock& clock_;
    Millis period_;
    Clock::TimePoint next_;
    bool stopped_ = false;
};

}  // namespace movra
