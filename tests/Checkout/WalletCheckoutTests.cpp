// A whole wallet checkout against the local gateway's wallet scenario: the down wallet sends nothing,
// the chosen one is priced once, pay posts the form without pricing again, and the host gets its one
// result.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "gateway/ScenarioDocuments.h"
#include "korvanta/PaymentModes/WalletViewController.h"

namespace korvanta::testing {
namespace {

constexpr const char* chargePath = "/TransKorvanta/v4/getchargeToCustomer";

class WalletCheckoutTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        std::ifstream in(gateway::scenarioDocument("options/wallets"));
        const auto document = nlohmann::json::parse(in);
        gateway.setDefault(optionsPath, gateway::Reply::json(document.at(optionsPath).at("body").dump()));
        nlohmann::json settings = plainSettings();
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        gateway.setDefault(settingsPath, gateway::Reply::json(settingsReply(settings)));
    }
    bool waitFor(const std::function<bool()>& predicate) {
        return kit::MainQueue::shared().runUntil(predicate, 30);
    }
    int rowOf(const std::string& name) const {
        const auto& rows = screen->walletVC->cardOptionsArray;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].card_name == name) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(WalletCheckoutTest, AWalletPaymentEndsWithTheHostsOneResult) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    screen->paymentOptionSelected("OPTWLT");
    ASSERT_TRUE(screen->walletVC);
    screen->walletVC->view()->layoutIfNeeded();
    kit::MainQueue::shared().runUntilIdle();
    auto table = screen->walletVC->walletTableView.lock();
    auto payButton = screen->payBtn.lock();

    // The wallet that is down shows its message and asks nothing.
    const int down = rowOf("Mobikwik");
    ASSERT_GE(down, 0);
    ASSERT_TRUE(table->selectRow(0, down));
    waitUntilSettled(gateway);
    EXPECT_TRUE(gateway.requests(chargePath).empty());
    auto downRow = std::dynamic_pointer_cast<WalletTableViewCell>(table->cellForRow({0, down}));
    ASSERT_TRUE(downRow);
    EXPECT_EQ(downRow->errorLbl.lock()->text(), "Mobikwik is under maintenance, please try another wallet\n");
    EXPECT_FALSE(payButton->isEnabled());

    const int paytm = rowOf("PayTM");
    ASSERT_TRUE(table->selectRow(0, paytm));
    ASSERT_TRUE(waitFor([&] { return payButton->isEnabled(); })) << "the charge never enabled pay";
    waitUntilSettled(gateway);
    ASSERT_EQ(gateway.requests(chargePath).size(), 1u);
    const std::string chargeBody = gateway.requests(chargePath).front().body;
    EXPECT_NE(chargeBody.find("PayTM"), std::string::npos) << chargeBody;

    ASSERT_TRUE(payButton->tap());
    ASSERT_TRUE(waitFor([&] {
        const auto& page = screen->webView();
        return page && page->url() == gateway.origin() + "/transaction/bank" && !page->isLoading();
    })) << "no bank page";
    EXPECT_EQ(gateway.requests(chargePath).size(), 1u) << "pay priced the wallet again";
    const std::string form = gateway.requests("/transaction/initTrans").back().body;
    for (const char* part :
         {"&payment_option=OPTWLT", "&card_type=WLT", "&card_name=PayTM", "&account_otp=N"})
        EXPECT_NE(form.find(part), std::string::npos) << part << " in " << form;

    ASSERT_TRUE(screen->webView()->tapElement("pay"));
    ASSERT_TRUE(waitFor([&] { return !host->responses.empty(); }));
    kit::MainQueue::shared().runFor(1);
    waitUntilSettled(gateway);
    EXPECT_EQ(host->responses.size(), 1u);
}

}  // namespace
}  // namespace korvanta::testing
