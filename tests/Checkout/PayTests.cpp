// Paying: each mode family's pay routine, the transaction form as the local gateway receives it,
// the payment web view's navigation decisions and its endings (the return marker, the merchant's
// return page, a failed page).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Checkout/BrowserFacts.h"
#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/AlertController.h"
#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/web/WebView.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

using gateway::PaymentPageSettings;
using gateway::Reply;

// The mode screens as the pay routines read them, their values set as the screens will set them.
struct CardScreen : CardViewController {
    // Answers a plain flag that starts out true, so a card payment can run without anything being
    // typed into the screen's fields.
    bool validateCardDetails() override { return valid; }
    CardDetails cardDetails() const override { return details; }
    bool valid = true;
    CardDetails details;
};

struct UPIScreen : UPIViewController {
    // Absent until a test fills it in, so a UPI payment needs its parameters set before payWithUPI
    // is called.
    std::optional<std::map<std::string, std::string>> paymentParameters() override { return parameters; }
    std::optional<std::map<std::string, std::string>> parameters;
};

// Drives a real checkout against the local gateway. A test starts the checkout, puts a prepared
// mode screen on the matching flow, calls that flow's pay routine and then turns the main queue
// until the page, alert or host response it expects is there. The gateway's record of requests and
// the host's list of responses are what the tests check afterwards.
class PayTest : public PayingFixture {
  protected:
    // A merchant whose return page is the local gateway's (or none).
    void start(bool withReturnPage = true) { startReturningTo(withReturnPage ? returnPage() : ""); }
    // A checkout of `order` for a merchant whose settings are the plain ones with `merchant` laid
    // over them, offering the options of `optionMap`.
    void startReturningTo(const std::string& address, const KorvantaOrder& order = baseOrder(),
                          const nlohmann::json& merchant = nlohmann::json::object(),
                          const nlohmann::json& optionMap = plainOptionMap()) {
        // The merchant's values replace plain settings of the same name, and the return address is
        // laid on last. An empty address adds no orderReturnUrl at all. Both replies are set
        // before startCheckout, so the checkout is answered with them from its first request.
        nlohmann::json settings = plainSettings();
        settings.update(merchant);
        if (!address.empty()) settings["orderReturnUrl"] = address;
        gateway.setDefault(settingsPath, Reply::json(settingsReply(settings)));
        gateway.setDefault(optionsPath, Reply::json(optionsReply(optionMap)));
        startCheckout(order);
        // A failed assertion leaves only this helper, not the test that called it, so a test that
        // goes on to use the screen in a loop checks it again.
        ASSERT_TRUE(screen && screen->timer) << "no first step";
    }
    std::string returnPage() const { return gateway.origin() + "/merchant/return"; }

    // Runs the main queue while it waits, because page loads and replies are handled there. It
    // gives false when the time runs out, so callers wrap it in an assertion.
    bool waitFor(const std::function<bool()>& predicate) {
        return kit::MainQueue::shared().runUntil(predicate, hangSeconds);
    }
    // The page must also have finished loading, so that a tap on one of its elements finds the
    // element there. Without a web view the answer is false, not a crash.
    bool onPage(const std::string& path) const {
        const auto& page = screen->paymentWebViewHost().webView();
        return page && page->url() == gateway.origin() + path && !page->isLoading();
    }
    void waitForBankPage() {
        ASSERT_TRUE(waitFor([&] { return onPage("/transaction/bank"); })) << "no bank page";
    }
    // Null when the topmost controller is something other than an alert, so the same call serves
    // to wait for an alert, to read it and to check that none is shown.
    std::shared_ptr<kit::AlertController> shownAlert() const {
        return std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
    }

    // A bank picked on the net-banking screen, paid in its app or on its website.
    void chooseBank(bool inApp) {
        // Selecting the option comes first; the net-banking screens are then replaced by bare ones
        // that already hold the picked bank, so no list has to be loaded or tapped.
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
        // The button's selected state is what tells a payment in the bank's app from one on its
        // website. The fixture holds the button as well as the screen.
        appButton->setSelected(inApp);
        screen->netBankingFlow().nbblVC->payUsingAppBtn = appButton;
    }

