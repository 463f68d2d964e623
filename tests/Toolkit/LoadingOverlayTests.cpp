// Tests of the shared loading overlay.
#include <gtest/gtest.h>

#include "kit/Application.h"
#include "kit/Window.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {
namespace {

// Runs the one shared loading overlay against a new window and a view that fills it, checking when
// it appears, how it looks and where it sits. The overlay object lives as long as the process, so
// its flag and its views carry over from one test to the next. Teardown therefore takes it down
// and resets the shared application, whose screen size one test changes. Tests that expect to see
// the overlay make a window key first, because showing it without one does nothing.
class LoadingOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<kit::Window>();
        screen = std::make_shared<kit::View>(window->bounds());
        window->addSubview(screen);
    }
    void TearDown() override {
        overlay.hideOverlay();
        kit::Application::shared().reset();
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::View> screen;
    LoadingOverlay& overlay = LoadingOverlay::shared();
};

TEST_F(LoadingOverlayTest, WithoutAKeyWindowNothingIsShown) {
    // The window exists but was never made key.
    overlay.showOverlay(screen);
    EXPECT_FALSE(overlay.isShowing);
    EXPECT_TRUE(screen->subviews().empty());
    // The overlay's view exists even while nothing is shown; a null superview means it was
    // attached nowhere.
    EXPECT_EQ(overlay.overlayView->superview(), nullptr);
}

TEST_F(LoadingOverlayTest, ShowingTwiceGivesOneOverlayAndOneHideRemovesIt) {
    window->makeKeyAndVisible();
    overlay.showOverlay(screen);
    overlay.showOverlay(screen);
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(screen->subviews().size(), 1u);
    EXPECT_EQ(screen->subviews()[0], overlay.overlayView);
    EXPECT_TRUE(overlay.isShowing);

    const auto& dim = *overlay.overlayView;
    EXPECT_EQ(dim.frame(), kit::Application::shared().screenBounds());
    EXPECT_EQ(dim.backgroundColor(), kit::Color::black());
    EXPECT_EQ(dim.alpha(), 0.4);
    const auto& spinner = *overlay.activityIndicator;
    EXPECT_EQ(spinner.superview(), overlay.overlayView);
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_EQ(spinner.color(), kit::Color::white());
    EXPECT_EQ(spinner.style(), kit::ActivityIndicator::Style::medium);
    EXPECT_EQ(spinner.backgroundColor(), kit::Color::clear());

    overlay.hideOverlay();
    EXPECT_FALSE(overlay.isShowing);
    EXPECT_TRUE(screen->subviews().empty());
    EXPECT_FALSE(spinner.isAnimating());
    // Hiding again is harmless; showing again brings back the same views, animating.
    overlay.hideOverlay();
    overlay.showOverlay(screen);
    EXPECT_EQ(screen->subviews().back(), overlay.overlayView);
    EXPECT_TRUE(overlay.activityIndicator->isAnimating());
}

TEST_F(LoadingOverlayTest, ShowingOnAnotherViewMovesTheSameOverlay) {
    window->makeKeyAndVisible();
    auto other = std::make_shared<kit::View>(window->bounds());
    window->addSubview(other);
    overlay.showOverlay(screen);
    overlay.showOverlay(other);
    // No hide comes between the two calls: attaching the overlay to the second view must also take
    // it off the first.
    EXPECT_TRUE(screen->subviews().empty());
    ASSERT_EQ(other->subviews().size(), 1u);
    EXPECT_EQ(other->subviews()[0], overlay.overlayView);
}

TEST_F(LoadingOverlayTest, SpinnerCentresOnTheKeyWindowOnAnInsetScreen) {
    kit::Application::shared().setScreenSize(kit::Size{400, 800});
    window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    // The dialog look: the checkout covers the lower four fifths.
    auto inset = std::make_shared<kit::View>(kit::Rect(0, 160, 400, 640));
    window->addSubview(inset);
    overlay.showOverlay(inset);
    // The overlay takes the size of the screen, not of its host: 800 points high in a view of 640.
    EXPECT_EQ(overlay.overlayView->frame(), kit::Rect(0, 0, 400, 800));
    // Half of 400 by 800 is (200, 400); less half of the spinner's 100-point side, that gives the
    // origin (150, 350), in the overlay's own coordinates.
    EXPECT_EQ(overlay.activityIndicator->frame(), kit::Rect(150, 350, 100, 100));
}

}  // namespace
}  // namespace korvanta
