// A payment mode made in the tests alone (TestPaymentMode*: a flow, a screen, its rows and one entry
// in the checkout's flows), offered by the gateway's payment options: chosen in the option list, left
// by the back button and chosen again, it pays end to end and the host gets its one result.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Checkout/TestPaymentModeFlow.h"
#include "Checkout/TestPaymentModeRows.h"
#include "Settle.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

class TestPaymentModeCheckoutTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        ASSERT_TRUE(addTestPaymentMode());
        nlohmann::json options = plainOptionMap();
        nlohmann::json entry = instrument(testModeCode, "Test Wallet", "5");
        entry["payOptUIDesc"] = "Test Mode";
        options[testModeCode] = nlohmann::json::array({entry});
        gateway.setDefault(optionsPath, gateway::Reply::json(optionsReply(options)));
        nlohmann::json settings = plainSettings();
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        gateway.setDefault(settingsPath, gateway::Reply::json(settingsReply(settings)));
    }
    // The option list's row of the test mode; -1 when it lists none.
    int testModeRow() const {
        const auto& rows = screen->paymentOptionVC->paymentOptnsArray;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].payOpt == testModeCode) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(TestPaymentModeCheckoutTest, IsOfferedChosenAndPaidEndToEnd) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer && screen->paymentOptionVC) << "no option list";
    const int row = testModeRow();
    ASSERT_GE(row, 0) << "the option list does not offer the mode";
    EXPECT_EQ(screen->paymentOptionVC->paymentOptnsArray[size_t(row)].payOptUIDesc, "Test Mode");
    auto* flow = dynamic_cast<TestModeFlow*>(screen->flows().flow(testModeFlowKey));
    ASSERT_TRUE(flow);
    auto payButton = screen->payBtn.lock();
    const std::string choose = "select tableView " + std::to_string(row) + "\n";

    // Its screen is the step in front, with the instrument the gateway listed, and PROCEED is on.
    EXPECT_EQ(runScript(choose), "");
    ASSERT_TRUE(flow->testModeVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(testModeStep));
    EXPECT_EQ(flow->testModeVC->instrumentLbl.lock()->text(), "Test Wallet");
    EXPECT_EQ(payButton->currentTitle(), localized("PROCEED"));
    EXPECT_TRUE(payButton->isEnabled());

    // Back: its row releases the flow's screen and the option list is in front again.
    EXPECT_EQ(runScript("tap backBtn\n"), "");
    EXPECT_FALSE(flow->testModeVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));

    // Chosen again and paid: the form carries the mode's option, and the bank page's pay ends it.
    EXPECT_EQ(runScript(choose + "tap payBtn\n"), "");
    ASSERT_EQ(gateway.requests(transactionPath).size(), 1u);
    const std::string form = gateway.requests(transactionPath).front().body;
    EXPECT_NE(form.find("&payment_option=OPTTEST&card_type=TEST&card_name=Test Wallet&"), std::string::npos)
        << form;
    EXPECT_EQ(runScript("tap pay\n"), "");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
    kit::MainQueue::shared().runFor(1);
    EXPECT_TRUE(result().contains("encResp")) << result();
}

}  // namespace
}  // namespace korvanta::testing
