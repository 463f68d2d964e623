// Every control a screen offers lies where the customer can reach it once the screen is laid out:
// wholly inside its screen and under no other view, as the customer's driver finds a view to tap. Each
// screen and sheet is reached as a customer reaches it, with orders and merchants that show the
// optional boxes (standing instruction, GST, offers, one-click sign-in).
#include <gtest/gtest.h>

#include "Checkout/ReachScreens.h"

namespace korvanta::testing {
namespace {

TEST_F(ReachTest, EveryControlOfEachScreenLiesInsideItAndUncovered) {
    forEachScreen([&](const Screen& screen) {
        for (const auto& control : screen.controls) EXPECT_EQ(obstacle(control), "") << control;
    });
}

}  // namespace
}  // namespace korvanta::testing