    // The head every transaction form starts with, for this merchant and order.
    std::string head(const std::string& mode) const {
        // The gateway's port is known only at run time, so the encoded return address is put
        // together here. The text in `mode` is appended as it is, right after an empty value, so
        // it has to begin with "&".
        const std::string port = std::to_string(gateway.port());
        return "merchant_id=2148853&redirect_url=https%3A%2F%2F127.0.0.1%3A" + port +
               "%2Fmerchant%2Freturn&cancel_url=&language=EN&billing_name=&billing_address=&billing_city="
               "&billing_state=&billing_zip=&billing_country=&billing_tel=&billing_email=buyer%40example.com"
               "&delivery_name=&delivery_address=&delivery_city=&delivery_state=&delivery_zip=&delivery_"
               "country="
               "&delivery_tel=" +
               mode;
    }
    // `card` is the holder's name and goes in unencoded, space included, because the form is
    // compared byte for byte. The order's amount appears with two decimals.
    static std::string order(const std::string& card) {
        return "&customer_identifier=cust-1&amount=100.00&currency=INR&response_type=JSON&integration_type="
               "payload"
               "&request_hash=f3a1c2&tracking_id=310009876543&display_promo=Y&sdk=Y&promo_code=&sku_promo_"
               "code="
               "&discountCoupon=&card_holder_name=" +
               card + "&customer_id=";
    }

    // Pays by net banking after `breakIt` spoils the post or its pages, then checks the one alert
    // and that paying again works.
    void failThenPayAgain(const std::function<void()>& breakIt, bool pageStarts);

    // Shared with the screens built in each case and kept until the test ends. The name field is
    // also used again by every card payment of a test.
    std::shared_ptr<kit::Button> appButton;
    std::shared_ptr<UITextFieldX> nameField = std::make_shared<UITextFieldX>();
};

