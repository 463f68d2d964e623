// Whole UPI checkouts against the local gateway's UPI scenarios, driven by the demo's script runner
// as a customer would: by an installed app (the payment page's intent link handed to that app) and by
// a verified UPI ID, each to the host's one result; the verification answers on the screen.
#include <gtest/gtest.h>

#include <sstream>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/ScenarioDocuments.h"
#include "host/ScriptRunner.h"
#include "kit/Application.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/PaymentModes/UPICollectionCell.h"
#include "korvanta/PaymentModes/UPIViewController.h"

namespace korvanta {
namespace {

using gateway::Reply;

constexpr const char* verifyPath = "/TransKorvanta/v4/verifyVPA";
using testing::transactionPath;

class UPICheckoutTest : public testing::StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        // The host declares these UPI apps; Paytm's is declared but not installed.
        auto& application = kit::Application::shared();
        for (const char* scheme : {"gpay", "phonepe", "bhim"}) application.declareScheme(scheme, true);
        application.declareScheme("paytmmp", false);
    }

    std::vector<std::string> tileLabels() const {
        std::vector<std::string> out;
        for (const auto& cell : screen->upiFlow().upiVC->upiCollectionView.lock()->visibleCells())
            out.push_back(std::dynamic_pointer_cast<UPICollectionCell>(cell)->upiNameLbl.lock()->text());
        return out;
    }

    std::string body(const char* path) const {
        auto requests = gateway.requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? "" : requests.back().body;
    }

    bool payEnabled() const { return screen->payBtn.lock()->isEnabled(); }
};

TEST_F(UPICheckoutTest, PayingWithAnInstalledAppHandsThePagesIntentLinkToThatApp) {
    useScenario("upi/apps-and-ids");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->upiFlow().upiVC) << "the only option, UPI, is shown at once";
    // The merchant's installed apps by priority, then the defaults not listed yet: "GPAY://" is Google
    // Pay's scheme again, Paytm is not installed and Amazon Pay not declared.
    EXPECT_EQ(tileLabels(), (std::vector<std::string>{"GPay", "PhonePe", "BHIM"}));
    EXPECT_FALSE(payEnabled());

    EXPECT_EQ(runScript("select upiCollectionView 0\n"), "");
    ASSERT_TRUE(payEnabled());
    EXPECT_EQ(runScript("tap payBtn\n"), "");
    ASSERT_EQ(gateway.requests(transactionPath).size(), 1u);
    const std::string form = body(transactionPath);
    EXPECT_NE(form.find("&virtualAddress=&"), std::string::npos) << form;
    EXPECT_NE(form.find("&isIOS=Y"), std::string::npos) << form;
    EXPECT_EQ(form.find("expiry"), std::string::npos) << form;

    // The bank page's intent link goes to Google Pay's scheme.
    EXPECT_EQ(runScript("tap upiIntent\n"), "");
    const auto opened = kit::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().rfind("gpay://upi/pay?pa=merchant@korvanta&", 0), 0u) << opened.front();
    EXPECT_TRUE(host->responses.empty());

    // The customer approves in the app; the gateway's final page ends the checkout.
    EXPECT_EQ(runScript("tap pay\n"), "");
    EXPECT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    EXPECT_TRUE(result().contains("encResp")) << result();
}

TEST_F(UPICheckoutTest, PayingWithAVerifiedUPIID) {
    useScenario("upi/apps-and-ids");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->upiFlow().upiVC);

    // A refused handle is not sent to the gateway.
    EXPECT_EQ(runScript("type upiIDTF me@ABC\ntap verifyVPABtn\n"), "");
    EXPECT_EQ(screen->upiFlow().upiVC->upiIdErrorLbl.lock()->text(),
              "UPI IDs ending in @ABC are not accepted. Please use another UPI ID.");
    EXPECT_TRUE(gateway.requests(verifyPath).empty());

    EXPECT_EQ(runScript("clear upiIDTF\ntype upiIDTF rahul.s@okaxis\ntap verifyVPABtn\n"), "");
    const std::string verification = body(verifyPath);
    EXPECT_TRUE(verification.ends_with("&allowVPA=UPI001,UPI002&virtualAddress=rahul.s@okaxis"))
        << verification;
    EXPECT_NE(verification.find("&gatewayId=UPI001&"), std::string::npos) << verification;
    EXPECT_EQ(screen->upiFlow().upiVC->verifyVPAMsgLbl.lock()->text(), "Verified: RAHUL SHARMA");
    ASSERT_TRUE(payEnabled());

    EXPECT_EQ(runScript("tap payBtn\n"), "");
    const std::string form = body(transactionPath);
    // Form values are escaped, "@" included.
    EXPECT_NE(form.find("&virtualAddress=rahul.s%40okaxis&"), std::string::npos) << form;
    EXPECT_EQ(runScript("tap pay\n"), "");
    EXPECT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    EXPECT_TRUE(result().contains("encResp")) << result();
    EXPECT_TRUE(kit::Application::shared().openedURLs().empty());
}

