// Pages that navigate themselves without end (their address set again, a reload at once, a form that
// submits itself): every ending of the checkout stops the payment web view, so that no page request
// reaches the gateway after the result; and a page that navigates too often stops with the
// page-failure alert, after which the customer can pay again.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/AlertController.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

using gateway::PaymentPageSettings;
using gateway::Reply;
using SelfNavigation = PaymentPageSettings::SelfNavigation;
using SelfNavigatingPage = PaymentPageSettings::SelfNavigatingPage;

constexpr const char* selfNavPageFailure = "Fail to load webpage currently, Please try again later.";

class SelfNavigatingPagesTest : public PayingFixture {
  protected:
    void startSelfNavCheckout() {
        nlohmann::json settings = plainSettings();
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        settings["timer"] = 15;
        gateway.setDefault(settingsPath, Reply::json(settingsReply(settings)));
        gateway.setDefault(optionsPath, Reply::json(optionsReply(plainOptionMap())));
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
    }

    // Pays by net banking on the bank's website.
    void payAtTheBank() {
        screen->paymentOptionSelected("OPTNBK");
        screen->netBankingFlow().netBankingVC = std::make_shared<NetBankingViewController>();
        CardNameObjectPOJO bank;
        bank.pay_opt_type = "OPTNBK";
        bank.card_type = "NBK";
        bank.card_name = "HDFC Bank";
        bank.account_data_at = "KORVANTA";
        screen->netBankingFlow().netBankingVC->selectedNBKObj = bank;
        screen->netBankingFlow().nbblVC = std::make_shared<NBBLViewController>();
        appButton = std::make_shared<kit::Button>();
        screen->netBankingFlow().nbblVC->payUsingAppBtn = appButton;
        screen->netBankingFlow().payWithNetBanking(false);
    }

    bool onBankPage() const {
        const auto& page = screen->paymentWebViewHost().webView();
        return page && page->url().rfind(gateway.origin() + "/transaction/bank", 0) == 0 &&
               page->hasElement("pay");
    }
    size_t pageRequests() const {
        return gateway.requests("/transaction/bank").size() +
               gateway.requests("/transaction/bankResult").size() +
               gateway.requests("/merchant/return").size();
    }
    std::shared_ptr<kit::AlertController> alertInFront() const {
        return std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
    }

    std::shared_ptr<kit::Button> appButton;
};

TEST_F(SelfNavigatingPagesTest, EveryEndingStopsThePageSoNoPageRequestFollowsTheResult) {
    // The countdown is no ending here: it stops for good when the payment web view opens.
    enum class Ending { closeYes, returnMarker, statusCheck };
    struct Case {
        const char* name;
        Ending ending;
        SelfNavigation navigation;
    };
    const Case cases[] = {
        {"close, YES; address set again", Ending::closeYes, SelfNavigation::location},
        {"close, YES; reload", Ending::closeYes, SelfNavigation::reload},
        {"close, YES; form", Ending::closeYes, SelfNavigation::submit},
        {"return marker; address set again", Ending::returnMarker, SelfNavigation::location},
        {"return marker; reload", Ending::returnMarker, SelfNavigation::reload},
        {"return marker; form", Ending::returnMarker, SelfNavigation::submit},
        {"status check; address set again", Ending::statusCheck, SelfNavigation::location},
        {"status check; reload", Ending::statusCheck, SelfNavigation::reload},
        {"status check; form", Ending::statusCheck, SelfNavigation::submit},
    };
    auto& main = kit::MainQueue::shared();
    const auto hasResult = [&] { return !host->responses.empty(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentPageSettings pages;
        pages.selfNavigation = c.navigation;
        const bool atTheBank = c.ending == Ending::closeYes;
        pages.selfNavigatingPage = atTheBank ? SelfNavigatingPage::bank : SelfNavigatingPage::merchantReturn;
        gateway.setPaymentPageSettings(pages);
        startSelfNavCheckout();
        // The page goes on until the ending, however often it navigates.
        screen->paymentWebViewConfiguration.maximumNavigationsPerWindow = 1000000;
        screen->paymentWebViewConfiguration.maximumPageNavigations = 1000000;
        payAtTheBank();
        ASSERT_TRUE(main.runUntil([&] { return onBankPage(); }, hangSeconds)) << "no bank page";
        switch (c.ending) {
            case Ending::closeYes:
                ASSERT_TRUE(screen->paymentWebViewHost().closeButton()->tap());
                ASSERT_TRUE(alertInFront() && alertInFront()->tapButton(localized("YES")));
                ASSERT_TRUE(main.runUntil(hasResult, hangSeconds));
                break;
            case Ending::returnMarker:
                ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
                ASSERT_TRUE(main.runUntil(hasResult, hangSeconds));
                break;
            case Ending::statusCheck:
                ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("fail"));
                ASSERT_TRUE(main.runUntil(hasResult, hangSeconds));
                break;
        }
        waitUntilSettled(gateway);
        EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
        const size_t atResult = pageRequests();
        main.runFor(5);
        waitUntilSettled(gateway);
        EXPECT_EQ(pageRequests(), atResult);
        EXPECT_EQ(host->responses.size(), 1u);
        endCase();
    }
}

// Every 0.2 s: the transaction's own page submitting its form to the bank page and nine of the bank
// page's own make ten in ten seconds; the next stops the page with the page-failure alert. Its OKAY
// takes the customer back to the steps, and paying again brings a bank page again.
TEST_F(SelfNavigatingPagesTest, APageNavigatingEveryFifthOfASecondStopsAfterTenAndTheCustomerPaysAgain) {
    PaymentPageSettings pages;
    pages.selfNavigation = SelfNavigation::location;
    pages.selfNavigationSeconds = 0.2;
    gateway.setPaymentPageSettings(pages);
    startSelfNavCheckout();
    auto& main = kit::MainQueue::shared();
    const auto failed = [&] { return alertInFront() && alertInFront()->message() == selfNavPageFailure; };
    payAtTheBank();
    const auto giveUp = std::chrono::steady_clock::now() + hangBound;
    while (!failed() && std::chrono::steady_clock::now() < giveUp) {
        main.runFor(0.1);
        main.runUntil(failed, 0.01);
    }
    ASSERT_TRUE(failed()) << "no page-failure alert";
    waitUntilSettled(gateway);
    EXPECT_EQ(gateway.requests("/transaction/bank").size(), 10u);
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    EXPECT_TRUE(host->responses.empty());

    ASSERT_TRUE(alertInFront()->tapButton(localized("OKAY")));
    EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
    main.runFor(5);
    waitUntilSettled(gateway);
    EXPECT_EQ(gateway.requests("/transaction/bank").size(), 10u);

    payAtTheBank();
    ASSERT_TRUE(main.runUntil([&] { return onBankPage(); }, hangSeconds)) << "no bank page when paying again";
    EXPECT_EQ(gateway.requests(transactionPath).size(), 2u);
    EXPECT_GE(gateway.requests("/transaction/bank").size(), 11u);
}

}  // namespace
}  // namespace korvanta::testing
