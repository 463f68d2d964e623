// Whole wallet checkouts against the local gateway's wallet scenario: the down wallet sends nothing,
// the chosen one is priced once, pay posts the form without pricing again, and the host gets its one
// result; an offer applied from the offers sheet prices the wallet it names and is paid with it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/PaymentModes/WalletViewController.h"

namespace korvanta::testing {
namespace {

// Starts each checkout with the wallet scenario's payment options and plain settings as the
// gateway's defaults. A test that needs other answers lays a further scenario over these, before
// the checkout starts or between two steps.
class WalletCheckoutTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        std::ifstream in(gateway::scenarioDocument("options/wallets"));
        const auto document = nlohmann::json::parse(in);
        // The document is keyed by request path; only the body stored under the options path is
        // served, turned back into text.
        gateway.setDefault(optionsPath, gateway::Reply::json(document.at(optionsPath).at("body").dump()));
        nlohmann::json settings = plainSettings();
        // Points the return address at the local gateway's own origin, so the end of a payment
        // stays within the test.
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        gateway.setDefault(settingsPath, gateway::Reply::json(settingsReply(settings)));
    }
    // Runs the main queue until the predicate holds or the hang limit passes, and returns whether
    // it held. The callers assert on the result, so a step that never happens fails there instead
    // of blocking the run.
    bool waitFor(const std::function<bool()>& predicate) {
        return kit::MainQueue::shared().runUntil(predicate, hangSeconds);
    }
    // Runs script lines as the customer; the failures they report, empty when every line was carried
    std::vector<std::string> chargeBodies() const {
        // Bodies keep the order in which the gateway lists its requests, so the second pricing is
        // at index 1.
        std::vector<std::string> bodies;
        for (const auto& request : gateway.requests(chargePath)) bodies.push_back(request.body);
        return bodies;
    }
    std::string text(const std::weak_ptr<kit::Label>& label) const { return label.lock()->text(); }
    // Finds the row by exact, case-sensitive name, which is why the tests write "PayTM" as the
    // scenario does. The index serves directly as the row in the table's section 0; a name not
    // listed gives -1.
    int rowOf(const std::string& name) const {
        const auto& rows = screen->walletFlow().walletVC->cardOptionsArray;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].card_name == name) return static_cast<int>(i);
        return -1;
    }
};

// Follows one payment from the option list to the host's result and counts the charge requests
// along the way, so that both a missing and a repeated pricing fail.
TEST_F(WalletCheckoutTest, AWalletPaymentEndsWithTheHostsOneResult) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    screen->paymentOptionSelected("OPTWLT");
    ASSERT_TRUE(screen->walletFlow().walletVC);
    // The layout pass and the drained queue come before the table is locked and its rows are
    // selected, so that the rows are there to act on.
    screen->walletFlow().walletVC->view()->layoutIfNeeded();
    kit::MainQueue::shared().runUntilIdle();
    auto table = screen->walletFlow().walletVC->walletTableView.lock();
    auto payButton = screen->payBtn.lock();

    // The wallet that is down shows its message and asks nothing.
    const int down = rowOf("Mobikwik");
    ASSERT_GE(down, 0);
    ASSERT_TRUE(table->selectRow(0, down));
    // Checking for no requests means something only once the traffic has settled; checked at once,
    // a charge still on its way would be missed.
    waitUntilSettled(gateway);
    EXPECT_TRUE(gateway.requests(chargePath).empty());
    auto downRow = std::dynamic_pointer_cast<WalletTableViewCell>(table->cellForRow({0, down}));
    ASSERT_TRUE(downRow);
    // The line break at the end is part of the label's text, so the comparison needs it.
    EXPECT_EQ(downRow->errorLbl.lock()->text(), "Mobikwik is under maintenance, please try another wallet\n");
    EXPECT_FALSE(payButton->isEnabled());

    const int paytm = rowOf("PayTM");
    ASSERT_TRUE(table->selectRow(0, paytm));
    ASSERT_TRUE(waitFor([&] { return payButton->isEnabled(); })) << "the charge never enabled pay";
    // Pay is enabled after the first charge; settling again gives a second, unwanted one time to
    // arrive before the count.
    waitUntilSettled(gateway);
    ASSERT_EQ(gateway.requests(chargePath).size(), 1u);
    const std::string chargeBody = gateway.requests(chargePath).front().body;
    EXPECT_NE(chargeBody.find("PayTM"), std::string::npos) << chargeBody;

    ASSERT_TRUE(payButton->tap());
    // The web view may not exist yet, hence the null test first. Waiting for loading to finish
    // matters because an element of this page is tapped further down.
    ASSERT_TRUE(waitFor([&] {
        const auto& page = screen->paymentWebViewHost().webView();
        return page && page->url() == gateway.origin() + "/transaction/bank" && !page->isLoading();
    })) << "no bank page";
    EXPECT_EQ(gateway.requests(chargePath).size(), 1u) << "pay priced the wallet again";
    // The latest post to this path is the one the pay button caused.
    const std::string form = gateway.requests("/transaction/initTrans").back().body;
    for (const char* part :
         {"&payment_option=OPTWLT", "&card_type=WLT", "&card_name=PayTM", "&account_otp=N"})
        EXPECT_NE(form.find(part), std::string::npos) << part << " in " << form;

    // This "pay" is an element of the bank page inside the web view, not the checkout's own
    // button.
    ASSERT_TRUE(screen->paymentWebViewHost().webView()->tapElement("pay"));
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    // The first result has arrived; running on for a second and settling lets a second one show
    // up, without which the count of one would prove little.
    kit::MainQueue::shared().runFor(1);
    waitUntilSettled(gateway);
    EXPECT_EQ(host->responses.size(), 1u);
}

