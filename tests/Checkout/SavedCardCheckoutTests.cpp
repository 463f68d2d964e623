// Whole saved-card checkouts against the local gateway's saved-card scenarios, driven by the demo's
// script runner as a customer would: the card option, a saved card, then paying at once (a CVV-less
// card) or through the CVV sheet, each to the host's one result with the transaction form exact.
#include <gtest/gtest.h>

#include <sstream>

#include "Checkout/BrowserFacts.h"
#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

using testing::maskCardFields;
using testing::transactionPath;
const std::string api(gateway::Gateway::apiBase);

class SavedCardCheckoutTest : public testing::PayingFixture {
  protected:
    std::vector<std::string> bodies(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& r : gateway.requests(path)) out.push_back(r.body);
        return out;
    }

    // The row of the option list that offers cards.
    int cardOptionRow() const {
        const auto& options = screen->paymentOptionVC->paymentOptnsArray;
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i].payOpt == "OPTCRDC|OPTDBCRD") return int(i);
        return -1;
    }

    // The transaction form of a saved card as the gateway receives it, card fields masked: the
    // scenario merchant's return address (the gateway's own page) and billing and delivery details, no
    // expiry, the order's currency.
    std::string expectedForm(const std::string& option, const std::string& type, const std::string& name,
                             bool cvv, const std::string& currency = "INR") const {
        return "merchant_id=2148853&redirect_url=https%3A%2F%2F127.0.0.1%3A" +
               std::to_string(gateway.port()) +
               "%2Fmerchant%2Freturn"
               "&cancel_url=&language=EN&billing_name=Rahul Sharma&billing_address=12 MG Road"
               "&billing_city=Mumbai&billing_state=Maharashtra&billing_zip=400001&billing_country=India"
               "&billing_tel=9820012345&billing_email=rahul.sharma%40example.com&delivery_name=Rahul Sharma"
               "&delivery_address=12 MG Road&delivery_city=Mumbai&delivery_state=Maharashtra"
               "&delivery_zip=400001&delivery_country=India&delivery_tel=9820012345&payment_option=" +
               option + "&card_type=" + type + "&card_name=" + name +
               "&data_accept=&issuing_bank=&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id="
               "&virtualAddress=&card_number=ENC&cvv_number=" +
               (cvv ? "ENC" : "") + "&customer_identifier=cust-1&amount=100.00&currency=" + currency +
               "&response_type=JSON"
               "&integration_type=payload&request_hash=f3a1c2&tracking_id=310009876543&display_promo=Y&sdk=Y"
               "&promo_code=&sku_promo_code=&discountCoupon=&card_holder_name=&customer_id="
               "&expiry_month=&expiry_year=" +
               testing::browserFacts();
    }

    // From the option list to the saved card `row` chosen, its check, EMI plans and charge answered.
    void chooseSavedCard(int row) {
        ASSERT_TRUE(screen && screen->paymentOptionVC) << "the option list comes first";
        const int cards = cardOptionRow();
        ASSERT_GE(cards, 0);
        EXPECT_EQ(runScript("select tableView " + std::to_string(cards) + "\n"), "");
        ASSERT_TRUE(screen->cardFlow().savedCardVC) << "a returning customer sees the saved cards";
        EXPECT_EQ(runScript("select tableView " + std::to_string(row) + "\n"), "");
        ASSERT_EQ(bodies(api + "/getchargeToCustomer").size(), 1u);
    }
};

TEST_F(SavedCardCheckoutTest, ACvvLessCardPaysAtOnceWithItsLastFourDigitsAndNoCvv) {
    useScenario("settings/no-addresses");
    useScenario("saved-cards/cvv-less");
    startCheckout(baseOrder());
    chooseSavedCard(0);
    EXPECT_EQ(bodies(api + "/checkCvvLessMid").size(), 1u);
    // A CVV-less card's EMI plans are asked for before its charge.
    EXPECT_EQ(bodies(api + "/getEmiPlans").size(), 1u);
    EXPECT_FALSE(screen->cardFlow().internationalVC) << "no CVV sheet for a CVV-less card";
    ASSERT_TRUE(screen->payBtn.lock()->isEnabled());

    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_EQ(gateway.transactions().size(), 1u);
    const auto transaction = gateway.transactions().back();
    EXPECT_EQ(transaction.problem, "");
    EXPECT_EQ(maskCardFields(bodies(transactionPath).back()), expectedForm("OPTCRDC", "CRDC", "visa", false));
    EXPECT_EQ(transaction.cardNumber, "1111");
    EXPECT_EQ(transaction.cvv, std::nullopt);

    EXPECT_EQ(runScript("tap pay\n"), "");
    ASSERT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    EXPECT_TRUE(result().contains("encResp")) << result();
}

TEST_F(SavedCardCheckoutTest, ACardThatNeedsItsCvvPaysThroughTheSheet) {
    useScenario("settings/no-addresses");
    useScenario("saved-cards/cvv-needed");
    // An order in dollars: the sheet pays in the order's currency, whatever radio is chosen.
    startCheckout(orderWith([](KorvantaOrder& o) { o.currency = "USD"; }));
    // The debit card without a short bank name, a 3-digit CVV.
    chooseSavedCard(1);
    EXPECT_TRUE(bodies(api + "/getEmiPlans").empty());
    ASSERT_TRUE(screen->cardFlow().internationalVC) << "the sheet opens after the charge";
    EXPECT_EQ(screen->cardFlow().internationalVC->saveCardName,
              "ICICI Bank " + localized("DEBIT_CARD") + " \u2022 5100");

    // Pay stays disabled until the CVV is whole; a fourth digit is refused.
    EXPECT_EQ(runScript("type cvvTF 12\n"), "");
    EXPECT_FALSE(screen->cardFlow().internationalVC->payBtn.lock()->isEnabled());
    EXPECT_EQ(runScript("type cvvTF 34\n"), "");
    EXPECT_EQ(screen->cardFlow().internationalVC->cvvTF.lock()->text(), "123");
    EXPECT_EQ(runScript("tap inrBtn\ntap holderView/payBtn\n"), "");
    ASSERT_EQ(gateway.transactions().size(), 1u);
    const auto transaction = gateway.transactions().back();
    EXPECT_EQ(transaction.problem, "");
    EXPECT_EQ(maskCardFields(bodies(transactionPath).back()),
              expectedForm("OPTDBCRD", "DBCRD", "mastercard", true, "USD"));
    EXPECT_EQ(transaction.cardNumber, "5100");
    EXPECT_EQ(transaction.cvv, "123");

    EXPECT_EQ(runScript("tap pay\n"), "");
    ASSERT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    EXPECT_TRUE(result().contains("encResp")) << result();
}

}  // namespace
}  // namespace korvanta
