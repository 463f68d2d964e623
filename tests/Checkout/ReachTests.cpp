// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in), and with lists longer than
// the step's area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "kit/Application.h"

namespace korvanta::testing {
namespace {

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    forEachScreen([&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
}

// Lists and contents longer than the step's area: the screen scrolls, so that the last row, the
// controls of a chosen row and what stands below the list stay within reach above the footer.
TEST_F(ReachTest, LongListsStayWithinReach) {
    for (const auto& scheme : sixteenUPIApps()) kit::Application::shared().declareScheme(scheme, true);
    forEachScreen(longListScreens(), [&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
    for (const auto& scheme : sixteenUPIApps()) kit::Application::shared().declareScheme(scheme, false);
}

}  // namespace
}  // namespace korvanta::testing
