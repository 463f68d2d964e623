// Whole checkouts against the local gateway: an ending while the offers sheet is open leaves the host's
// presentation to the host, and a UPI-only order without an installed UPI app still pays by a typed
// UPI ID when the merchant takes one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

using nlohmann::json;

class SheetEndingTest : public testing::StartFixture {};

TEST_F(SheetEndingTest, AnEndingWhileTheOffersSheetIsOpenLeavesTheHostsControllerPresented) {
    // The value goes into the order's displayDialog. Both settings must lead to the same ending,
    // so the checks below do not depend on it.
    for (const std::string dialog : {"YES", "NO"}) {
        SCOPED_TRACE(dialog);
        // Each pass gets a new host. A response left from the "YES" pass would end the wait below
        // at once in the "NO" pass.
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(orderWith([&](KorvantaOrder& order) { order.displayDialog = dialog; }));
        ASSERT_TRUE(screen && screen->timer);
        screen->offersFlow().showPromotions();
        kit::MainQueue::shared().runFor(0.5);
        // This copy keeps the sheet alive after the checkout has let go of it, so its parent and
        // presenter can still be asked for at the end.
        auto sheet = screen->offersFlow().promotionVC;
        ASSERT_TRUE(sheet);
        // The sheet may be embedded as a child or presented, so either link counts as being open.
        ASSERT_TRUE(sheet->parent() || sheet->presentingViewController());

        screen->initiateAbort();
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); },
                                                      testing::hangSeconds));
        kit::MainQueue::shared().runFor(1);  // every slide and dismissal has run its course

        EXPECT_EQ(result()["data"]["order_status"], "Aborted") << result();
        // The checkout must still be presented and not on its way out: ending the presentation is
        // left to the host.
        EXPECT_EQ(merchantScreen->presentedViewController(), checkout);
        EXPECT_FALSE(checkout->isBeingDismissed());
        // The sheet itself is gone either way.
        EXPECT_FALSE(sheet->parent());
        EXPECT_FALSE(sheet->presentingViewController());
        EXPECT_EQ(checkout->presentedViewController(), nullptr);

        // The test now acts as the host and dismisses the checkout without animation, then drops
        // its reference, so the next pass can present a new one.
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

class UPIOnlyOrderTest : public testing::StartFixture {};

TEST_F(UPIOnlyOrderTest, WithoutAUPIAppTheUPIScreenShowsTheUPIIdRouteWhenTheMerchantTakesOne) {
    const std::string unavailable = "Payment using UPI is not available for this transaction";
    // The same order runs twice and differs in settingAllowVpa alone: "Y" must open the UPI
    // screen, "N" must end the checkout with an error.
    for (const auto& [allowVpa, screenShown] : {std::pair{"Y", true}, std::pair{"N", false}}) {
        SCOPED_TRACE(allowVpa);
        json settings = testing::plainSettings();
        settings["settingAllowVpa"] = allowVpa;
        json upi = testing::instrument("OPTUPI", "UPI", "5");
        upi["account_upiqr"] = "N";  // typed UPI IDs only
        // One settings reply and one options reply are queued per pass, before the checkout starts
        // and asks for them.
        gateway.enqueue(testing::settingsPath, gateway::Reply::json(testing::settingsReply(settings)));
        gateway.enqueue(testing::optionsPath,
                        gateway::Reply::json(testing::optionsReply(json{{"OPTUPI", {upi}}})));
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(orderWith([](KorvantaOrder& order) { order.paymentType = "upi"; }));

        if (screenShown) {
            EXPECT_TRUE(host->responses.empty()) << result();
            ASSERT_TRUE(screen->upiFlow().upiVC);
            auto field = screen->upiFlow().upiVC->upiIDTF.lock();
            ASSERT_TRUE(field);
            EXPECT_FALSE(field->isHidden());
            EXPECT_TRUE(screen->upiFlow().upiVC->viewIfLoaded()->superview());
            // No app is offered, so the screen is open for the typed ID alone.
            EXPECT_TRUE(screen->session().optionLists().upiOptionArray.empty());
            EXPECT_EQ(upiOptimFlags, (std::vector<std::string>{"N"}));
            EXPECT_EQ(upiCollectAllowed, true);
        } else {
            // With no app and no typed ID there is no way left to pay, so the host gets status 106
            // and the message, and no UPI screen is expected.
            EXPECT_EQ(result(), (json{{"statusCode", 106}, {"statusMessage", unavailable}}));
        }
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

}  // namespace
}  // namespace korvanta
