// The customer's driver on a real checkout: once the checkout has ended, an action says so at once
// instead of waiting for a view that will not come.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "korvanta/Driver/KorvantaDriver.h"

namespace korvanta::testing {
namespace {

class CustomerDriverTest : public StartFixture {};

TEST_F(CustomerDriverTest, AnActionAfterTheEndingSaysAtOnceThatTheCheckoutHasEnded) {
    startCheckout(orderWith([](KorvantaOrder& order) { order.amount = std::nullopt; }));
    // Refused before any request: the checkout has ended by itself.
    ASSERT_EQ(host->responses.size(), 1u);
    KorvantaDriver customer;
    customer.setActionTimeout(600);  // a wait for the view would outlast the test's time-out
    EXPECT_TRUE(customer.hasEnded());
    for (const auto& outcome : {customer.tap("payBtn"), customer.type("cardNumberTF", "4111"),
                                customer.select("tableView", 0), customer.answerAlert("OKAY")}) {
        EXPECT_EQ(outcome.obstacle, KorvantaDriverOutcome::Obstacle::ended) << outcome.reason;
        EXPECT_EQ(outcome.reason, "the checkout has ended");
        EXPECT_FALSE(outcome.waitedOut);
    }
}

// A host that dismisses its checkout when the result comes, as a merchant's app does.
class DismissingDriverHost : public KorvantaDelegate {
  public:
    explicit DismissingDriverHost(KorvantaWindow& window) : window_(window) {}
    void onTransactionResponse(const std::optional<nlohmann::json>&) override {
        answered = true;
        window_.dismiss();
    }
    bool answered = false;

  private:
    KorvantaWindow& window_;
};

TEST_F(CustomerDriverTest, AnActionAfterTheHostDismissedTheEndedCheckoutSaysItHasEnded) {
    KorvantaWindow window;
    auto merchant = std::make_shared<DismissingDriverHost>(window);
    auto ended = makeKorvantaViewController(
        orderWith([](KorvantaOrder& order) { order.amount = std::nullopt; }), merchant);
    ASSERT_TRUE(window.present(ended));
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return merchant->answered; }, 60));
    KorvantaDriver customer(window);
    customer.setActionTimeout(600);
    EXPECT_TRUE(customer.hasEnded());
    const auto outcome = customer.tap("payBtn");
    EXPECT_EQ(outcome.obstacle, KorvantaDriverOutcome::Obstacle::ended) << outcome.reason;
    EXPECT_FALSE(outcome.waitedOut);
}

}  // namespace
}  // namespace korvanta::testing