TEST_F(PayTest, EachModeFamilyPostsItsTransactionFormByteForByte) {
    // The cases of one order run in order in one checkout, so a form shows what the payments before it
    // left: a pay routine writes only its own mode's values. data_accept: a card payment leaves the
    // net-banking payment's value before it in place.
    auto cardHead = [](const std::string& dataAccept) {
        // ENC is what maskCardFields leaves in place of an encrypted value, so the form can be
        // compared as text. The values behind it are checked separately, from what the gateway
        // read out of the form.
        return "&payment_option=&card_type=&card_name=&data_accept=" + dataAccept +
               "&issuing_bank=&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id=&virtualAddress="
               "&card_number=ENC&cvv_number=ENC";
    };
    // The order's "100" is sent as 100.00 and the slash of "REF/7" as %2F. The block stops before
    // the end date because only one kind of instruction sends it.
    const std::string siBlock =
        "&si_bill_cycle=1&si_frequency=1&si_is_setup_amt=Y&si_mer_ref_no=REF%2F7&si_amount=100.00"
        "&si_start_date=01-01-2099";
    const std::string siEnd =
        "&si_frequency_type=MONTH&non_si_transaction=Y&SI_UpIMandateExecute=&SI_UpiDebitRule=";
    // The order's standing instruction, which the merchant takes, on demand too, and lets orders go
    // without.
    enum class Instruction { none, onDemand, fixed };
    // Both kinds carry the same end date, so its absence from the form of the fixed instruction
    // shows that the kind decides, not a missing value. Without an instruction siInfo stays unset
    // altogether.
    auto orderWithInstruction = [](Instruction kind) {
        KorvantaOrder order = baseOrder();
        if (kind == Instruction::none) return order;
        SIInfo si;
        si.siType = kind == Instruction::fixed ? "FIXED" : "ONDEMAND";
        si.siAmount = "100";
        si.siMerchantRefNo = "REF/7";
        si.siSetupAmount = "Y";
        si.siBillCycle = "1";
        si.siFrequencyNo = "1";
        si.siFrequencyType = "MONTH";
        si.siStartDate = "01-01-2099";
        si.siEndDate = "01-01-2100";
        order.siInfo = si;
        return order;
    };
    // The same settings serve all three orders, so the forms of the different checkouts differ by
    // the instruction and not by what the merchant allows.
    const nlohmann::json merchant = {{"allowSI", "Y"}, {"allowSIOnDemand", "Y"}, {"nonSiTransaction", "Y"}};
    // The gateway names its wallet with spaces around it; the form carries the name as it came.
    nlohmann::json optionMap = plainOptionMap();
    nlohmann::json payTM = instrument("OPTWLT", " PayTM ", "4");
    payTM["card_type"] = "WLT";
    // Replaces the whole wallet list, so this is the only wallet the gateway offers.
    optionMap["OPTWLT"] = nlohmann::json::array({payTM});
    // `body` is the expected form up to the browser facts, which the loop adds where they apply.
    // `card` turns on the checks of the decrypted card values.
    struct Case {
        std::string name;
        Instruction instruction;
        std::function<void()> pay;
        std::string body;  // without the browser facts
        bool card;
        std::string userAgent;  // empty: the web view's own
    };
    auto card = [&] {
        screen->paymentOptionSelected("OPTCRDC|OPTDBCRD");
        auto cardScreen = std::make_shared<CardScreen>();
        cardScreen->details.number.assign("4111111111111111");
        cardScreen->details.cvv.assign("123");
        // The spaces are deliberate: the gateway must read "5" after decryption, so the month has
        // to be trimmed before it is encrypted.
        cardScreen->details.expiryMonth.assign(" 5 ");
        cardScreen->details.expiryYear.assign("2027");
        cardScreen->details.brandName = "visa";
        cardScreen->details.saveCard = "Y";
        // Consent is given in every card case, yet the form of the order without an instruction
        // has no saveSiDetails: consent counts only when there is an instruction to consent to.
        cardScreen->details.siConsent = "Y";
        // This name outlives the card payment: the UPI and wallet forms that follow in the same
        // checkout still carry it as card_holder_name.
        nameField->setText("Asha Rao");
        cardScreen->nameOnCardTF = nameField;
        screen->cardFlow().cardVC = cardScreen;
        screen->cardFlow().payWithCard();
    };
    // The customer picks the wallet, which is priced, and pays.
    auto wallet = [&] {
        // Unlike the other modes, the wallet goes through its real screen, table and pay button,
        // because the price has to arrive before the payment can be made.
        screen->paymentOptionSelected("OPTWLT");
        ASSERT_TRUE(screen->walletFlow().walletVC);
        // The table is laid out and the queued work done before a row is selected, so that the row
        // is there to select.
        screen->walletFlow().walletVC->view()->layoutIfNeeded();
        kit::MainQueue::shared().runUntilIdle();
        const auto& rows = screen->walletFlow().walletVC->cardOptionsArray;
        // Searches with the spaces in the name, as the gateway sent it. The distance from the
        // start of the array is the table row to select, which relies on the table showing the
        // entries in array order.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [](const auto& entry) { return entry.card_name == " PayTM "; });
        ASSERT_NE(row, rows.end());
        ASSERT_TRUE(
            screen->walletFlow().walletVC->walletTableView.lock()->selectRow(0, int(row - rows.begin())));
        // The button turns enabled only once the wallet is priced, and that takes a reply from the
        // gateway, so tapping straight after the selection would be too early.
        ASSERT_TRUE(waitFor([&] { return screen->payBtn.lock()->isEnabled(); }))
            << "the wallet was not priced";
        ASSERT_TRUE(screen->payBtn.lock()->tap());
    };
    // The UPI payment's address and the card payment's holder name stay in place, and the card paid
    // earlier in this checkout is not sent with a wallet payment.
    const std::string walletBody = head("") +
                                   "&payment_option=OPTWLT&card_type=WLT&card_name= PayTM &data_accept=N"
                                   "&issuing_bank=&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id="
                                   "&virtualAddress=Asha%40upi&card_number=&cvv_number=" +
                                   order("Asha Rao") + "&expiry_month=&expiry_year=&account_otp=N";
    // The order of the cases matters. The bank forms have an empty holder name because no card has
    // been paid yet; UPI shows the name the card case left, and the wallet forms need both the
    // card and the UPI case before them. Likewise data_accept is Y in the first card form, after a
    // bank payment, but empty in the last two, each of which opens a new checkout.
    const Case cases[] = {
        {"bank's app", Instruction::none,
         [&] {
             // Only this flag differs from the next case: the app gives account_upi=I, the website
             // an empty account_upi.
             chooseBank(true);
             screen->netBankingFlow().payWithNetBanking(true);
         },
         head("&payment_option=OPTNBK&card_type=NBK&card_name=HDFC Bank&data_accept=Y&issuing_bank="
              "&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id=&virtualAddress=&card_number="
              "&cvv_number=") +
             order("") + "&expiry_month=&expiry_year=&account_upi=I",
         false, ""},
        {"bank's website", Instruction::none,
         [&] {
             chooseBank(false);
             screen->netBankingFlow().payWithNetBanking(true);
         },
         head("&payment_option=OPTNBK&card_type=NBK&card_name=HDFC Bank&data_accept=Y&issuing_bank="
              "&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id=&virtualAddress=&card_number="
              "&cvv_number=") +
             order("") + "&expiry_month=&expiry_year=&account_upi=",
         false, ""},
        {"card", Instruction::none, card,
         head(cardHead("Y")) + order("Asha Rao") + "&expiry_month=ENC&expiry_year=ENC&saveCard=Y", true, ""},
        {"UPI app", Instruction::none,
         [&] {
             // The parameters are handed over ready-made, in place of an address typed by the
             // customer. The "@" is encoded as %40 in the form.
             screen->paymentOptionSelected("OPTUPI");
             auto upi = std::make_shared<UPIScreen>();
             upi->parameters =
                 std::map<std::string, std::string>{{"virtualAddress", "Asha@upi"}, {"siCheckFlag", ""}};
             CardNameObjectPOJO app;
             app.schemeUrl = "upiapp://";
             upi->selectedUPIitem = app;
             screen->upiFlow().upiVC = upi;
             screen->upiFlow().payWithUPI();
             // Paying also stores the picked app's scheme in state outside the screen, where the
             // web view's navigation decisions use it to redirect upi links to that app.
             EXPECT_EQ(selectedUPIAppScheme, "upiapp://");
         },
         head("&payment_option=OPTUPI&card_type=UPI&card_name=UPI&data_accept=Y&issuing_bank="
              "&access_code=AVAB00KC00AA11ABAA&emi_plan_id=&emi_tenure_id=&virtualAddress=Asha%40upi"
              "&card_number=&cvv_number=") +
             order("Asha Rao") + "&isIOS=Y",
         false, ""},
        {"wallet", Instruction::none, wallet, walletBody, false, ""},
        {"user agent with a colon", Instruction::none, wallet, walletBody, false, "Agent: 2"},
        {"card, on-demand instruction", Instruction::onDemand, card,
         head(cardHead("")) + order("Asha Rao") +
             "&expiry_month=ENC&expiry_year=ENC&saveCard=Y&saveSiDetails=Y" + "&si_type=ONDEMAND" + siBlock +
             "&si_end_date=01-01-2100" + siEnd,
         true, ""},
        {"card, fixed instruction", Instruction::fixed, card,
         head(cardHead("")) + order("Asha Rao") +
             "&expiry_month=ENC&expiry_year=ENC&saveCard=Y&saveSiDetails=Y" + "&si_type=FIXED" + siBlock +
             siEnd,
         true, ""},
    };
    // Empty at first, so the first case always opens a checkout; later cases open one only when
    // the instruction changes.
    std::optional<Instruction> running;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (running != c.instruction) {
            if (running) {
                // The old checkout's web view is closed before the case is ended, so no payment
                // page is left running into the next checkout.
                screen->paymentWebViewHost().closePaymentWebView();
                endCase();
            }
            startReturningTo(returnPage(), orderWithInstruction(c.instruction), merchant, optionMap);
            ASSERT_TRUE(screen);
            running = c.instruction;
        }
        // Without this the bank page of the previous payment would still be showing, and
        // waitForBankPage could return before the new form had been posted.
        screen->paymentWebViewHost().closePaymentWebView();
        // Set anew for each case, so the user agent with the colon does not carry over into the
        // next one. It has to be in place before the payment opens its web view.
        screen->paymentWebViewConfiguration.userAgent =
            c.userAgent.empty() ? kit::WebViewConfiguration().userAgent : c.userAgent;
        // Counted after a possible restart and just before paying, since the payments of one
        // checkout add up at the gateway.
        const size_t before = gateway.transactions().size();
        c.pay();
        waitForBankPage();
        ASSERT_EQ(gateway.transactions().size(), before + 1);
        const auto transaction = gateway.transactions().back();
        const std::string received = gateway.requests("/transaction/initTrans").back().body;
        // With the web view's own user agent the browser facts end the form. With "Agent: 2"
        // nothing follows account_otp=N, so the facts are left out as a whole rather than sent in
        // part.
        EXPECT_EQ(maskCardFields(received), c.body + (c.userAgent.empty() ? browserFacts() : ""));
        // An empty problem means the gateway found nothing wrong with the form it read, which the
        // comparison of texts alone would not show.
        EXPECT_EQ(transaction.problem, "");
        if (c.card) {
            EXPECT_EQ(transaction.cardNumber, "4111111111111111");
            EXPECT_EQ(transaction.cvv, "123");
            EXPECT_EQ(transaction.expiryMonth, "5");
            EXPECT_EQ(transaction.expiryYear, "2027");
            // Encrypted, the clear values are gone from the checkout.
            EXPECT_TRUE(screen->session().transaction().cardNumber.empty() &&
                        screen->session().transaction().cardCVV.empty());
        }
    }
}

