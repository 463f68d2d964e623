// Main-queue order, sync from background, timers on the manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Settle.h"
#include "kit/Dispatch.h"
#include "kit/MainQueueWaits.h"

using namespace korvanta::kit;

namespace {

class DispatchTest : public ::testing::Test {
  protected:
    void SetUp() override { useManualClock(); }
    void TearDown() override {
        MainQueue::shared().runUntilIdle();
        useSystemClock();
    }
};

TEST_F(DispatchTest, MainQueueRunsInOrderAndOnlyWhenPumped) {
    std::vector<int> order;
    auto& main = MainQueue::shared();
    for (int i = 0; i < 5; ++i)
        main.async([&, i] {
            order.push_back(i);
            if (i == 0) main.async([&] { order.push_back(99); });
        });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(main.runUntilIdle(), 6u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
}

TEST_F(DispatchTest, SyncFromBackgroundBlocksUntilMainRunsIt) {
    auto& main = MainQueue::shared();
    std::atomic<bool> ranOnMain{false}, returned{false};
    std::thread worker([&] {
        main.sync([&] { ranOnMain = MainQueue::isMainThread(); });
        returned = true;
    });
    EXPECT_TRUE(main.runUntil([&] { return returned.load(); }, korvanta::testing::hangSeconds));
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchTest, SerialQueueRunsOffMainInOrderAndHopsBack) {
    SerialQueue queue("test.serial");
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i)
        queue.async([&, i] {
            EXPECT_FALSE(MainQueue::isMainThread());
            EXPECT_TRUE(queue.isCurrent());
            onMain([&, i] { seen.push_back(i); });
        });
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST_F(DispatchTest, RunUntilTimesOutInsteadOfDeadlocking) {
    EXPECT_FALSE(MainQueue::shared().runUntil([] { return false; }, 0.05));
}

TEST_F(DispatchTest, RunUntilReturnsWhileTasksAndZeroDelaysKeepComing) {
    auto& main = MainQueue::shared();
    bool stop = false;
    size_t tasks = 0, delays = 0;
    std::function<void()> task = [&] {
        ++tasks;
        if (!stop) main.async(task);
    };
    std::function<void()> delay = [&] {
        ++delays;
        if (!stop) main.asyncAfter(0, delay);
    };
    main.async(task);
    main.asyncAfter(0, delay);
    // Both chains run on, yet the pump comes back as soon as the predicate holds, and at its deadline
    // (a short one: the chains keep the queue busy however long it is).
    EXPECT_TRUE(main.runUntil([&] { return tasks >= 100 && delays > 0; }, korvanta::testing::hangSeconds));
    EXPECT_FALSE(main.runUntil([] { return false; }, 0.01));
    stop = true;
    main.runUntilIdle();
}

// On the system clock, runFor comes back at its deadline however the main queue is kept busy: by a
// task that posts itself again, or by a timer whose every run outlasts its interval. Each kind of
// work ends by itself after a long while, so that a pump that waits for the queue to empty fails
// here instead of hanging.
TEST_F(DispatchTest, RunForReturnsAtItsDeadlineWhileWorkKeepsComing) {
    useSystemClock();
    auto& main = MainQueue::shared();
    constexpr size_t chainLength = 2'000'000;
    size_t tasks = 0;
    std::function<void()> task = [&] {
        if (++tasks < chainLength) main.async(task);
    };
    main.async(task);
    main.runFor(0.02);
    EXPECT_LT(tasks, chainLength) << "runFor waited for the whole chain";
    tasks = chainLength;  // the chain's next task ends it
    main.runUntilIdle();

    constexpr size_t lastRun = 2000;
    size_t runs = 0;
    TimerHandle timer;
    timer = main.scheduleRepeating(0, 0.001, [&] {
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < busyUntil) {
        }
        if (++runs == lastRun) timer.cancel();
    });
    main.runFor(0.02);
    EXPECT_FALSE(timer.isCancelled()) << "runFor waited for the timer's " << lastRun << " runs";
    timer.cancel();
    main.runUntilIdle();
}

// runUntilSettled runs what is queued, what that queues, background work and its hop back, and the
// timers due when it starts; a timer set again as it runs, its runs outlasting its interval, waits
// for the next pump, and an endless chain of tasks ends it at its deadline.
TEST_F(DispatchTest, RunUntilSettledRunsTheWorkSetGoingButNotTimersThatComeDueMeanwhile) {
    useSystemClock();
    auto& main = MainQueue::shared();
    SerialQueue background("settle-test");
    std::vector<std::string> ran;
    main.asyncAfter(0, [&] { ran.push_back("due"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    main.async([&] {
        ran.push_back("queued");
        main.async([&] { ran.push_back("hop"); });
        background.async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            main.async([&] { ran.push_back("reply"); });
        });
    });
    size_t busyRuns = 0;
    bool stopBusy = false;
    std::function<void()> busy = [&] {
        if (stopBusy) return;
        ++busyRuns;
        main.asyncAfter(0.001, busy);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    main.asyncAfter(0.001, busy);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Settled before its time-out: one that waited it out would still say it settled.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(main.runUntilSettled(korvanta::testing::hangSeconds));
    EXPECT_LT(std::chrono::steady_clock::now() - start, korvanta::testing::hangBound);
    EXPECT_EQ(ran, (std::vector<std::string>{"queued", "hop", "due", "reply"}));
    EXPECT_EQ(busyRuns, 1u);

    bool chain = true;
    std::function<void()> next = [&] {
        if (chain) main.async(next);
    };
    main.async(next);
    EXPECT_FALSE(main.runUntilSettled(0.05));
    chain = false;
    stopBusy = true;
    main.runFor(0.05);  // the busy timer's last run, which sets no other
    main.runUntilIdle();
}

TEST_F(DispatchTest, RunUntilWithAnEndlessTimeOutWaitsForThePredicate) {
    int asked = 0;
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return ++asked == 3; }, 1e20));
}

