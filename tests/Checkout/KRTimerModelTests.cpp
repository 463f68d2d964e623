// The checkout countdown: what it reports and when, and how it stops.
#include <gtest/gtest.h>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "korvanta/Toolkit/KRTimerModel.h"

namespace korvanta {
namespace {

using kit::MainQueue;

// Runs a countdown model under a manual clock and compares its whole sequence of reports. The
// recorder turns both delegate callbacks into one ordered list, the finish as the word "finish",
// so a test checks order and number together. The fixture makes, wires and starts a model; the
// tests then pump the main queue, with runUntilIdle for what is due now and runFor to move the
// clock on. Clock, queue and background tasks are shared, so they are set up and cleaned around
// the tests.
class Recorder : public KRTimerModelDelegate {
  public:
    void timerDidUpdate(const std::string& text) override { events.push_back(text); }
    void timerDidFinish() override { events.push_back("finish"); }
    std::vector<std::string> events;
};

class KRTimerModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        kit::Application::shared().reset();
    }
    // Drains what the test left posted before the reset, so that no leftover block runs in the
    // next test.
    void TearDown() override {
        MainQueue::shared().runUntilIdle();
        kit::Application::shared().reset();
    }
    // Count and delegate are set before the start because the first report is the full count.
    std::shared_ptr<KRTimerModel> started(int64_t seconds) {
        auto model = std::make_shared<KRTimerModel>();
        model->totalSeconds = seconds;
        model->delegate = recorder;
        model->startTimer();
        return model;
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(KRTimerModelTest, FormatTime) {
    // Whole hours are dropped and fractions cut: 3661 is 61 minutes and 1 second, shown as 01:01.
    // A negative count keeps its sign in both parts, so -65 gives -1 and -5.
    const std::pair<double, std::string> cases[] = {
        {900, "15:00 mins"}, {899, "14:59 mins"},  {3661, "01:01 mins"}, {0, "00:00 mins"},
        {-5, "00:-5 mins"},  {59.9, "00:59 mins"}, {-65, "-1:-5 mins"},  {7200, "00:00 mins"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(KRTimerModel::formatTime(seconds), text) << seconds;
}

TEST_F(KRTimerModelTest, CountsDownOnceASecondFromStartAndFinishesOnce) {
    auto model = started(3);
    EXPECT_TRUE(model->isTimerRunning());
    MainQueue::shared().runUntilIdle();
    // The full count, and the first tick at once.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"00:03 mins", "00:02 mins"}));
    // Ticks at 1 and 2 seconds bring the count to zero, which stands for a second before the
    // finish.
    MainQueue::shared().runFor(2);
    EXPECT_EQ(recorder->events.back(), "00:00 mins");
    EXPECT_TRUE(model->isTimerRunning());
    MainQueue::shared().runFor(1);
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"00:03 mins", "00:02 mins", "00:01 mins", "00:00 mins", "finish"}));
    EXPECT_FALSE(model->isTimerRunning());
    MainQueue::shared().runFor(5);
    EXPECT_EQ(recorder->events.size(), 5u);
}

TEST_F(KRTimerModelTest, ACountAtOrBelowZeroFinishesOnTheFirstTick) {
    for (int64_t seconds : {0, -5}) {
        recorder->events.clear();
        auto model = started(seconds);
        MainQueue::shared().runUntilIdle();
        EXPECT_EQ(recorder->events, (std::vector<std::string>{KRTimerModel::formatTime(seconds), "finish"}));
    }
}

TEST_F(KRTimerModelTest, StartingTwiceKeepsOneSource) {
    auto model = started(10);
    // A second source would tick twice as often: eight ticks would leave 2 instead of 6.
    model->startTimer();
    MainQueue::shared().runFor(3);
    EXPECT_EQ(model->totalSeconds.load(), 6);  // ticks at 0, 1, 2 and 3 seconds
    EXPECT_EQ(recorder->events.front(), "00:10 mins");
    EXPECT_EQ(recorder->events.back(), "00:06 mins");
    EXPECT_EQ(kit::Application::shared().activeBackgroundTasks().size(), 1u);
}

TEST_F(KRTimerModelTest, InvalidatingIsSilentAndEndsTheBackgroundTask) {
    auto model = started(10);
    ASSERT_NE(model->backgroundTask(), kit::invalidBackgroundTask);
    MainQueue::shared().runFor(1);
    model->invalidateTimer();
    EXPECT_FALSE(model->isTimerRunning());
    EXPECT_EQ(model->backgroundTask(), kit::invalidBackgroundTask);
    EXPECT_TRUE(kit::Application::shared().activeBackgroundTasks().empty());
    // Ticks at 0 and 1 second have left the count at 8.
    auto before = recorder->events;
    MainQueue::shared().runFor(20);
    EXPECT_EQ(recorder->events, before);

    // Stopping or invalidating an idle model posts nothing.
    model->stopTimer();
    model->invalidateTimer();
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(recorder->events, before);

    // Started again, it counts on from where it stood.
    model->startTimer();
    MainQueue::shared().runUntilIdle();
    // The first new report is the count before the tick that has since lowered totalSeconds to 7,
    // hence the added 1.
    EXPECT_EQ(recorder->events[before.size()],
              KRTimerModel::formatTime(static_cast<double>(model->totalSeconds + 1)));
}

TEST_F(KRTimerModelTest, ReleasingARunningModelEndsItsBackgroundTask) {
    auto model = started(10);
    EXPECT_EQ(kit::Application::shared().activeBackgroundTasks().size(), 1u);
    model.reset();
    EXPECT_TRUE(kit::Application::shared().activeBackgroundTasks().empty());
    MainQueue::shared().runFor(3);
    // Only what was posted before the release arrives; the count does not go on.
    EXPECT_LE(recorder->events.size(), 1u);
}

TEST_F(KRTimerModelTest, AGoneDelegateMissesTheReports) {
    auto model = started(2);
    // Drops the fixture's reference while the model runs, which shows that the model does not keep
    // its delegate alive.
    recorder.reset();
    MainQueue::shared().runFor(5);  // nothing to call, nothing breaks
    EXPECT_FALSE(model->isTimerRunning());
}

}  // namespace
}  // namespace korvanta