// The whole result is compared, so a status or an order field next to encResp would fail the test.
TEST_F(PayTest, TheReturnMarkerHandsOverTheEncryptedResponseAlone) {
    PaymentPageSettings pages;
    pages.encRespValue = "ENC123";
    gateway.setPaymentPageSettings(pages);
    start();
    chooseBank(false);
    screen->netBankingFlow().payWithNetBanking(false);
    waitForBankPage();
    ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    EXPECT_EQ(result(), (nlohmann::json{{"encResp", "ENC123"}}));
    // The result closed the web view: the final page goes on to no return page, and no status check
    // follows.
    kit::MainQueue::shared().runFor(1);
    waitUntilSettled(gateway);
    // The wait before this gives the final page's timer time to run; a second response would come
    // from the checkout reacting to the return page as well.
    EXPECT_EQ(host->responses.size(), 1u);
    EXPECT_TRUE(gateway.requests("/TransKorvanta/v4/checkStatus").empty());
}

// Goes through both pages after Pay, the result page and the return page, and expects neither to
// end the checkout. Only the customer's close, confirmed with YES, does.
TEST_F(PayTest, AReturnMarkerWithoutTheFieldLeavesThePageAndTheCloseButtonEndsTheCheckout) {
    PaymentPageSettings pages;
    pages.encResp = PaymentPageSettings::EncResp::missing;
    gateway.setPaymentPageSettings(pages);
    // Without a return address in the settings, the checkout has nothing to recognise the
    // merchant's page by, so arriving there must not count as an ending.
    start(/*withReturnPage=*/false);
    chooseBank(false);
    screen->netBankingFlow().payWithNetBanking(false);
    waitForBankPage();
    ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
    ASSERT_TRUE(waitFor([&] { return onPage("/transaction/bankResult"); }));
    // The result page moves on by a timer, so the queue is run for a while before the next page is
    // awaited.
    kit::MainQueue::shared().runFor(1);
    ASSERT_TRUE(waitFor([&] { return onPage("/merchant/return"); }));
    waitUntilSettled(gateway);
    EXPECT_TRUE(host->responses.empty());
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(gateway.requests("/TransKorvanta/v4/checkStatus").empty());

    // The close button only asks. The checkout ends when YES is tapped, and the result then has an
    // order status rather than an encrypted response.
    ASSERT_TRUE(screen->paymentWebViewHost().closeButton()->tap());
    ASSERT_TRUE(shownAlert() && shownAlert()->tapButton(localized("YES")));
    settle();
    EXPECT_EQ(result()["data"]["order_status"], "Success");
}

