// What a started checkout shows first, from the host's KorvantaViewController against the local
// gateway, compared with golden snapshots: the login, the address forms, the list of payment
// options, and the screen of a payment type that offers one mode.
#include <gtest/gtest.h>

#include <functional>

#include "Checkout/StartFixture.h"
#include "Golden.h"
#include "kit/Describe.h"

namespace korvanta {
namespace {

using gateway::Reply;
using nlohmann::json;
using testing::optionsPath;
using testing::optionsReply;
using testing::plainOptionMap;
using testing::plainSettings;
using testing::settingsPath;
using testing::settingsReply;

class FirstStepSnapshotTest : public testing::StartFixture {};

TEST_F(FirstStepSnapshotTest, EachFirstStepShowsItsGoldenScreen) {
    struct Case {
        const char* golden;
        const char* setting;  // the merchant setting turned on, or none
        const char* paymentType;
    };
    const Case cases[] = {
        {"first-step-login", "setting_one_click", "all"},
        {"first-step-billing", "settingBillingAddr", "all"},
        {"first-step-shipping", "settingShippingAddr", "all"},
        {"first-step-options", nullptr, "all"},
        {"first-step-netbanking", nullptr, "Net Banking"},
        {"first-step-card", nullptr, "debitcard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        json settings = plainSettings();
        if (c.setting) settings[c.setting] = "Y";
        gateway.enqueue(settingsPath, Reply::json(settingsReply(settings)));
        gateway.enqueue(optionsPath, Reply::json(optionsReply(plainOptionMap())));
        startCheckout(orderWith([&](KorvantaOrder& o) { o.paymentType = c.paymentType; }));
        ASSERT_TRUE(host->responses.empty()) << host->responses.front().value_or(nullptr);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(testing::matchesGolden(c.golden, kit::describe(screen->view())));

        host = std::make_shared<testing::RecordingHost>();
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

}  // namespace
}  // namespace korvanta
