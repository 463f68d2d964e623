// Hostile bank pages against whole checkouts: pages that loop in built-ins and in the regular-expression
// engine, busy intervals and zero-delay timer chains, deep nesting, markup whose parse needs more than
// the page's memory, endless, oversized and trickled pages, and endless alerts each end at their bound with
// the page-failure alert and the overlay gone; the customer goes back to the steps, and closing the checkout
// then gives exactly one result.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/ScenarioDocuments.h"
#include "kit/AlertController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

using gateway::PaymentPageSettings;
using Hostile = PaymentPageSettings::HostileBankPage;

constexpr const char* pageFailure = "Fail to load webpage currently, Please try again later.";

class HostilePagesTest : public StartFixture, public ::testing::WithParamInterface<Hostile> {
  protected:
    // The option list first (no address forms), the merchant returning to the local gateway.
    void SetUp() override {
        StartFixture::SetUp();
        std::ifstream in(gateway::scenarioDocument("settings/no-addresses"));
        auto settings = nlohmann::json::parse(in).at(settingsPath).at("body");
        settings["data"]["MerchantSettings"]["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        gateway.setDefault(settingsPath, gateway::Reply::json(settings.dump()));
    }

    std::shared_ptr<kit::AlertController> shownAlert() const {
        return std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
    }
};

TEST_P(HostilePagesTest, EachEndsAtItsBoundWithThePageFailureAlertAndALaterCloseGivesOneResult) {
    const Hostile page = GetParam();
    SCOPED_TRACE("hostile page " + std::to_string(int(page)));
    host = std::make_shared<RecordingHost>();
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    // Small bounds, so that every page reaches its own quickly, on a loaded machine too.
    auto& bounds = screen->paymentWebViewConfiguration;
    bounds.scriptTimeLimit = 0.4;
    bounds.scriptTotalTimeLimit = 0.8;
    // Long enough for the trickled page's first bytes to arrive on a loaded machine, so that it
    // fails as a started page.
    bounds.pageLoadTimeLimit = 30;
    // Dense markup is stopped by its parse's memory, which an instrumented build's slower parse
    // reaches only after the small time bound.
    if (page == Hostile::denseMarkup) bounds.scriptTimeLimit = 60;
    PaymentPageSettings settings;
    settings.hostileBankPage = page;
    settings.hostileTaskSeconds = 0.15;
    gateway.setPaymentPageSettings(settings);

    // Net banking, a bank from the grid, pay: the bank page is the hostile one.
    EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\ntap payBtn\n"), "");
    size_t panels = 0;
    for (;;) {
        // Page timers wait for the manual clock, so it moves on while the page runs.
        const auto shown = [&] { return shownAlert() != nullptr; };
        const auto giveUp = std::chrono::steady_clock::now() + hangBound;
        while (!shown() && std::chrono::steady_clock::now() < giveUp) {
            kit::MainQueue::shared().runFor(0.1);
            kit::MainQueue::shared().runUntil(shown, 0.01);
        }
        ASSERT_TRUE(shown()) << "no alert";
        if (shownAlert()->message() == pageFailure) break;
        ASSERT_EQ(shownAlert()->message(), "Do not close this page.");
        ASSERT_LE(++panels, 10u);
        EXPECT_EQ(runScript("alert " + localized("OKAY") + "\n"), "");
    }
    EXPECT_EQ(panels, page == Hostile::endlessAlerts ? 10u : 0u);
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    EXPECT_TRUE(host->responses.empty());

    // The alert closes the web view and leaves the customer on the steps.
    EXPECT_EQ(runScript("alert " + localized("OKAY") + "\n"), "");
    EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
    EXPECT_EQ(shownAlert(), nullptr);
    kit::MainQueue::shared().runFor(0.5);
    EXPECT_TRUE(host->responses.empty());

    // Closing the checkout later ends it once.
    EXPECT_EQ(runScript("tap closeBtn\nalert Yes\n"), "");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
    waitUntilSettled(gateway);
    kit::MainQueue::shared().runFor(0.5);
    EXPECT_EQ(host->responses.size(), 1u);

    merchantScreen->dismiss(false);
    checkout.reset();
    screen.reset();
    gateway.clearRequests();
}

// In groups, each a suite of its own, so that the pages run side by side.
INSTANTIATE_TEST_SUITE_P(Scripts, HostilePagesTest,
                         ::testing::Values(Hostile::joinLoop, Hostile::regexLoop, Hostile::slowInterval));
INSTANTIATE_TEST_SUITE_P(TimersAndNesting, HostilePagesTest,
                         ::testing::Values(Hostile::zeroTimeoutChain, Hostile::deepNesting,
                                           Hostile::endlessAlerts));
INSTANTIATE_TEST_SUITE_P(Markup, HostilePagesTest, ::testing::Values(Hostile::denseMarkup));
INSTANTIATE_TEST_SUITE_P(Loading, HostilePagesTest,
                         ::testing::Values(Hostile::endless, Hostile::oversized, Hostile::trickled));

}  // namespace
}  // namespace korvanta::testing