TEST_F(PayTest, TheMerchantsReturnPageEndsTheCheckoutWithTheStatusCheckOnce) {
    start();
    chooseBank(false);
    screen->netBankingFlow().payWithNetBanking(false);
    waitForBankPage();
    // Failing at the bank hands over no encrypted response, so the result can only come from the
    // status check that the return page sets off.
    ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("fail"));
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    waitUntilSettled(gateway);
    // Taken after the gateway has settled, so a second check that was still on its way would be
    // counted too.
    EXPECT_EQ(gateway.requests("/TransKorvanta/v4/checkStatus").size(), 1u);
    // The gateway's answer for this order: the bank page's "Fail", with the order's amount.
    EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 0},
                                        {"data",
                                         {{"tracking_id", "310009876543"},
                                          {"order_status", "Failure"},
                                          {"amount", "100.00"},
                                          {"currency", "INR"},
                                          {"payment_mode", "Net Banking"},
                                          {"card_name", "HDFC Bank"},
                                          {"failure_message", "The bank declined the payment"}}}}));
    // The other ending of the same payment, arriving late, hands nothing over.
    screen->paymentWebViewHost().readEncResp(kit::JavaScriptValue(std::string("LATE")), std::nullopt);
    // Whichever ending comes first settles the payment; the late value is dropped instead of being
    // sent as a second response.
    EXPECT_EQ(host->responses.size(), 1u);
}

