/*
 * Tests Event with manual or auto reset, waitAny and waitAll over several events, a replaceable
 * clock and PeriodicTimer. Waits take Millis timeouts, where 0 polls and kInfinite or a negative
 * value waits without limit. Timeouts are read from movra::clock(), so a ScopedClock holding a
 * FakeClock lets them pass on a fake advance or at a fake speed. PeriodicTimer waits for
 * boundaries spaced one period apart on the clock it is given, and stop wakes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/sync.h"

using namespace movra;
using namespace std::chrono_literals;

TEST(Event, ManualAndAutoReset) {
    // The first argument asks for manual reset; the second makes the event start set.
    Event manual(true);
    EXPECT_FALSE(manual.wait(0ms));
    manual.set();
    EXPECT_TRUE(manual.wait(0ms));
    EXPECT_TRUE(manual.wait(0ms));  // stays set
    manual.reset();
    EXPECT_FALSE(manual.isSet());

    Event autoEv(false, true);
    EXPECT_TRUE(autoEv.isSet());
    EXPECT_TRUE(autoEv.wait(0ms));
    EXPECT_FALSE(autoEv.isSet());  // consumed by the wait
    EXPECT_FALSE(autoEv.wait(10ms));
}

TEST(Event, SetFromAnotherThreadWakesWaiter) {
    Event ev;
    std::thread t([&] {
        std::this_thread::sleep_for(5ms);
        ev.set();
    });
    EXPECT_TRUE(ev.wait(kInfinite));
    t.join();
}

TEST(Event, RealTimeoutExpires) {
    Event ev;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev.wait(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// With auto reset, one set releases one of the two waiters; the other times out after 50 ms.
TEST(Event, AutoResetReleasesOneWaiterPerSet) {
    Event ev;
    std::atomic<int> woken{0};
    std::thread a([&] { woken += ev.wait(50ms) ? 1 : 0; });
    std::thread b([&] { woken += ev.wait(50ms) ? 1 : 0; });
    std::this_thread::sleep_for(5ms);
    ev.set();
    a.join();
    b.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(WaitAny, ReturnsFirstSetAndConsumesOnlyIt) {
    Event a, b(true), c;
    // waitAny returns the index of an event that is set, or -1 on time-out.
    EXPECT_EQ(waitAny({&a, &b, &c}, 0ms), -1);
    b.set();
    c.set();
    // Both b and c are set: the lower index, 1, wins, and c stays set for the next call.
    EXPECT_EQ(waitAny({&a, &b, &c}, 0ms), 1);
    EXPECT_TRUE(b.isSet());  // manual: stays
    b.reset();
    EXPECT_EQ(waitAny({&a, &b, &c}, 0ms), 2);
    EXPECT_FALSE(c.isSet());  // auto: consumed
    EXPECT_EQ(waitAny({&a, &b, &c}, 10ms), -1);
}

// Two threads hand a token back and forth through auto-reset events; a lost
// wake-up shows as a time-out.
TEST(Event, PingPongLosesNoWakeUp) {
    Event ping, pong;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            if (!ping.wait(1000ms)) ++failures;
            pong.set();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.set();
        // With a single event, waitAny returns 0 when it wakes.
        if (waitAny({&pong}, 1000ms) != 0) ++failures;
    }
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Event, NegativeTimeoutWaitsWithoutLimit) {
    Event a, b;
    std::thread t([&] {
        std::this_thread::sleep_for(5ms);
        a.set();
    });
    // Millis(-1) waits without limit; the result is the index of a in the list.
    EXPECT_EQ(waitAny({&b, &a}, Millis(-1)), 1);
    t.join();
}

TEST(WaitAny, WakesOnAnyEventFromAnotherThread) {
    Event a, b;
    std::thread t([&] {
        std::this_thread::sleep_for(5ms);
        b.set();
    });
    EXPECT_EQ(waitAny({&a, &b}, 1000ms), 1);
    t.join();
    // b is auto reset, so waitAny consumed it.
    EXPECT_FALSE(b.isSet());
}

TEST(WaitAll, NeedsEveryEventAndConsumesAutoOnesOnlyThen) {
    Event a, b(true);
    a.set();
    // a is set but b is not: the wait fails after 10 ms.
    EXPECT_FALSE(waitAll({&a, &b}, 10ms));
    EXPECT_TRUE(a.isSet());  // not consumed by a failed wait
    std::thread t([&] {
        std::this_thread::sleep_for(5ms);
        b.set();
    });
    EXPECT_TRUE(waitAll({&a, &b}, 1000ms));
    t.join();
    // After success the auto-reset a is consumed and the manual b stays set.
    EXPECT_FALSE(a.isSet());
    EXPECT_TRUE(b.isSet());
}

TEST(FakeClock, SleepAndTimeoutsTakeNoRealTime) {
    FakeClock fake;
    ScopedClock scoped(fake);
    const auto t0 = fake.now();
    movra::clock().sleepFor(5000ms);  // qualified: ::clock() from <ctime> is visible too
    // A fake sleep moves the fake clock by exactly the time asked.
    EXPECT_EQ(fake.now() - t0, 5000ms);

    Event ev;
    std::atomic<bool> done{false};
    std::atomic<bool> result{true};
    std::thread waiter([&] {
        result = ev.wait(10000ms);  // ten fake seconds
        done = true;
    });
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(done.load());
    // One millisecond short of the deadline, the waiter must still be waiting.
    fake.advance(9999ms);
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(done.load());
    fake.advance(1ms);
    // A waiter that started late (a loaded machine) took its deadline later:
    // keep time moving until it gives up, so the test cannot hang.
    for (int i = 0; i < 2000 && !done.load(); ++i) {
        std::this_thread::sleep_for(1ms);
        if (!done.load()) fake.advance(100ms);
    }
    waiter.join();
    EXPECT_FALSE(result.load());
}

TEST(FakeClock, SpeedRunsTimeFaster) {
    FakeClock fast(1000.0);  // a fake second per real millisecond
    ScopedClock scoped(fast);
    Event ev;
    const auto real0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev.wait(20000ms));  // about 20 ms of real time
    // At speed 1000, 20000 fake ms take about 20 real ms; the 5 s bound leaves room for a loaded
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - real0, 5000ms);
}

TEST(PeriodicTimer, BoundariesOnRealClock) {
    PeriodicTimer timer(10ms, systemClock());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(timer.wait());
    EXPECT_TRUE(timer.wait());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    // Right after a boundary a zero slice finds none: waitSlice returns 0 when the slice ends
    // first, and 1 when a boundary passes within it.
    EXPECT_EQ(timer.waitSlice(0ms), 0);
}

TEST(PeriodicTimer, SliceEndsBeforeBoundaryOnRealClock) {
    PeriodicTimer timer(40ms, systemClock());
    EXPECT_EQ(timer.waitSlice(5ms), 0);
    int r = 0;
    // 5 ms slices of a 40 ms period: the loop stops at the first slice that returns 1; twenty
    // slices cover more than two periods.
    for (int i = 0; i < 20 && r == 0; ++i) r = timer.waitSlice(5ms);
    EXPECT_EQ(r, 1);
}

TEST(PeriodicTimer, StopWakesWaiterAtOnce) {
    PeriodicTimer timer(60000ms, systemClock());
    std::atomic<bool> result{true};
    std::thread t([&] { result = timer.wait(); });
    std::this_thread::sleep_for(5ms);
    // stop wakes the waiter at once; wait then returns false, and waitSlice returns -1.
    timer.stop();
    t.join();  // would take a minute without the wake
    EXPECT_FALSE(result.load());
    EXPECT_EQ(timer.waitSlice(10ms), -1);
    EXPECT_TRUE(timer.isStopped());
}

TEST(PeriodicTimer, FakeClockSkipsAheadAndDropsMissedPeriods) {
    FakeClock fake;
    const auto t0 = fake.now();
    // With a default FakeClock, wait skips fake time straight to the next boundary, so each wait
    // lands on exactly i*1000 ms.
    PeriodicTimer timer(1000ms, fake);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(timer.wait());
        EXPECT_EQ(fake.now() - t0, i * 1000ms);
    }
    EXPECT_EQ(timer.waitSlice(400ms), 0);  // the slice ends before the boundary
    EXPECT_EQ(fake.now() - t0, 3400ms);
    fake.advance(2500ms);                   // 5900: boundaries 4000 and 5000 missed
    EXPECT_EQ(timer.waitSlice(0ms), 1);     // one boundary, not two
    EXPECT_EQ(timer.waitSlice(0ms), 0);
    // After 5900 the next boundary is 6000: the timer keeps its phase instead of restarting from
    // the time it caught up.
    EXPECT_TRUE(timer.wait());
    EXPECT_EQ(fake.now() - t0, 6000ms);
}

TEST(PeriodicTimer, FakeClockWithoutSkipWaitsForAdvance) {
    // With false as the second argument there is no skip: wait blocks until the test advances the
    // clock.
    FakeClock fake(0.0, false);
    PeriodicTimer timer(100ms, fake);
    std::atomic<int> ticks{0};
    std::thread t([&] {
        while (timer.wait()) ++ticks;
    });
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(ticks.load(), 0);
    fake.advance(100ms);
    // Give the waiter up to about 200 ms of real time to see the advance.
    for (int i = 0; i < 200 && ticks.load() < 1; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(ticks.load(), 1);
    // stop ends the loop, since wait then returns false.
    timer.stop();
    t.join();
}

TEST(PeriodicTimer, SetPeriodRestartsFromNow) {
    FakeClock fake;
    const auto t0 = fake.now();
    PeriodicTimer timer(1000ms, fake);
    fake.advance(300ms);
    // The new period counts from now, 300 ms, so the next boundary is at 350 ms.
    timer.setPeriod(50ms);
    EXPECT_TRUE(timer.wait());
    EXPECT_EQ(fake.now() - t0, 350ms);
}
