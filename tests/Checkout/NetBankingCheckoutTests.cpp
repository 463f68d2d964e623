// Whole net-banking checkouts against the local gateway without address forms, driven by the demo's
// script runner as a customer would: a grid bank whose page breaks as it loads, then a bank found by a
// search in the list, paid to the host's one result; the bank page's "Fail" and "Pay" reported by the
// status check of the merchant's return page; the browser facts read ahead while the step is shown,
// and read again when the time zone moved before the tap; and banks with their app, paid from the
// bank-app sheet by app or on the website, the transaction form checked byte for byte at the gateway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Checkout/BrowserFacts.h"
#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/EncryptedResponse.h"
#include "gateway/PaymentPages.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/AlertController.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

using gateway::PaymentPageSettings;

class NetBankingCheckoutTest : public StartFixture {
  protected:
    // The merchant settings without address forms (the checkout opens on the option list), the
    // merchant returning to the local gateway's page so that everything stays on loopback, and billing
    // from an address with "&" and "=" in it.
    void SetUp() override {
        StartFixture::SetUp();
        std::ifstream in(gateway::scenarioDocument("settings/no-addresses"));
        auto settings = nlohmann::json::parse(in).at(settingsPath).at("body");
        auto& merchant = settings["data"]["MerchantSettings"];
        merchant["orderReturnUrl"] = returnPage();
        merchant["billing_address"] = "Flat 4=B, Rose & Crown Lane";
        gateway.setDefault(settingsPath, gateway::Reply::json(settings.dump()));
    }

    std::string returnPage() const { return gateway.origin() + "/merchant/return"; }

    std::vector<std::string> chargedBanks() const {
        std::vector<std::string> names;
        for (const auto& request : gateway.requests(chargePath)) {
            const auto fields = gateway::parseFormBody(request.body);
            const auto name = std::find_if(fields.begin(), fields.end(),
                                           [](const auto& f) { return f.first == "cardName"; });
            names.push_back(name == fields.end() ? "<none>" : name->second);
        }
        return names;
    }

    std::shared_ptr<kit::AlertController> shownAlert() const {
        return std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
    }
    std::string payTitle() const {
        return screen->payBtn.lock()->title(kit::ControlState::normal).value_or("<none>");
    }
    bool payEnabled() const { return screen->payBtn.lock()->isEnabled(); }

    // The final page's encrypted response as the host's one result; the web view stops with it, so
    // the page's post to the merchant's return page never leaves.
    void expectOneEncryptedResponse() {
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
        kit::MainQueue::shared().runFor(1);
        waitUntilSettled(gateway);
        const auto paid = gateway.transactions().back();
        EXPECT_EQ(result(), (nlohmann::json{{"encResp", paid.encResp}}));
        // What the merchant reads with its working key (the fixture merchant's): this payment, paid.
        const auto outcome = gateway::openResponse(paid.encResp, "3F8A1C0D5B7E9A2C4D6F8B0A1C3E5F7A");
        ASSERT_TRUE(outcome);
        const auto fields = nlohmann::json::parse(*outcome);
        EXPECT_EQ(fields["order_status"], "Success");
        EXPECT_EQ(fields["amount"], paid.field("amount").value_or("<none>"));
        EXPECT_EQ(fields["card_name"], paid.field("card_name").value_or("<none>"));
        EXPECT_TRUE(gateway.requests("/TransKorvanta/v4/checkStatus").empty());
        EXPECT_TRUE(gateway.requests("/merchant/return").empty()) << "the page went on after the result";
    }
};

