// What a host gets when it dismisses a checkout before the checkout has handed over its result.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "Settle.h"

namespace korvanta {
namespace {

using gateway::Reply;
using nlohmann::json;

class HostDismissalTest : public testing::StartFixture {
  protected:
    // A checkout on its option list, with a three-second countdown.
    void startShortCheckout() {
        json settings = testing::plainSettings();
        settings["timer"] = 0.05;
        gateway.enqueue(testing::settingsPath, Reply::json(testing::settingsReply(settings)));
        gateway.enqueue(testing::optionsPath, Reply::json(testing::optionsReply(testing::plainOptionMap())));
        startCheckout(baseOrder());
        ASSERT_TRUE(host->responses.empty());
        ASSERT_TRUE(screen && screen->timer);
    }
    static constexpr const char* dismissalAbortPath = "/TransKorvanta/v4/initiateAbort";
};

// Dismissing ends nothing: a checkout the host still holds runs on out of sight, and its countdown
// ends it with the abort's answer, handed over once.
TEST_F(HostDismissalTest, AHeldCheckoutRunsOnUntilItsCountdownEndsIt) {
    startShortCheckout();
    merchantScreen->dismiss(false);
    kit::MainQueue::shared().runFor(1);
    EXPECT_TRUE(host->responses.empty());
    kit::MainQueue::shared().runFor(4);
    testing::waitUntilSettled(gateway);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(gateway.requests(dismissalAbortPath).size(), 1u);
    ASSERT_EQ(host->responses.size(), 1u);
    EXPECT_EQ(result()["data"]["order_status"], "Aborted");
}

// A checkout the host lets go of when dismissing it is gone: no abort is sent and no result comes.
TEST_F(HostDismissalTest, ACheckoutLetGoOfEndsWithoutAResult) {
    startShortCheckout();
    merchantScreen->dismiss(false);
    std::weak_ptr<MainSBViewController> gone = screen;
    screen.reset();
    checkout.reset();
    EXPECT_TRUE(gone.expired());
    kit::MainQueue::shared().runFor(5);
    testing::waitUntilSettled(gateway);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(gateway.requests(dismissalAbortPath).empty());
    EXPECT_TRUE(host->responses.empty());
}

}  // namespace
}  // namespace korvanta
