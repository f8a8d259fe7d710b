// Stopping a drive thread while the main thread's wait handles events that
// stop the same thread again (a link-down message arriving during a switch of
// the link type): the second stop finds nothing to stop, and a thread freed
// under a wait never leaves that wait touching freed memory.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

#include "core/main_state.h"
#include "link/serial_link.h"

namespace movra::test {
namespace {

// Runs a while whatever it is told, so the main thread's wait handles events.
class SlowToStop : public DriveThread {
public:
    ~SlowToStop() override { TerminateAndWait(); }

protected:
    void Execute() override { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }
};

TEST(DriveThreadStop, AStopAskedAgainDuringTheWaitFindsNothingToStop) {
    std::unique_ptr<SlowToStop> slot = std::make_unique<SlowToStop>();
    slot->Start();
    int innerResult = -1;
    postToMainThread([&] { innerResult = stopAndRelease(slot) ? 1 : 0; });
    EXPECT_TRUE(stopAndRelease(slot));
    QCoreApplication::processEvents();
    EXPECT_EQ(innerResult, 0);  // the outer stop had already taken the thread
    EXPECT_EQ(slot, nullptr);
}

TEST(DriveThreadStop, AThreadFreedByAnEventDuringTheWaitEndsTheWaitCleanly) {
    // The older shape of a stop: wait on the registration, then free it. An
    // event handled during the wait does the same to the same thread.
    std::unique_ptr<SlowToStop> slot = std::make_unique<SlowToStop>();
    slot->Start();
    bool innerRan = false;
    postToMainThread([&] {
        innerRan = true;
        if (!slot) return;
        slot->Terminate();
        slot->WaitFor();
        slot.reset();
    });
    SlowToStop* raw = slot.get();
    raw->Terminate();
    raw->WaitFor();  // `raw` is freed under this wait by the event above
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(slot, nullptr);
}

// While the main thread waits for a drive operation, the main window knows
// (it is not closed under the waiting window, by the user or by a stop
// signal); a nested wait counts as one more, and each wait's end lets go.
TEST(DriveThreadStop, AWaitOnTheMainThreadIsToldWhileItLasts) {
    ASSERT_EQ(mainState().DriveWaitBusy, 0);
    SlowToStop outer, inner;
    int seenOuter = -1, seenInner = -1;
    postToMainThread([&] {
        seenOuter = mainState().DriveWaitBusy;
        inner.Start();
        inner.WaitFor();
        seenInner = mainState().DriveWaitBusy;
    });
    outer.Start();
    outer.WaitFor();
    EXPECT_EQ(seenOuter, 1);
    EXPECT_EQ(seenInner, 1);  // the inner wait over, the outer one still on
    EXPECT_EQ(mainState().DriveWaitBusy, 0);
    // A wait on another thread holds the main window back in nothing.
    SlowToStop elsewhere;
    elsewhere.Start();
    int seenElsewhere = -1;
    std::thread waiter([&] { elsewhere.WaitFor(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    seenElsewhere = mainState().DriveWaitBusy;
    waiter.join();
    EXPECT_EQ(seenElsewhere, 0);
}

}  // namespace
}  // namespace movra::test