TEST_F(NetBankingCheckoutTest, ABankPageThatBreaksSendsTheCustomerBackToChooseAnotherBank) {
    PaymentPageSettings pages;
    pages.dropBankPageOf = "ICICI Bank";
    gateway.setPaymentPageSettings(pages);
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";

    // The option list's net banking, then ICICI from the grid: priced, and paid at once (no app).
    EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\n"), "");
    ASSERT_TRUE(screen->netBankingFlow().netBankingVC);
    EXPECT_EQ(chargedBanks(), std::vector<std::string>{"ICICI Bank"});
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(payTitle(), localized("PAY_NOW"));
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return shownAlert() != nullptr; }, hangSeconds))
        << "no page-failure alert";
    EXPECT_FALSE(screen->netBankingFlow().nbblVC);
    auto alert = shownAlert();
    EXPECT_EQ(alert->message(), "Fail to load webpage currently, Please try again later.");
    EXPECT_EQ(runScript("alert " + localized("OKAY") + "\n"), "");
    EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(host->responses.empty());

    // Another bank, found by a search in the list (it is not one of the grid's), paid to the end.
    EXPECT_EQ(runScript("tap bankSelectionView\ntype searchTF punjab\nselect bankListTableView 0\n"), "");
    EXPECT_FALSE(screen->netBankingFlow().bankListVC);
    EXPECT_EQ(screen->netBankingFlow().netBankingVC->selectedBankLbl.lock()->text(), "Punjab National Bank");
    EXPECT_EQ(chargedBanks(), (std::vector<std::string>{"ICICI Bank", "Punjab National Bank"}));
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    EXPECT_EQ(runScript("tap pay\n"), "");
    expectOneEncryptedResponse();

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0].field("card_name"), "ICICI Bank");
    EXPECT_EQ(transactions[0].bankResult, "") << "the broken page was never paid";
    EXPECT_EQ(transactions[1].field("card_name"), "Punjab National Bank");
    EXPECT_EQ(transactions[1].bankResult, "pay");
    for (const auto& transaction : transactions) EXPECT_EQ(transaction.problem, "") << transaction.id;
}

// The bank page's outcome reaches the host through the merchant's return page: its status check,
// answered by the gateway from what happened on the bank page, is the one result.
TEST_F(NetBankingCheckoutTest, TheBankPagesOutcomeEndsTheCheckoutThroughTheReturnPage) {
    struct Case {
        const char* name;
        PaymentPageSettings::EncResp encResp;
        std::string button;
        nlohmann::json data;
    };
    const nlohmann::json order = {{"tracking_id", "310009876543"},
                                  {"amount", "100.00"},
                                  {"currency", "INR"},
                                  {"payment_mode", "Net Banking"},
                                  {"card_name", "ICICI Bank"}};
    auto with = [&](nlohmann::json more) {
        more.update(order);
        return more;
    };
    const Case cases[] = {
        {"Fail", PaymentPageSettings::EncResp::text, "fail",
         with({{"order_status", "Failure"}, {"failure_message", "The bank declined the payment"}})},
        // The same order paid again: the gateway answers for its latest transaction, T2.
        {"Pay, the final page without its field", PaymentPageSettings::EncResp::missing, "pay",
         with({{"order_status", "Success"}, {"bank_ref_no", "KTBT2"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentPageSettings pages;
        pages.encResp = c.encResp;
        gateway.setPaymentPageSettings(pages);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\ntap payBtn\n"), "");
        EXPECT_EQ(runScript("tap " + c.button + "\n"), "");
        // The final page goes on to the merchant on its own timer.
        kit::MainQueue::shared().runFor(1);
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
        kit::MainQueue::shared().runFor(1);
        waitUntilSettled(gateway);
        EXPECT_EQ(host->responses.size(), 1u);
        EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 0}, {"data", c.data}}));
        EXPECT_EQ(gateway.requests("/TransKorvanta/v4/checkStatus").size(), 1u);
        EXPECT_EQ(gateway.requests("/merchant/return").size(), 1u);
        EXPECT_EQ(shownAlert(), nullptr);

        endCase();
    }
}

