// CheckoutSession: the record a checkout runs on, the rules of its state, one ending per checkout,
// and module-wide state written and cleared only by its own checkout.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "kit/Dispatch.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/TransactionForm.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

class CheckoutSessionTest : public CheckoutFixture {
  protected:
    static KorvantaOrder orderOf(const std::string& amount, const std::string& trackingId) {
        KorvantaOrder order = sampleOrder();
        order.amount = amount;
        order.trackingId = trackingId;
        return order;
    }
    static MerchantSettings settingsOf(const std::string& regId) {
        MerchantSettings settings;
        settings.regId = regId;
        settings.merchantName = "Merchant " + regId;
        settings.minTransactionAmt = "1";
        settings.maxTransactionAmt = "100000";
        return settings;
    }
    // A checkout screen whose view has loaded with the current order.
    static std::shared_ptr<MainSBViewController> loadedScreen() {
        auto screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        screen->loadViewIfNeeded();
        return screen;
    }
};

TEST_F(CheckoutSessionTest, EndsOnceWipesTheCardDataAndClearsOnlyItsOwnGenerationsState) {
    setCurrentOrder(sampleOrder());
    CheckoutSession earlier(checkoutGeneration());
    // Card data a pay routine had taken, whatever ends the checkout before it is sent.
    TransactionValues& t = earlier.transaction();
    t.cardNumber.assign("4111111111111111");
    t.cardCVV.assign("123");
    t.expiryMonth.assign("01");
    t.expiryYear.assign("2030");
    EXPECT_FALSE(earlier.hasEnded());
    EXPECT_TRUE(earlier.end());
    EXPECT_FALSE(earlier.end());  // the second ending owes no hand-over
    EXPECT_TRUE(earlier.hasEnded());
    for (const auto* secret : {&t.cardNumber, &t.cardCVV, &t.expiryMonth, &t.expiryYear})
        EXPECT_TRUE(secret->empty());

    // A newer order has put its state in place: the earlier checkout's clearing leaves it.
    setCurrentOrder(sampleOrder());
    currentMerchantSettings = MerchantSettings{};
    CheckoutSession newer(checkoutGeneration());
    EXPECT_FALSE(earlier.clearModuleState());
    EXPECT_TRUE(currentOrder().has_value());
    EXPECT_TRUE(currentMerchantSettings.has_value());

    EXPECT_TRUE(newer.clearModuleState());
    EXPECT_FALSE(currentOrder().has_value());
    EXPECT_FALSE(currentMerchantSettings.has_value());
}

TEST_F(CheckoutSessionTest, TheRecordIsMadeOnceAndTheStateKeepsItsRules) {
    CheckoutSession session(checkoutGeneration());
    KorvantaOrder order = orderOf("250.00", "T-1");
    order.siInfo = SIInfo();
    order.siInfo->siType = "FIXED";
    order.siInfo->siAmount = "12.345";
    EXPECT_TRUE(session.startWith(order));
    EXPECT_FALSE(session.startWith(orderOf("5.00", "T-2")));
    EXPECT_EQ(session.order().amount, "250.00");
    EXPECT_EQ(session.standingInstruction().siAmount, "12.35");

    MerchantValues merchant;
    merchant.merchantId = "M-1";
    EXPECT_TRUE(session.setMerchantValues(merchant));
    merchant.merchantId = "M-2";
    EXPECT_FALSE(session.setMerchantValues(merchant));
    EXPECT_EQ(session.order().merchantId, "M-1");
    EXPECT_EQ(session.order().amount, "250.00");

    // The summary starts at the plain amount; figures without a net amount change nothing.
    session.resetViewDetailsDict();
    EXPECT_FALSE(session.setViewDetailsDict({{"grossAmt", "1.00"}}));
    EXPECT_EQ(session.viewDetailsDict()->at("netAmt"), "250.00");
    EXPECT_TRUE(session.setViewDetailsDict({{"netAmt", "240.00"}}));
    EXPECT_EQ(session.viewDetailsDict()->at("netAmt"), "240.00");

    session.transaction().cardNumber.assign("4111111111111111");
    session.transaction().cardCVV.assign("123");
    session.wipeCardData();
    EXPECT_TRUE(session.transaction().cardNumber.empty());
    EXPECT_TRUE(session.transaction().cardCVV.empty());
}

