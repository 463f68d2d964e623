// The host's own loop: the main queue's descriptor wakes it when background work posts, and the
// deadline says when a timer of the main queue comes due.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kit/Dispatch.h"
#include "korvanta/Public/KorvantaHost.h"

namespace korvanta {
namespace {

// Whether the descriptor is readable within `milliseconds` (0: now).
bool hostLoopDescriptorReadable(int milliseconds) {
    pollfd wakeup{mainQueueDescriptor(), POLLIN, 0};
    return ::poll(&wakeup, 1, milliseconds) == 1 && (wakeup.revents & POLLIN);
}

// A host's loop waits on real time: the system clock, with nothing left from an earlier test.
class HostLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useSystemClock();
        runMainQueueUntilIdle();
        runMainQueuePending();
    }
};

TEST_F(HostLoopTest, TheDescriptorBecomesReadableWhenBackgroundWorkPostsAndIsEmptiedByARun) {
    ASSERT_TRUE(isMainThread());
    ASSERT_GE(mainQueueDescriptor(), 0);
    EXPECT_FALSE(hostLoopDescriptorReadable(0)) << "readable with nothing posted: a host would spin";
    EXPECT_EQ(mainQueueDeadline(), std::nullopt);

    std::atomic<bool> ranOnMain{false};
    std::thread background([&] { kit::MainQueue::shared().async([&] { ranOnMain = isMainThread(); }); });
    // Readable as soon as the task is posted; the bound only stops a broken descriptor hanging.
    EXPECT_TRUE(hostLoopDescriptorReadable(60'000));
    background.join();
    EXPECT_TRUE(mainQueueDeadline().has_value());
    runMainQueuePending();
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(hostLoopDescriptorReadable(0));
}

// Only a run of the main queue fires its timers, so the deadline is read before the first run and
// stays pending until then however late the main thread is; a run fires the timer only once due.
TEST_F(HostLoopTest, ATimerSetFromAnotherThreadWakesTheLoopAndItsDeadlineBoundsTheWait) {
    bool fired = false;
    const auto before = std::chrono::steady_clock::now();
    std::thread background([&] { kit::MainQueue::shared().asyncAfter(0.2, [&] { fired = true; }); });
    EXPECT_TRUE(hostLoopDescriptorReadable(60'000));
    background.join();
    const auto set = std::chrono::steady_clock::now();
    const auto deadline = mainQueueDeadline();
    ASSERT_TRUE(deadline.has_value());
    EXPECT_GE(*deadline, before + kit::seconds(0.2));
    EXPECT_LE(*deadline, set + kit::seconds(0.2));
    runMainQueuePending();
    if (std::chrono::steady_clock::now() < *deadline) {
        EXPECT_FALSE(fired) << "fired before its deadline";
        EXPECT_EQ(mainQueueDeadline(), deadline);
    }
    // A host's loop: asleep until the descriptor or the deadline, then a run of what is ready.
    for (int turn = 0; !fired && turn < 10'000; ++turn) {
        const auto now = std::chrono::steady_clock::now();
        const auto until = mainQueueDeadline().value_or(now + std::chrono::seconds(1));
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, now - now));
        (void)hostLoopDescriptorReadable(int(wait.count()));
        runMainQueuePending();
    }
    EXPECT_TRUE(fired);
    EXPECT_GE(std::chrono::steady_clock::now(), *deadline);
}

}  // namespace
}  // namespace korvanta