// The payment web view is made, its browser facts read, while the net-banking step is shown. The
// facts read then go into the form unless the time zone's offset moved before the tap; then they
// are read again, and the form carries the offset of the tap.
TEST_F(NetBankingCheckoutTest, BrowserFactsReadAheadArePostedOnlyWhileTheTimeZoneStaysTheSame) {
    const char* const zone = std::getenv("TZ");
    const std::optional<std::string> savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    for (const bool zoneMoves : {false, true}) {
        SCOPED_TRACE(zoneMoves ? "the zone moves" : "the zone stays");
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        EXPECT_EQ(runScript("select tableView 1\nselect bankCollectionView 2\n"), "");
        kit::MainQueue::shared().runUntilIdle();
        const std::string before = timezoneOffset();
        if (zoneMoves) {
            setenv("TZ", before == "-330" ? "UTC0" : "IST-5:30", 1);
            tzset();
            ASSERT_NE(timezoneOffset(), before);
        }
        EXPECT_EQ(runScript("tap payBtn\ntap pay\n"), "");
        expectOneEncryptedResponse();
        const auto transactions = gateway.transactions();
        ASSERT_FALSE(transactions.empty());
        EXPECT_EQ(transactions.back().field("timezone"), timezoneOffset());

        if (savedZone)
            setenv("TZ", savedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        endCase();
    }
}

TEST_F(NetBankingCheckoutTest, ABankWithItsAppSendsTheCustomersChoiceFromTheSheet) {
    struct Case {
        const char* name;
        int gridItem;
        std::string choice;  // script lines on the sheet before its pay button
        std::string bank;
        std::string bankApp;  // the form's account_upi
    };
    // SBI offers its app ("I"), HDFC its Banking Connect ("B"): both get the sheet, and the flag
    // follows the customer's choice alone.
    const Case cases[] = {
        {"SBI, the app as offered", 0, "", "State Bank of India", "I"},
        {"HDFC, the website", 1, "tap redirectWebsiteBtn\n", "HDFC Bank", ""},
        {"SBI, the website and back to the app", 0, "tap redirectWebsiteBtn\ntap payUsingAppBtn\n",
         "State Bank of India", "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCheckout(orderWith([](KorvantaOrder& order) { order.requestHash = "q3/Zx+9k=="; }));
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        EXPECT_EQ(
            runScript("select tableView 1\nselect bankCollectionView " + std::to_string(c.gridItem) + "\n"),
            "");
        ASSERT_TRUE(payEnabled());
        EXPECT_EQ(payTitle(), localized("PROCEED"));
        EXPECT_EQ(runScript("tap payBtn\n"), "");
        ASSERT_TRUE(screen->netBankingFlow().nbblVC) << "no bank-app sheet";
        EXPECT_TRUE(gateway.requests(transactionPath).empty());
        EXPECT_EQ(runScript(c.choice + "tap payNowBtn\n"), "");

        ASSERT_EQ(gateway.requests(transactionPath).size(), 1u);
        const std::string port = std::to_string(gateway.port());
        EXPECT_EQ(gateway.requests(transactionPath).front().body,
                  "merchant_id=2148853&redirect_url=https%3A%2F%2F127.0.0.1%3A" + port +
                      "%2Fmerchant%2Freturn&cancel_url=&language=EN&billing_name=Rahul Sharma"
                      "&billing_address=Flat 4%3DB%2C Rose %26 Crown Lane&billing_city=Mumbai"
                      "&billing_state=Maharashtra&billing_zip=400001&billing_country=India"
                      "&billing_tel=9820012345&billing_email=rahul.sharma%40example.com"
                      "&delivery_name=Rahul Sharma&delivery_address=12 MG Road&delivery_city=Mumbai"
                      "&delivery_state=Maharashtra&delivery_zip=400001&delivery_country=India"
                      "&delivery_tel=9820012345&payment_option=OPTNBK&card_type=NBK&card_name=" +
                      c.bank +
                      "&data_accept=Y&issuing_bank=&access_code=AVAB00KC00AA11ABAA&emi_plan_id="
                      "&emi_tenure_id=&virtualAddress=&card_number=&cvv_number=&customer_identifier=cust-1"
                      "&amount=100.00&currency=INR&response_type=JSON&integration_type=payload"
                      "&request_hash=q3%2FZx%2B9k%3D%3D&tracking_id=310009876543&display_promo=Y&sdk=Y"
                      "&promo_code=&sku_promo_code=&discountCoupon=&card_holder_name=&customer_id="
                      "&expiry_month=&expiry_year=&account_upi=" +
                      c.bankApp + browserFacts());
        const auto transaction = gateway.transactions().back();
        EXPECT_EQ(transaction.problem, "");
        EXPECT_EQ(transaction.field("billing_address"), "Flat 4=B, Rose & Crown Lane");
        EXPECT_EQ(transaction.field("request_hash"), "q3/Zx+9k==");

        EXPECT_EQ(runScript("tap pay\n"), "");
        expectOneEncryptedResponse();

        endCase();
    }
}

}  // namespace
}  // namespace korvanta::testing