TEST_F(CheckoutSessionTest, ASecondOrderReplacesTheRunningCheckoutsOrderAndItsLateSettingsLeaveTheNewer) {
    struct Case {
        const char* name;
        bool endFirst;
    };
    const Case cases[] = {{"replaced", false}, {"ended, then replaced", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrentOrder(orderOf("100.00", "T-FIRST"));
        auto first = loadedScreen();
        if (c.endFirst) first->finishWithError(CheckoutFailure::failedRequest, "gone");

        setCurrentOrder(orderOf("5.00", "T-SECOND"));
        auto second = loadedScreen();
        second->checkoutStart().handleMerchantSettings(true, settingsOf("NEWER"), "");
        ASSERT_TRUE(currentMerchantSettings);
        EXPECT_EQ(currentMerchantSettings->regId, "NEWER");

        // The first checkout keeps the amount it started with; the order itself is replaced for it too.
        EXPECT_EQ(first->session().order().amount, "100.00");
        EXPECT_NE(first->commonRequestParameters().encoded().value_or("").find("trackingId=T-SECOND"),
                  std::string::npos);

        // Its settings reply arrives late: the newer checkout's settings stay.
        first->checkoutStart().handleMerchantSettings(true, settingsOf("EARLIER"), "");
        ASSERT_TRUE(currentMerchantSettings);
        EXPECT_EQ(currentMerchantSettings->regId, "NEWER");
        EXPECT_EQ(second->session().order().merchantId, "NEWER");
        EXPECT_EQ(first->session().order().merchantId, c.endFirst ? "" : "EARLIER");
        kit::MainQueue::shared().runUntilIdle();
        first->reset();
        second->reset();
        clearModuleState();
    }
}

// A checkout whose order a newer one replaced keeps running on its own screens; what it writes must
// stay its own.
class ReplacedCheckoutTest : public CheckoutSessionTest {
  protected:
    static MerchantSettings billingSettingsOf(const std::string& regId, const std::string& name) {
        MerchantSettings settings = settingsOf(regId);
        settings.settingBillingAddr = "Y";
        settings.billing_name = name;
        settings.billing_address = "12 MG Road";
        settings.billing_city = "Mumbai";
        settings.billing_state = "Maharashtra";
        settings.billing_zip = "400001";
        settings.billing_country = "India";
        settings.billing_tel = "9820012345";
        settings.billing_email = "rahul@example.com";
        return settings;
    }
    void TearDown() override {
        kit::MainQueue::shared().runUntilIdle();
        for (auto& screen : {first, second})
            if (screen) screen->reset();
        clearModuleState();
        CheckoutSessionTest::TearDown();
    }
    // Checkout A, then checkout B of a newer order, each with the settings reply handled.
    void startBoth(const MerchantSettings& a, const MerchantSettings& b) {
        setCurrentOrder(orderOf("100.00", "T-FIRST"));
        first = loadedScreen();
        first->checkoutStart().handleMerchantSettings(true, a, "");
        setCurrentOrder(orderOf("5.00", "T-SECOND"));
        second = loadedScreen();
        second->checkoutStart().handleMerchantSettings(true, b, "");
    }
    std::shared_ptr<MainSBViewController> first, second;
};

TEST_F(ReplacedCheckoutTest, TheReplacedCheckoutsBillingFormLeavesTheNewerCheckoutsValues) {
    setCurrentOrder(orderOf("100.00", "T-FIRST"));
    first = loadedScreen();
    first->checkoutStart().handleMerchantSettings(true, billingSettingsOf("EARLIER", "Rahul Sharma"), "");
    first->customerDetailsFlow().showBillingInfo();
    ASSERT_TRUE(first->customerDetailsFlow().billingVC);

    setCurrentOrder(orderOf("5.00", "T-SECOND"));
    second = loadedScreen();
    second->checkoutStart().handleMerchantSettings(true, billingSettingsOf("NEWER", "Ravi Kumar"), "");

    auto name = first->customerDetailsFlow().billingVC->nameTF.lock();
    name->setText("");
    name->type("Asha Rao");
    first->customerDetailsFlow().proceed(CheckoutStep::billingForm);
    // A's form passed and A's transaction carries what A typed.
    EXPECT_FALSE(first->customerDetailsFlow().billingVC);
    const MerchantSettings* settings = currentMerchantSettings ? &*currentMerchantSettings : nullptr;
    EXPECT_EQ(billingParameters(first->session().customer(), settings, nullptr).customerName, "Asha Rao");

    // B posts its own merchant's name, and the module-wide settings are the merchant's own.
    EXPECT_EQ(billingParameters(second->session().customer(), settings, nullptr).customerName, "Ravi Kumar");
    ASSERT_TRUE(currentMerchantSettings);
    EXPECT_EQ(currentMerchantSettings->billing_name, "Ravi Kumar");
}

TEST_F(ReplacedCheckoutTest, TheReplacedCheckoutsLateUPILettersLeaveTheNewerCheckouts) {
    startBoth(settingsOf("EARLIER"), settingsOf("NEWER"));
    second->checkoutStart().handlePaymentOptions(false, {}, std::nullopt, "", "gone",
                                                 std::vector<std::string>{"N"});
    EXPECT_EQ(upiOptimFlags, std::vector<std::string>{"N"});
    // A's options reply arrives late, with other letters.
    first->checkoutStart().handlePaymentOptions(false, {}, std::nullopt, "", "late",
                                                std::vector<std::string>{"I", "B"});
    EXPECT_EQ(upiOptimFlags, std::vector<std::string>{"N"});
}

}  // namespace
}  // namespace korvanta