// Background work that keeps out of the main thread's way is told when a pump waits for work, and
// only then.
TEST_F(DispatchTest, BackgroundThreadsLearnWhenAMainPumpWaits) {
    auto& main = MainQueue::shared();
    bool beforeAnyPump = true;
    std::thread([&] {
        beforeAnyPump =
            waitForMainQueueToWait(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }).join();
    EXPECT_FALSE(beforeAnyPump);

    std::atomic<bool> seen{false};
    std::thread watcher([&] {
        seen = waitForMainQueueToWait(std::chrono::steady_clock::now() + korvanta::testing::hangBound);
        main.async([] {});  // wakes the pump
    });
    EXPECT_TRUE(main.runUntil([&] { return seen.load(); }, korvanta::testing::hangSeconds));
    watcher.join();
    EXPECT_FALSE(mainQueueIsWaiting());
}

TEST_F(DispatchTest, DelaysFireInDeadlineOrderOnTheManualClock) {
    auto& main = MainQueue::shared();
    std::vector<std::string> fired;
    main.asyncAfter(2.0, [&] { fired.push_back("2s"); });
    main.asyncAfter(0.5, [&] { fired.push_back("0.5s"); });
    auto cancelled = main.asyncAfter(1.0, [&] { fired.push_back("cancelled"); });
    cancelled.cancel();
    main.runFor(1.9);
    EXPECT_EQ(fired, (std::vector<std::string>{"0.5s"}));
    main.runFor(0.2);
    EXPECT_EQ(fired, (std::vector<std::string>{"0.5s", "2s"}));
}

// A cancelled delay's handler is destroyed when the scheduler drops it. What it held may schedule
// another delay as it goes (a checkout's countdown, released with the last reference to its screen).
TEST_F(DispatchTest, ADroppedHandlerMaySchedulePlainlyAsItIsDestroyed) {
    auto& main = MainQueue::shared();
    bool fired = false;
    struct SchedulesOnRelease {
        bool& fired;
        ~SchedulesOnRelease() {
            MainQueue::shared().asyncAfter(0.5, [&fired = fired] { fired = true; });
        }
    };
    auto held = std::make_shared<SchedulesOnRelease>(SchedulesOnRelease{fired});
    auto handle = main.asyncAfter(1.0, [held] {});
    held.reset();
    handle.cancel();
    main.runFor(1.0);
    EXPECT_TRUE(fired);
}

TEST_F(DispatchTest, SwitchingClocksDropsTimersScheduledOnTheOldOne) {
    // A delay left behind on the manual clock must not fire at once (or ever) on the system clock,
    // whose "now" is far past that deadline: it belongs to a test that is over.
    useManualClock().set(Duration(0));
    bool fired = false;
    auto handle = MainQueue::shared().asyncAfter(1.0, [&] { fired = true; });
    useSystemClock();
    MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(fired);
    EXPECT_TRUE(handle.isCancelled());
    useManualClock();
    MainQueue::shared().runFor(5.0);
    EXPECT_FALSE(fired);
}

TEST_F(DispatchTest, DelaysTooLongToCountNeverFireInsteadOfFiringAtOnce) {
    useManualClock().set(Duration(0));
    auto& main = MainQueue::shared();
    bool fired = false;
    main.asyncAfter(1e20, [&] { fired = true; });
    main.runFor(1.0);
    EXPECT_FALSE(fired);
    EXPECT_GT(seconds(1e20), seconds(1e9));  // saturated, still far in the future
}

TEST_F(DispatchTest, RepeatingTimerOnSerialQueueRunsFifteenMinutesInstantly) {
    SerialQueue queue("com.korv.timer");
    std::atomic<int> ticks{0};
    TimerHandle timer;
    timer = queue.scheduleRepeating(0, 1.0, [&] {
        if (++ticks == 900) timer.cancel();
    });
    Duration before = processClock().now();
    MainQueue::shared().runFor(1000);
    EXPECT_EQ(ticks.load(), 900);
    EXPECT_NEAR(toSeconds(processClock().now() - before), 1000.0, 1e-6);
}

TEST_F(DispatchTest, GroupNotifiesOnceAllLeft) {
    DispatchGroup group;
    bool notified = false;
    group.enter();
    group.enter();
    group.notify(MainQueue::shared(), [&] { notified = true; });
    group.leave();
    MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(notified);
    group.leave();
    MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(notified);
}

}  // namespace