// The offer is applied before any payment option is chosen, so the offer itself has to bring up
// the wallet option and select the wallet.
TEST_F(WalletCheckoutTest, AnOfferNamingAWalletIsPaidWithThatWallet) {
    useScenario("settings/no-addresses");  // offers and coupons on, no address forms
    useScenario("charge/wallet-offer");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(text(screen->promoCodeLbl), "Apply Coupons & Offers");

    // From the option list, the offers sheet; PayTM's offer is the second row.
    EXPECT_EQ(runScript("tap selectPromotionBtn\nwait 1\ntap tableView#1/applyBtn\n"), "");
    // The customer tapped no option: applying the offer chose this one.
    EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, "OPTWLT");
    ASSERT_TRUE(screen->walletFlow().walletVC);
    EXPECT_EQ(screen->walletFlow().walletVC->selectedWalletName, "PayTM");
    auto sent = chargeBodies();
    ASSERT_EQ(sent.size(), 1u);
    // The closing ampersand pins the whole value, so "PayTM" does not match a longer name that
    // starts the same way.
    for (const char* part : {"&paymentOption=OPTWLT&", "&cardName=PayTM&", "&promoCode=PAYTM10&"})
        EXPECT_NE(sent[0].find(part), std::string::npos) << part << " in " << sent[0];
    EXPECT_EQ(text(screen->promoCodeLbl), "PAYTM10");
    EXPECT_FALSE(screen->removePromotionBtn.lock()->isHidden());
    // The wallet offer takes 10.00 off: the next test shows 100.00 once the offer is gone.
    EXPECT_EQ(text(screen->orderAmtLbl), "\u20B9 90.00");
    // The pop-up must be there now, so that its absence after the two seconds of waiting below
    // shows that it closed.
    ASSERT_TRUE(screen->offersFlow().promoAppliedVC);

    // The pop-up closes when its animation has played; the customer chooses PayTM, priced with the
    // offer again, and pays.
    EXPECT_EQ(runScript("wait 2\nselect walletTableView 0\n"), "");
    EXPECT_FALSE(screen->offersFlow().promoAppliedVC);
    sent = chargeBodies();
    // The first charge came from applying the offer, the second from selecting the PayTM row; the
    // offer's code has to be in both.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("&promoCode=PAYTM10&"), std::string::npos) << sent[1];
    EXPECT_EQ(text(screen->promoCodeLbl), "PAYTM10");
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_EQ(gateway.requests(transactionPath).size(), 1u);
    // The final form must repeat the offer as well as the wallet, since the amount shown was
    // priced with it.
    const std::string form = gateway.requests(transactionPath).front().body;
    for (const char* part : {"&payment_option=OPTWLT", "&card_name=PayTM", "&promo_code=PAYTM10&",
                             "&sku_promo_code=SKU-PAYTM10&"})
        EXPECT_NE(form.find(part), std::string::npos) << part << " in " << form;
    EXPECT_EQ(chargeBodies().size(), 2u) << "pay priced the wallet again";

    EXPECT_EQ(runScript("tap pay\n"), "");
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    kit::MainQueue::shared().runFor(1);
    EXPECT_TRUE(result().contains("encResp")) << result();
}

// Begins with PayTM's offer applied, then moves to a wallet it does not name. The offer must
// disappear from the request, the session, the banner and the amount alike.
TEST_F(WalletCheckoutTest, AWalletTheOfferDoesNotNameIsPricedWithoutIt) {
    useScenario("settings/no-addresses");
    useScenario("charge/wallet-offer");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    EXPECT_EQ(runScript("tap selectPromotionBtn\nwait 1\ntap tableView#1/applyBtn\nwait 2\n"), "");
    ASSERT_EQ(text(screen->promoCodeLbl), "PAYTM10");

    // Amazon Pay is asked for with an empty offer code; its answer without an offer drops it.
    useScenario("charge/wallet");
    // Row 1 is Amazon Pay and row 0 PayTM, so this selection leaves the offered wallet.
    EXPECT_EQ(runScript("select walletTableView 1\n"), "");
    const auto sent = chargeBodies();
    ASSERT_EQ(sent.size(), 2u);
    // The name travels percent-encoded, hence "%20" for its space. The code's key is still sent,
    // with nothing between "=" and the next ampersand.
    for (const char* part : {"&cardName=Amazon%20Pay&", "&promoCode=&"})
        EXPECT_NE(sent[1].find(part), std::string::npos) << part << " in " << sent[1];
    EXPECT_EQ(screen->session().offers().promoCode, "");
    // With no offer applied the banner goes back to its invitation for the chosen option.
    EXPECT_EQ(text(screen->promoCodeLbl), "1 Offer on Wallet");
    EXPECT_EQ(text(screen->orderAmtLbl), "\u20B9 100.00");
    EXPECT_TRUE(screen->payBtn.lock()->isEnabled());
}

}  // namespace
}  // namespace korvanta::testing