// A return address that fails to load still counts as reached: one status check, its answer the
// host's one result, and no page-failure alert.
TEST_F(PayTest, AReturnAddressThatFailsToLoadStillEndsWithTheStatusCheck) {
    struct Case {
        std::string name;
        std::string returnPath;  // "": an address nothing listens on
        std::optional<Reply> returnReply;
        std::string button;
        PaymentPageSettings pages;
        std::string status;
    };
    // The Pay cases need this: with the field present, the marker would end the checkout before
    // the return address was ever tried.
    PaymentPageSettings noEncResp;
    noEncResp.encResp = PaymentPageSettings::EncResp::missing;
    // The address fails in three ways: no connection, a connection dropped without an answer, and
    // a page cut short. The last two cases reach it after Pay instead of fail, so the expected
    // status changes to Success.
    const Case cases[] = {
        {"refused", "", std::nullopt, "fail", {}, "Failure"},
        {"dropped before any answer", "/merchant/return", Reply::dropped(), "fail", {}, "Failure"},
        {"cut off halfway",
         "/merchant/return",
         Reply::html("<p>Thank you for your order</p>").truncated(),
         "fail",
         {},
         "Failure"},
        {"loads, after Pay without the field", "/merchant/return", std::nullopt, "pay", noEncResp, "Success"},
        {"refused, after Pay without the field", "", std::nullopt, "pay", noEncResp, "Success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.setPaymentPageSettings(c.pages);
        // Queued before the checkout starts, so it is waiting when the web view asks for the
        // return page.
        if (c.returnReply) gateway.enqueue(c.returnPath, *c.returnReply);
        startReturningTo(c.returnPath.empty() ? "https://127.0.0.1:9/return"
                                              : gateway.origin() + c.returnPath);
        chooseBank(false);
        screen->netBankingFlow().payWithNetBanking(false);
        waitForBankPage();
        ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement(c.button));
        if (c.button == "pay") {
            // The final page goes to the merchant on a timer, after the marker.
            ASSERT_TRUE(waitFor([&] { return onPage("/transaction/bankResult"); }));
            kit::MainQueue::shared().runFor(1);
        }
        ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
        // Runs on for half a second after the first response, to give a second response, a second
        // status check or a failure alert the chance to show up.
        kit::MainQueue::shared().runFor(0.5);
        waitUntilSettled(gateway);
        EXPECT_EQ(gateway.requests("/TransKorvanta/v4/checkStatus").size(), 1u);
        ASSERT_EQ(host->responses.size(), 1u);
        EXPECT_EQ(result()["statusCode"], 0);
        EXPECT_EQ(result()["data"]["order_status"], c.status);
        EXPECT_EQ(result()["data"]["amount"], "100.00");
        EXPECT_EQ(result()["data"]["tracking_id"], "310009876543");
        EXPECT_EQ(shownAlert(), nullptr);
        // A return page that fails must not lead to the payment form being posted again.
        EXPECT_EQ(gateway.requests(transactionPath).size(), 1u);

        // Each case expects exactly one response, one status check and one post, so nothing of
        // this payment may reach into the next case.
        screen->paymentWebViewHost().closePaymentWebView();
        endCase();
    }
}

