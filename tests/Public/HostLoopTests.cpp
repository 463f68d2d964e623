// The host's own loop: the main queue's descriptor wakes it when background work posts, and the
// deadline says when a timer of the main queue comes due.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <optional>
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

// Sets a timer of `delaySeconds` on the main queue from another thread and waits for the loop's
// descriptor; the deadline the loop then reads, before any run, is the timer's.
std::optional<std::chrono::steady_clock::time_point> timerSetFromAnotherThread(double delaySeconds,
                                                                               bool& fired,
                                                                               kit::TimerHandle& timer) {
    const auto before = std::chrono::steady_clock::now();
    std::thread background(
        [&] { timer = kit::MainQueue::shared().asyncAfter(delaySeconds, [&] { fired = true; }); });
    EXPECT_TRUE(hostLoopDescriptorReadable(60'000));
    background.join();
    const auto set = std::chrono::steady_clock::now();
    const auto deadline = mainQueueDeadline();
    if (deadline) {
        EXPECT_GE(*deadline, before + kit::seconds(delaySeconds));
        EXPECT_LE(*deadline, set + kit::seconds(delaySeconds));
    }
    return deadline;
}

// Only a run of the main queue fires its timers, so the deadline is read before the first run and
// stays pending until then however late the main thread is; a run fires a timer only once due. A
// timer an hour away is one that no run of the test reaches, however slow the machine.
TEST_F(HostLoopTest, ATimerSetFromAnotherThreadWakesTheLoopAndItsDeadlineBoundsTheWait) {
    bool farFired = false;
    kit::TimerHandle far;
    const auto farDeadline = timerSetFromAnotherThread(3600, farFired, far);
    ASSERT_TRUE(farDeadline.has_value());
    runMainQueuePending();
    EXPECT_FALSE(farFired) << "fired before its deadline";
    EXPECT_EQ(mainQueueDeadline(), farDeadline);
    far.cancel();

    bool fired = false;
    kit::TimerHandle timer;
    const auto deadline = timerSetFromAnotherThread(0.2, fired, timer);
    ASSERT_TRUE(deadline.has_value());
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
