// Countdown lengths at the ends of the integer range: texts saturate and the count never wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "korvanta/Toolkit/KRTimerModel.h"

namespace korvanta {
namespace {

// Records what the model reports as one ordered list: each text as it comes, and the word "finish"
// for the end. Keeping both in the same vector lets a single comparison check the texts, their
// number and that the finish comes last.
class Texts : public KRTimerModelDelegate {
  public:
    void timerDidUpdate(const std::string& text) override { events.push_back(text); }
    void timerDidFinish() override { events.push_back("finish"); }
    std::vector<std::string> events;
};

TEST(CountdownTest, LengthsBeyondTheIntegerRangeSaturate) {
    // The largest 64-bit count leaves 7 seconds and, with the minutes also taken modulo 60, 30
    // minutes. The smallest leaves -30 and -8, as a remainder keeps the sign.
    const std::pair<double, std::string> texts[] = {
        {1e300, "30:07 mins"},
        {std::numeric_limits<double>::infinity(), "30:07 mins"},
        {-1e300, "-30:-8 mins"},
        {std::nan(""), "00:00 mins"},
    };
    for (const auto& [seconds, text] : texts) EXPECT_EQ(KRTimerModel::formatTime(seconds), text) << seconds;

    kit::useManualClock();
    kit::Application::shared().reset();
    const std::pair<int64_t, std::vector<std::string>> counts[] = {
        {std::numeric_limits<int64_t>::max(), {"30:07 mins", "30:06 mins", "30:05 mins"}},
        {std::numeric_limits<int64_t>::min(), {"-30:-8 mins", "finish"}},
    };
    for (const auto& [seconds, events] : counts) {
        auto texts = std::make_shared<Texts>();
        auto model = std::make_shared<KRTimerModel>();
        model->totalSeconds = seconds;
        model->delegate = texts;
        model->startTimer();
        kit::MainQueue::shared().runFor(1);
        EXPECT_EQ(texts->events, events) << seconds;
        // The largest count is nowhere near its end after one second, so its timer is stopped
        // before the next case.
        model->invalidateTimer();
    }
    kit::MainQueue::shared().runUntilIdle();
    kit::Application::shared().reset();
}

}  // namespace
}  // namespace korvanta