TEST_F(PayTest, NavigationDecisionsSendAppLinksOutAndKeepBankPages) {
    start();
    // The decision takes the web view as an argument, so a separate one will do and no payment has
    // to be started.
    auto webView = std::make_shared<kit::WebView>();
    kit::WebView& page = *webView;
    struct Case {
        std::optional<std::string> scheme;
        std::string url;
        kit::NavigationActionPolicy policy;
        std::vector<std::string> opened;
    };
    const std::string retailer = PaymentWebViewHost::retailerAddress() + "/gp/product/B0";
    const Case cases[] = {
        {"upiapp://",
         "upi://pay?pa=m@x&am=1",
         kit::NavigationActionPolicy::allow,
         {"upiapp://upi/pay?pa=m@x&am=1"}},
        {std::nullopt,
         "upi://pay?pa=m@x&am=1.00",
         kit::NavigationActionPolicy::allow,
         {"upi://pay?pa=m@x&am=1.00"}},
        {"upiapp://",
         "https://bank.example/go?next=upi://pay?pa=m@x",
         kit::NavigationActionPolicy::allow,
         {"https://bank.example/go?next=upiapp://upi/pay?pa=m@x"}},
        {std::nullopt, "nb://pay?txn=T1", kit::NavigationActionPolicy::allow, {"nb://pay?txn=T1"}},
        {std::nullopt,
         "payzappuat://pay?txn=T1",
         kit::NavigationActionPolicy::allow,
         {"payzappuat://pay?txn=T1"}},
        {std::nullopt, retailer, kit::NavigationActionPolicy::cancel, {retailer}},
        {"upiapp://", "https://bank.example/acs/challenge", kit::NavigationActionPolicy::allow, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Clears the addresses opened by the case before, so each case compares only its own.
        kit::Application::shared().reset();
        // The scheme is stored for the current checkout's generation. Passing none matters as
        // well: it removes the app picked by the previous case.
        setSelectedUPIAppScheme(checkoutGeneration(), c.scheme);
        kit::NavigationAction action;
        action.request = kit::URLRequest(c.url);
        // Collected in a list so that a handler called twice, or not at all, fails the comparison
        // just as a wrong policy does.
        std::vector<kit::NavigationActionPolicy> decisions;
        screen->paymentWebViewHost().policyForNavigationAction(
            page, action, [&](auto policy) { decisions.push_back(policy); });
        EXPECT_EQ(decisions, std::vector<kit::NavigationActionPolicy>{c.policy});
        EXPECT_EQ(kit::Application::shared().openedURLs(), c.opened);
    }
    EXPECT_TRUE(host->responses.empty());
}

TEST_F(PayTest, ACardThatCannotBeEncryptedIsNotPostedAndTheCustomerIsTold) {
    useScenario("cards/new-card");
    start();
    // A card typed and priced, then the card key turns unusable before the customer pays.
    EXPECT_EQ(runScript("select tableView 0\ntype cardNumberTF 4111111111111111\n"
                        "type monthAndYearTF 0530\ntype cvvTF 123\n"),
              "");
    // An enabled button shows that the card was accepted and priced with the usable key, so the
    // failure below belongs to the paying step alone.
    ASSERT_TRUE(screen->payBtn.lock()->isEnabled());
    // The text has the outer form of a PEM key, but no card can be encrypted with it.
    setGatewayPublicKeyPEM("-----BEGIN PUBLIC KEY-----\nbm90IGEga2V5\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    waitUntilSettled(gateway);
    // The customer sees the same message as for a page that fails to load, although no page was
    // asked for.
    EXPECT_EQ(shownAlert()->message(), "Fail to load webpage currently, Please try again later.");
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    EXPECT_TRUE(gateway.requests("/transaction/initTrans").empty());
    // The clear card values are wiped on this path too, not only after a successful encryption.
    EXPECT_TRUE(screen->session().transaction().cardNumber.empty() &&
                screen->session().transaction().cardCVV.empty());
}

// `pageStarts` says how far the first payment gets: true when the bank page loads and the page
// after it fails, false when not even the post is answered.
void PayTest::failThenPayAgain(const std::function<void()>& breakIt, bool pageStarts) {
    start();
    // Called after the start, so the settings and options arrive normally and only the payment
    // meets the breakage.
    breakIt();
    chooseBank(false);
    screen->netBankingFlow().payWithNetBanking(false);
    // Kept for the comparison at the end, which checks that the second payment gets a web view of
    // its own.
    const auto firstWebView = screen->paymentWebViewHost().webView();
    if (pageStarts) {
        waitForBankPage();
        ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
    }
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    waitUntilSettled(gateway);
    auto alert = shownAlert();
    EXPECT_EQ(alert->message(), "Fail to load webpage currently, Please try again later.");
    // OKAY is the only way out of this alert; it offers no retry and no cancelling of the
    // checkout.
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, localized("OKAY"));
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    ASSERT_TRUE(alert->tapButton(localized("OKAY")));
    EXPECT_EQ(shownAlert(), nullptr);
    // Dismissing the alert takes the holder off the screen and drops the web view, but sends the
    // host nothing: the checkout stays open at its steps.
    EXPECT_EQ(screen->webViewHolderView->superview(), nullptr);
    EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
    EXPECT_TRUE(host->responses.empty());

    // Undoes either kind of breakage, whichever one the caller caused, so the second payment runs
    // under normal conditions.
    setBaseURLs(gateway.origin());
    gateway.setPaymentPageSettings({});
    // The bank is not chosen again: the customer's choice has to survive the failed payment.
    screen->netBankingFlow().payWithNetBanking(false);
    waitForBankPage();
    EXPECT_NE(screen->paymentWebViewHost().webView(), firstWebView);
    EXPECT_NE(screen->webViewHolderView->superview(), nullptr);
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(PayTest, APageThatFailsAfterItStartedShowsOneAlertThatReturnsToTheSteps) {
    failThenPayAgain(
        [&] {
            PaymentPageSettings pages;
            // The post and the bank page still work; only the page that follows Pay is dropped,
            // which makes this a failure after the start.
            pages.dropFinalPage = true;
            gateway.setPaymentPageSettings(pages);
        },
        /*pageStarts=*/true);
}

TEST_F(PayTest, APostThatReachesNoPageShowsTheSameAlert) {
    // Nothing listens at this address, so the post is refused and there is no bank page to wait
    // for.
    failThenPayAgain([&] { setBaseURLs("https://127.0.0.1:9"); }, /*pageStarts=*/false);
}

// The gateway keeps the connections before the post open, so the transport would reuse one and,
// finding it dropped, send the post again on a new one.
TEST_F(PayTest, ADroppedTransactionPostIsSentOnceAndPayingAgainPostsOnceMore) {
    gateway::Scenario scenario;
    std::string error;
    // The scenario's own error text is printed when its file cannot be applied.
    ASSERT_TRUE(scenario.applyFile(gateway::scenarioDocument("pages/drop-first-post"), &error)) << error;
    // Only the payment page settings of the scenario are taken over; the settings and options
    // replies still come from start().
    gateway.setPaymentPageSettings(scenario.paymentPages());
    start();
    chooseBank(false);
    screen->netBankingFlow().payWithNetBanking(false);
    // Waits for either outcome. If the post were sent again and answered, the bank page would end
    // the wait, and the checks below would name the fault instead of the test running into its
    // time limit.
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr || onPage("/transaction/bank"); }));
    waitUntilSettled(gateway);
    // Counts requests rather than transactions, since a dropped post also arrives as a request.
    EXPECT_EQ(gateway.requests(transactionPath).size(), 1u);
    ASSERT_TRUE(shownAlert()) << "the checkout went on as if the post had been answered";
    EXPECT_EQ(shownAlert()->message(), "Fail to load webpage currently, Please try again later.");
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    ASSERT_TRUE(shownAlert()->tapButton(localized("OKAY")));
    EXPECT_EQ(screen->paymentWebViewHost().webView(), nullptr);
    EXPECT_TRUE(host->responses.empty());

    screen->netBankingFlow().payWithNetBanking(false);
    waitForBankPage();
    // Two in all: the dropped post and the one the customer asked for by paying again.
    EXPECT_EQ(gateway.requests(transactionPath).size(), 2u);
    ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    // The gateway recorded no transaction for the dropped post, so paying twice leaves one, and
    // its encrypted response is the one the host must receive.
    ASSERT_EQ(gateway.transactions().size(), 1u);
    EXPECT_EQ(result(), (nlohmann::json{{"encResp", gateway.transactions()[0].encResp}}));
}

