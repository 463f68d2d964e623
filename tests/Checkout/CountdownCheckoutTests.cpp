// A whole checkout whose time runs out, from the host's KorvantaViewController against the local
// gateway: one abort on the wire and one result at the host, even when the customer closes too.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "Settle.h"

namespace korvanta {
namespace {

using gateway::Reply;
using nlohmann::json;

const std::string abortPath = "/TransKorvanta/v4/initiateAbort";

class CountdownCheckoutTest : public testing::StartFixture {};

TEST_F(CountdownCheckoutTest, TheHostGetsTheAbortsAnswerOnceWhenTimeRunsOutAsTheCustomerCloses) {
    json settings = testing::plainSettings();
    settings["timer"] = 0.05;  // three seconds
    gateway.enqueue(testing::settingsPath, Reply::json(testing::settingsReply(settings)));
    gateway.enqueue(testing::optionsPath, Reply::json(testing::optionsReply(testing::plainOptionMap())));
    startCheckout(baseOrder());
    ASSERT_TRUE(host->responses.empty()) << host->responses.front().value_or(nullptr);
    ASSERT_TRUE(screen && screen->timer);

    // The gateway answers the abort a moment late; meanwhile the customer confirms the close.
    gateway.enqueue(abortPath, Reply::json(R"({"code": 1, "messageDesc": "Aborted by customer",
                                               "data": {"order_status": "Aborted"}})")
                                   .delayed(0.3));
    kit::MainQueue::shared().runFor(3.5);
    EXPECT_EQ(screen->timerLbl.lock()->text(), "00:00 mins");
    screen->initiateAbort();
    EXPECT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    kit::MainQueue::shared().runFor(60);
    testing::waitUntilSettled(gateway);

    EXPECT_EQ(result(), (json{{"statusCode", 1},
                              {"data", {{"order_status", "Aborted"}}},
                              {"statusMessage", "Aborted by customer"}}));
    EXPECT_EQ(gateway.requests(abortPath).size(), 1u);
    EXPECT_FALSE(currentOrder());
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
}

}  // namespace
}  // namespace korvanta
