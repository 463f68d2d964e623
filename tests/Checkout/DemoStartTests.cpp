// A whole start against the local gateway's shipped scenario, as the demo runs it: from the host's
// KorvantaViewController to the first step, with the countdown running and nothing handed back.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "kit/Describe.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"

namespace korvanta {
namespace {

class DemoStartTest : public testing::StartFixture {};

TEST_F(DemoStartTest, AStartReachesTheFirstStepTheShippedMerchantAsksFor) {
    startCheckout(baseOrder());
    ASSERT_TRUE(host->responses.empty()) << host->responses.front().value_or(nullptr);
    ASSERT_TRUE(screen->timer);
    EXPECT_TRUE(screen->timer->isTimerRunning());
    EXPECT_GE(screen->timer->totalSeconds.load(), 15 * 60 - 1);  // the first second may have passed
    // The shipped merchant asks for the billing address first.
    EXPECT_TRUE(screen->customerDetailsFlow().billingVC);
    EXPECT_FALSE(screen->session().optionLists().paymentOptnsArray.empty());
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    EXPECT_EQ(gateway.requests(testing::settingsPath).size(), 1u);
    EXPECT_EQ(gateway.requests(testing::optionsPath).size(), 1u);
    EXPECT_FALSE(kit::describe(*window).empty());
    // Its UPI: an app can pay, and so can a typed address checked by the merchant's own gateway.
    EXPECT_EQ(upiOptimFlags, (std::vector<std::string>{"I", "Q", "N"}));
    EXPECT_EQ(upiCollectAllowed, true);
    EXPECT_EQ(upiGatewayId, "UPI001");
    EXPECT_TRUE(upiGatewayFromMobileVpaList);
}

}  // namespace
}  // namespace korvanta
