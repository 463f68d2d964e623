// Every text a screen shows reads whole and apart once the screen is laid out: no label or titled
// button lies 0 wide or 0 high, and no two texts of the screen (or of the sheet in front) overlap.
// The screens and sheets are those of the reach sweep, reached as the customer reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "Checkout/TextLayout.h"

namespace korvanta::testing {
namespace {

class ScreenTextsTest : public ReachTest {};

TEST_F(ScreenTextsTest, EachScreenShowsItsTextsWholeAndApart) {
    // Faults the check finds that lie outside the texts' own sizes and are left to other work: the
    // screen, the start of the fault's line and its cause.
    struct Known {
        const char* screen;
        const char* fault;
        const char* cause;
    };
    const std::vector<Known> known = {};
    forEachScreen([&](const Screen& screen) {
        auto top = window->topMostViewController();
        ASSERT_TRUE(top) << "no screen";
        top->view()->layoutIfNeeded();
        waitUntilSettled(gateway);
        for (const auto& fault : textLayoutFaults(*top->view())) {
            bool expected = false;
            for (const auto& k : known)
                expected = expected || (screen.name == std::string(k.screen) && fault.starts_with(k.fault));
            if (!expected) ADD_FAILURE() << fault;
        }
    });
}

}  // namespace
}  // namespace korvanta::testing
