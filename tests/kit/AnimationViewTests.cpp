// Tests of the Lottie animation view: its length from the file, playback on the clock and the
// framework's own "sparkle" drawing.
#include <gtest/gtest.h>

#include <fstream>

#include "kit/AnimationView.h"
#include "kit/Dispatch.h"
#include "kit/TempFolder.h"

namespace korvanta::kit {
namespace {

// Plays animations on a manual clock and collects what their completions report: true for a pass
// that ran out, false for one that was cut short. Tests start a view with record(), move the clock
// and compare the collected reports, so a missing, early or repeated report shows up as a
// different list. Other tests cover a file that fails to load and the pixels that are drawn.
class AnimationViewTest : public ::testing::Test {
  protected:
    void SetUp() override { useManualClock(); }
    void TearDown() override {
        // Completions from record() write into this fixture, so queued ones are run while it still
        // exists.
        MainQueue::shared().runUntilIdle();
        useSystemClock();
    }

    // The framework bundle's animation: 45 frames at 30 frames a second.
    static std::shared_ptr<AnimationView> sparkle() {
        auto view = AnimationView::named("sparkle");
        EXPECT_TRUE(view->isAnimationLoaded());
        return view;
    }

    std::vector<bool> reports;
    AnimationView::Completion record() {
        return [this](bool finished) { reports.push_back(finished); };
    }
};

TEST_F(AnimationViewTest, OnePassLastsFramesOverFrameRateOnTheClock) {
    auto view = sparkle();
    EXPECT_EQ(view->frameCount(), 45u);
    EXPECT_DOUBLE_EQ(view->frameRate(), 30);
    EXPECT_DOUBLE_EQ(view->animationDuration(), 1.5);

    view->play(record());
    EXPECT_TRUE(view->isAnimationPlaying());
    // rlottie's own duration (44 / 30 s) would already have ended the pass here.
    MainQueue::shared().runFor(1.49);
    EXPECT_TRUE(reports.empty());
    // 1.49 s at 30 frames a second is 44.7 frames, which gives frame 44, the last one when
    // counting from 0.
    EXPECT_EQ(view->currentFrame(), 44u);
    MainQueue::shared().runFor(0.02);
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(view->isAnimationPlaying());
    // Moves well past the end, so a second report or an unasked replay would be noticed.
    MainQueue::shared().runFor(5);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(AnimationViewTest, SpeedStopAndReplayEachEndAPassOnce) {
    struct Case {
        const char* name;
        double speed;
        std::function<void(AnimationView&, AnimationView::Completion)> interrupt;  // at 0.5 s
        std::vector<bool> atHalfSecond;
        std::vector<bool> afterwards;
    };
    // At double speed the 1.5 s pass takes 0.75 s, so nothing is reported at 0.5 s and true comes
    // later. Playing again at 0.5 s ends the first pass with false, and the new one ends with true
    // at 2.0 s.
    const std::vector<Case> cases = {
        {"double speed", 2, nullptr, {}, {true}},
        {"stopped", 1, [](AnimationView& v, AnimationView::Completion) { v.stop(); }, {false}, {false}},
        {"played again",
         1,
         [](AnimationView& v, AnimationView::Completion c) { v.play(std::move(c)); },
         {false},
         {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        auto view = sparkle();
        view->setAnimationSpeed(c.speed);
        view->play(record());
        MainQueue::shared().runFor(0.5);
        if (c.interrupt) c.interrupt(*view, record());
        // Delivers reports that the interruption has queued, without moving the clock on to the
        // end of the pass.
        MainQueue::shared().runUntilIdle();
        EXPECT_EQ(reports, c.atHalfSecond);
        MainQueue::shared().runFor(3);
        EXPECT_EQ(reports, c.afterwards);
    }
}

TEST_F(AnimationViewTest, LoopingReportsOnlyWhenStopped) {
    auto view = sparkle();
    view->setLoopMode(LottieLoopMode::loop);
    view->play(record());
    MainQueue::shared().runFor(4.62);
    // Three passes have gone by at this point, and the end of a pass alone reports nothing.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(view->currentFrame(), 3u);  // 4.62 s is frame 138: the fourth frame of the fourth pass
    view->stop();
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(AnimationViewTest, AFileThatCannotBeReadNeverPlays) {
    korvanta::testing::TempFolder folder;
    std::ofstream(folder / "broken.json") << R"({"v":"5.7.4","fr":30,"layers":[)";
    for (const auto& view : {AnimationView::named("no-such-animation"),
                             AnimationView::fromFile((folder / "broken.json").string())}) {
        EXPECT_FALSE(view->isAnimationLoaded());
        EXPECT_EQ(view->animationDuration(), 0);
        view->play(record());
        EXPECT_FALSE(view->isAnimationPlaying());
        // A view with nothing loaded drops the completion altogether; it does not call it with
        // false.
        MainQueue::shared().runFor(10);
        EXPECT_TRUE(reports.empty());
    }
}

// The drawing is the project's own file: its stars must appear mid-way and be gone at the start.
TEST_F(AnimationViewTest, TheSparkleDrawsStarsMidWay) {
    auto view = sparkle();
    // Counts the pixels of a 100 by 100 rendering that are not fully transparent. Reading outside
    // the image or from a failed one adds nothing.
    auto coloured = [&] {
        auto image = view->renderCurrentFrame(Size{100, 100});
        EXPECT_TRUE(image.ok());
        int count = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (auto p = image->pixelAt(x, y); p && p->a > 0) ++count;
        return count;
    };
    EXPECT_EQ(coloured(), 0);
    view->play();
    // 0.7 s is frame 21 of 45, close to the middle of the pass.
    MainQueue::shared().runFor(0.7);
    EXPECT_GT(coloured(), 100);
}

}  // namespace
}  // namespace korvanta::kit