TEST_F(UPICheckoutTest, VerificationAnswersOnTheScreen) {
    struct Case {
        const char* name;
        std::optional<std::string> document;  // the fixture's answer, with a name, when absent
        std::optional<Reply> reply;
        bool verified;
        std::string message;
        std::string id = "9876543210@ybl";
    };
    // Documents stay laid over the gateway for the cases after them: the gateway's own answers first.
    const Case cases[] = {
        {"a name", std::nullopt, std::nullopt, true, "Verified: RAHUL SHARMA"},
        {"the gateway's failing test ID", std::nullopt, std::nullopt, false, "The UPI ID could not be found",
         "invalid@okaxis"},
        {"no data", "upi/verify-no-data", std::nullopt, true, "Verified: Valid Customer VPA"},
        {"a failure text", "upi/verify-failure", std::nullopt, false, "The UPI ID could not be found"},
        {"no message", std::nullopt, Reply::json(R"({"code": 1})"), false, "Invalid VPA"},
        // A failed request is not verified, whatever it would have said.
        {"a failed request", std::nullopt, Reply::json(R"({"code": 0})", 502), false, "Invalid VPA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScenario("upi/apps-and-ids");
        if (c.document) useScenario(*c.document);
        if (c.reply) gateway.enqueue(verifyPath, *c.reply);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->upiFlow().upiVC);
        EXPECT_EQ(runScript("type upiIDTF " + c.id + "\ntap verifyVPABtn\n"), "");
        auto upi = screen->upiFlow().upiVC;
        EXPECT_EQ(!upi->verifyVPAMsgV.lock()->isHidden(), c.verified);
        EXPECT_EQ(c.verified ? upi->verifyVPAMsgLbl.lock()->text() : upi->upiIdErrorLbl.lock()->text(),
                  c.message);
        EXPECT_EQ(payEnabled(), c.verified);
        EXPECT_EQ(screen->payBtn.lock()->alpha(), c.verified ? 1.0 : 0.3);

        merchantScreen->dismiss(false);
        checkout.reset();
        screen.reset();
        gateway.clearRequests();
        resetModuleState();
    }
}

TEST_F(UPICheckoutTest, WithoutMobileUPIIDsAMobileNumberNeedsTheUPIIDPattern) {
    useScenario("upi/apps-and-ids-no-mobile");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->upiFlow().upiVC);
    EXPECT_EQ(screen->upiFlow().upiVC->paythroughUpiTitle.lock()->text(), "Pay through UPI ID");
    // The UPI ID pattern takes letters only after the "@", so "ybl" passes and "ybl1" does not.
    EXPECT_EQ(runScript("type upiIDTF 9876543210@ybl1\ntap verifyVPABtn\n"), "");
    EXPECT_EQ(screen->upiFlow().upiVC->upiIdErrorLbl.lock()->text(), "Please enter a valid UPI ID");
    EXPECT_TRUE(gateway.requests(verifyPath).empty());
    // Its verification names the UPI ID gateway of the verify list.
    EXPECT_EQ(runScript("clear upiIDTF\ntype upiIDTF 9876543210@ybl\ntap verifyVPABtn\n"), "");
    EXPECT_NE(body(verifyPath).find("&gatewayId=UPI001&"), std::string::npos);
}

}  // namespace
}  // namespace korvanta
