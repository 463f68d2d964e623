// Animations: changes at once, completion on the main queue after the delay and duration.
#include <gtest/gtest.h>

#include <vector>

#include "kit/Animation.h"
#include "kit/Dispatch.h"

using namespace korvanta::kit;

namespace {

// Checks when an animation's changes and its completion happen, using a clock that moves only when
// told to. The changes must be visible as soon as the call returns, while the completion waits on
// the main queue until delay plus duration have passed. The manual clock makes it possible to stop
// just short of that moment.
class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override { useManualClock(); }
    void TearDown() override {
        MainQueue::shared().runUntilIdle();
        useSystemClock();
    }
};

TEST_F(AnimationTest, CompletionRunsOnlyOnceTheClockHasMovedTheWholeTime) {
    enum Kind { plain, withDelay, spring };
    struct Case {
        Kind kind;
        double duration, delay;
    };
    const std::vector<Case> cases = {
        {plain, 0.3, 0}, {plain, 0.25, 0}, {withDelay, 0.3, 0.2}, {spring, 0.3, 0}, {withDelay, 0.2, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.kind << " duration " << c.duration << " delay " << c.delay);
        int value = 0;
        std::vector<bool> finished;
        auto changes = [&] { value = 1; };
        auto completion = [&](bool f) { finished.push_back(f); };
        switch (c.kind) {
            case plain:
                animate(c.duration, changes, completion);
                break;
            case withDelay:
                animate(c.duration, c.delay, animationCurveEaseIn | animationAllowUserInteraction, changes,
                        completion);
                break;
            case spring:
                animateWithSpring(c.duration, c.delay, 0.9, 0.6, animationCurveEaseOut, changes, completion);
                break;
        }
        EXPECT_EQ(value, 1) << "the changes take effect at once";
        // Stops a millisecond early, then moves that last millisecond. With a delay of 1.0 and a
        // duration of 0.2, nothing may be reported at 1.199 s and one true is due at 1.2 s.
        MainQueue::shared().runFor(c.delay + c.duration - 0.001);
        EXPECT_TRUE(finished.empty());
        MainQueue::shared().runFor(0.001);
        EXPECT_EQ(finished, std::vector<bool>{true});
    }
}

TEST_F(AnimationTest, ZeroDurationStillCompletesOnALaterTurn) {
    std::vector<int> order;
    animate(
        0, [&] { order.push_back(1); }, [&](bool) { order.push_back(3); });
    // Pushed after animate() returns, so 2 lands before 3 only if a zero duration still defers its
    // completion to the queue.
    order.push_back(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

}  // namespace
