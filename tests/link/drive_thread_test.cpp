// Stopping a drive thread while the main thread's wait handles events that
// stop the same thread again (a link-down message arriving during a switch of
// the link type): the second stop finds nothing to stop, and a thread freed
// under a wait never leaves that wait touching freed memory.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <thread>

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

}  // namespace
}  // namespace movra::test
