// The net-banking and UPI flows alone, against a recording context in place of the checkout: what a
// bank chosen from the full list hands to the bank screen and asks of the checkout, and which UPI ID a
// verification answer is about.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/Window.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {
namespace {

using RecordingBankAndUPIContext = testing::FakeFlowContext;
using testing::AskedCharge;

// The two names play different parts: card_name is the name a charge is asked for, while
// card_display_name is what ties a list entry to its grid entry. The other fields are the same for
// each bank, so two entries differ by their names unless a test sets more.
CardNameObjectPOJO bankEntry(const std::string& name, const std::string& displayName) {
    CardNameObjectPOJO bank;
    bank.pay_opt_type = "OPTNBK";
    bank.card_type = "NBK";
    bank.card_name = name;
    bank.card_display_name = displayName;
    bank.card_disp_order = "1";
    return bank;
}

class BankAndUPIFlowTest : public testing::CheckoutFixture {};

TEST_F(BankAndUPIFlowTest, ABankFromTheFullListReachesTheBankScreenWithItsAccountKindAndIsPricedByIt) {
    RecordingBankAndUPIContext context;
    context.transaction.selectedPaymentOptn = "OPTNBK";
    // The grid has the bank once, its corporate entry merged in; the list has both entries.
    CardNameObjectPOJO merged = bankEntry("HDFC Bank", "HDFC Bank");
    // The corporate part is created before its name is written through the arrow on the next line.
    merged.corpBankObj = CorpNBKObjectPOJO{};
    merged.corpBankObj->card_name = "HDFC Corporate";
    context.lists.retailCorpMergedBanksArray = {merged};
    // The display name differs from the grid's "HDFC Bank" in case alone, so finding the merged
    // entry needs a comparison that ignores case.
    CardNameObjectPOJO corporate = bankEntry("HDFC Corporate", "hdfc bank");
    corporate.account_corp = "Y";
    UpdatedPaymentOptions row;
    row.payOpt = "OPTNBK";
    row.cardsList = {corporate, bankEntry("HDFC Bank", "HDFC Bank")};
    context.lists.paymentOptnsArray = {row};

    auto flow = std::make_shared<NetBankingFlow>(context);
    flow->showNetBanking(false);
    flow->showNetBankingBankList();
    // Holds its own reference, because the flow lets go of bankListVC on selection and the list's
    // view is still inspected after that.
    auto list = flow->bankListVC;
    ASSERT_TRUE(list && flow->netBankingVC);
    ASSERT_EQ(list->delegate.lock().get(), static_cast<BankListViewControllerDelegate*>(flow.get()));

    // Goes through the delegate, as a tap in the list would, after the line above has shown that
    // the delegate is this flow.
    list->delegate.lock()->bankListDidSelectBank(corporate);
    EXPECT_FALSE(flow->bankListVC);
    EXPECT_FALSE(list->viewIfLoaded()->superview());
    const auto& screen = *flow->netBankingVC;
    EXPECT_EQ(screen.selectedNBKObj, merged);  // the grid's entry, matched by its display name
    EXPECT_EQ(screen.selectedAccType, AccountType::corporate);
    // Comparing the whole vector also shows that opening the two screens asked for no charge. The
    // name is the corporate one, although the selected grid entry is named "HDFC Bank".
    EXPECT_EQ(context.charges, (std::vector<AskedCharge>{{"HDFC Corporate", "NBK", "OPTNBK", false}}));
    EXPECT_EQ(screen.paymentValues().cardName, "HDFC Corporate");
}

class UPIFlowVerificationTest : public testing::CheckoutFixture {
  protected:
    // The base fixture comes first, and the gateway must be running before its origin is read. A
    // failed start is a fatal failure, so the test body is then skipped while TearDown still runs.
    void SetUp() override {
        CheckoutFixture::SetUp();
        ASSERT_TRUE(gateway.start()) << gateway.error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        configureEnvironment("uat");  // as a checkout does when its view loads
        window->makeKeyAndVisible();
    }
    // Waits for outstanding requests first, so that no answer arrives while the state is being
    // taken down. The overlay and the CA file setting outlive the fixture, so both are reset here.
    void TearDown() override {
        testing::waitUntilSettled(gateway);
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        CheckoutFixture::TearDown();
    }

    gateway::Gateway gateway;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
};

TEST_F(UPIFlowVerificationTest, AnAnswerAppliesOnlyWhileTheFieldStillHoldsTheIDSent) {
    struct Case {
        const char* name;
        // Empty leaves the field holding the ID that was sent.
        std::optional<std::string> typedMeanwhile;
        bool verified;
    };
    const Case cases[] = {
        {"the same ID", std::nullopt, true},
        {"another ID typed meanwhile", "asha@okbank", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBankAndUPIContext context;
        window->addSubview(context.checkout->view());
        setUPICollectAllowed(checkoutGeneration(), true);
        auto flow = std::make_shared<UPIFlow>(context);
        flow->showUPI();
        auto upi = flow->upiVC;
        ASSERT_TRUE(upi);
        ASSERT_EQ(upi->delegate.lock().get(), static_cast<UPIViewControllerDelegate*>(flow.get()));
        auto field = upi->upiIDTF.lock();
        field->setText("rahul@okbank");

        // The edit has to fall between this request and the wait for its answer. Made after the
        // wait, the second case would find rahul@okbank still in the field and show it as
        // verified.
        upi->delegate.lock()->verifyVPA("rahul@okbank", "GW7");
        if (c.typedMeanwhile) field->setText(*c.typedMeanwhile);
        ASSERT_TRUE(testing::waitUntilSettled(gateway));

        // One request in both cases shows that the hidden message comes from an answer not
        // applied, not from a request never sent.
        ASSERT_EQ(gateway.requests(std::string(gateway::Gateway::apiBase) + "/verifyVPA").size(), 1u);
        EXPECT_EQ(!upi->verifyVPAMsgV.lock()->isHidden(), c.verified);
        if (c.verified) {
            EXPECT_EQ(upi->verifyVPAMsgLbl.lock()->text(), "Verified: RAHUL SHARMA");
        }
        // An answer about another ID shows no error for the one typed now.
        EXPECT_EQ(upi->upiIdErrorLbl.lock()->text(), "");
        // The overlay has to go even when the answer is not applied, or it would stay over the
        // screen.
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        // The gateway and the window are shared by the cases: without this the second case would
        // count two requests, and the first checkout's view would stay in the window.
        gateway.clearRequests();
        context.checkout->view()->removeFromSuperview();
    }
}

}  // namespace
}  // namespace korvanta
