// What a started checkout shows first, from the host's KorvantaViewController against the local
// gateway, compared with golden snapshots: the login, the address forms, the list of payment
// options, and the screen of a payment type that offers one mode; and the texts on them as large as
// they read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Checkout/StartFixture.h"
#include "Golden.h"
#include "kit/Describe.h"
#include "kit/Label.h"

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

// Every shown view named `id` in `root`'s tree.
void collectNamed(const std::shared_ptr<kit::View>& root, const std::string& id,
                  std::vector<std::shared_ptr<kit::View>>& out) {
    if (root->isHidden()) return;
    if (root->identifier() == id) out.push_back(root);
    for (const auto& sub : root->subviews()) collectNamed(sub, id, out);
}

// Texts placed beside or above a neighbour that is placed only from them: an option's title over its
// offer badge, the badge's text inside it, the footer's text before the gateway's logo, the UPI
// heading before its info mark, the dialling code before its separator. Each is as large as its text.
TEST_F(FirstStepSnapshotTest, TextsBesideTheirNeighboursTakeTheirTextsSize) {
    struct Case {
        const char* name;
        const char* setting;
        const char* paymentType;
        const char* scenario;  // the shipped merchant and replies instead of the plain ones, or none
        std::vector<std::string> texts;    // labels as large as their text
        std::vector<std::string> holders;  // views as wide as what they hold
    };
    const Case cases[] = {
        {"options",
         nullptr,
         "all",
         nullptr,
         {"paymentOptionLbl", "offersLbl", "secureByLbl"},
         {"offersView"}},
        {"billing",
         "settingBillingAddr",
         "all",
         nullptr,
         {"contryFlag", "countryCodeLbl", "secureByLbl"},
         {}},
        // Last: the scenario stays laid over the gateway's replies.
        {"UPI", nullptr, "all", "upi/apps-and-ids", {"paythroughUpiTitle", "secureByLbl"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = plainSettings();
        settings["settingPromotion"] = "Y";
        if (c.setting) settings[c.setting] = "Y";
        json options = plainOptionMap();
        const json promotion = {{"promo_id", "5001"},
                                {"promo_pay_opt_type", "OPTCRDC"},
                                {"promo_name", "HDFC 10% off"},
                                {"promo_code", "HDFC10"}};
        if (c.scenario) {
            useScenario(c.scenario);
        } else {
            gateway.enqueue(settingsPath, Reply::json(settingsReply(settings)));
            gateway.enqueue(optionsPath,
                            Reply::json(optionsReply(options, {{"promotionList", {promotion}}})));
        }
        startCheckout(orderWith([&](KorvantaOrder& o) { o.paymentType = c.paymentType; }));
        ASSERT_TRUE(screen);
        screen->view()->layoutIfNeeded();
        for (const auto& id : c.texts) {
            std::vector<std::shared_ptr<kit::View>> found;
            collectNamed(screen->view(), id, found);
            EXPECT_FALSE(found.empty()) << id << " not shown";
            for (const auto& view : found) {
                auto label = std::dynamic_pointer_cast<kit::Label>(view);
                ASSERT_TRUE(label) << id;
                const kit::Size text = label->intrinsicContentSize();
                EXPECT_GT(text.width * text.height, 0) << id << " \"" << label->text() << "\"";
                EXPECT_EQ(view->frame().size, text) << id << " \"" << label->text() << "\"";
            }
        }
        for (const auto& id : c.holders) {
            std::vector<std::shared_ptr<kit::View>> found;
            collectNamed(screen->view(), id, found);
            EXPECT_FALSE(found.empty()) << id << " not shown";
            for (const auto& view : found)
                for (const auto& inside : view->subviews())
                    EXPECT_LE(inside->frame().maxX(), view->frame().width())
                        << id << " #" << inside->identifier();
        }

        host = std::make_shared<testing::RecordingHost>();
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

}  // namespace
}  // namespace korvanta
