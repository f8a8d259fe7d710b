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

// A clock that tests replace, so time-outs and pauses take no real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() const;
    virtual void sleepFor(Millis d);
};
Clock& systemClock();
Clock& clock();
void setClock(Clock* c);  // not owned; nullptr restores the system clock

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
    bool manual_;
    bool set_;
};

// Index of the first set event (auto-reset events are consumed), or -1 on time-out.
int waitAny(const std::vector<Event*>& events, Millis timeout);
// True when all events were set within the time-out (auto-reset ones are consumed then).
bool waitAll(const std::vector<Event*>& events, Millis timeout);

// A waitable timer with a period: wait() returns true at each period boundary
// (missed periods are not replayed), false when stop() was called.
class PeriodicTimer {
public:
    explicit PeriodicTimer(Millis period, Clock& c = clock());
    bool wait();
    // Waits at most `slice` for the next boundary: 1 boundary reached, 0 slice over, -1 stopped.
    int waitSlice(Millis slice);
    void stop();
    void setPeriod(Millis period);

private:
    Clock& clock_;
    Millis period_;
    std::chrono::steady_clock::time_point next_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopped_ = false;
};

}  // namespace movra