TEST_F(PayTest, PagePanelsAreNativeAlertsWhoseAnswersReachThePage) {
    struct Case {
        PaymentPageSettings::Panel panel;
        std::string button;
        std::string posted;
    };
    // One case for each kind of panel. The last column is what the page itself made of the answer:
    // cancelling the confirmation gives "declined", and accepting the prompt as it stands returns
    // its default text.
    const Case cases[] = {
        {PaymentPageSettings::Panel::alert, "OKAY", "alerted"},
        {PaymentPageSettings::Panel::confirm, "CANCEL", "declined"},
        {PaymentPageSettings::Panel::prompt, "OKAY", "123456"},  // the default text, untouched
    };
    // One checkout serves all three cases; only the page settings change between the payments.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        PaymentPageSettings pages;
        pages.bankPanel = c.panel;
        gateway.setPaymentPageSettings(pages);
        screen->paymentWebViewHost().closePaymentWebView();
        chooseBank(false);
        screen->netBankingFlow().payWithNetBanking(false);
        // The alert is awaited and answered before the bank page is, because the page goes on only
        // once its panel has an answer.
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(shownAlert()->title(), "");
        ASSERT_TRUE(shownAlert()->tapButton(localized(c.button)));
        waitForBankPage();
        // Read from the page's own field, so this checks that the answer travelled back from the
        // native alert into the page's script.
        EXPECT_EQ(pageValue("document.getElementById('answer').value;"), c.posted);
        // Closed so that the next case's panel cannot be confused with this page.
        screen->paymentWebViewHost().closePaymentWebView();
    }
}

}  // namespace
}  // namespace korvanta::testing
