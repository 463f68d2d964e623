// Whole one-click sign-ins against the local gateway: the exact bodies of validation, the three
// verifications and both resends, one and two OTP stages, wrong OTPs and the third VERIFY press,
// resend, logout and the terms viewer, and a checkout that signs in and pays.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/CardReplies.h"
#include "gateway/ScenarioDocuments.h"
#include "gateway/SignInReplies.h"
#include "kit/AlertController.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

constexpr const char* signInPrefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2"
    "&trackingId=310009876543";
constexpr const char* signInAPI = "/TransKorvanta/v4";

class SignInCheckoutTest : public StartFixture {
  protected:
    // One-click on; the login fields start with `tel` and `email`; billing and shipping forms as given.
    void startSignIn(const std::string& tel, const std::string& email, bool billing = false,
                     bool shipping = false) {
        nlohmann::json settings = plainSettings();
        settings["setting_one_click"] = "Y";
        settings["settingBillingAddr"] = billing ? "Y" : "N";
        settings["settingShippingAddr"] = shipping ? "Y" : "N";
        settings["billing_tel"] = tel;
        settings["billing_email"] = email;
        settings["setting_show_term_condition"] = "Y";
        settings["setting_term_condition_url"] = gateway.origin() + "/merchant/terms";
        settings["privacyPolicyUrl"] = "http://www.korvanta.example/privacy";
        settings["orderReturnUrl"] = gateway.origin() + "/merchant/return";
        gateway.setDefault(settingsPath, gateway::Reply::json(settingsReply(settings)));
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->signInFlow().loginVC) << "no login step";
    }
    std::vector<std::string> bodies(const std::string& operation) const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests(std::string(signInAPI) + operation))
            out.push_back(request.body);
        return out;
    }
    std::string run(const std::string& script) { return runScript(script); }
    // The six boxes typed one digit each, then VERIFY.
    std::string enterOTP(const std::string& otp) {
        static const char* const boxes[] = {"firstTF",  "secondTF", "thirdTF",
                                            "fourthTF", "fifthTF",  "sixthTF"};
        std::string script;
        for (size_t i = 0; i < otp.size() && i < 6; ++i)
            script += "type " + std::string(boxes[i]) + " " + otp[i] + "\n";
        return run(script + "tap payBtn\n");
    }
    std::string label(const std::weak_ptr<kit::Label>& l) const {
        return l.lock() ? l.lock()->text() : "<none>";
    }
    kit::Button& payButton() const { return *screen->payBtn.lock(); }
    // The alert in front, closed with OKAY; its message, or none without an alert.
    std::optional<std::string> closeAlert() {
        auto alert = std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
        if (!alert) return std::nullopt;
        std::string message = alert->message();
        alert->tapButton(localized("OKAY"));
        kit::MainQueue::shared().runUntilIdle();
        return message;
    }
};

TEST_F(SignInCheckoutTest, AOneStageSignInSendsItsBodiesAndGoesOnToPay) {
    startSignIn("9820012345", "rahul.sharma@example.com");
    EXPECT_TRUE(payButton().isEnabled());
    EXPECT_EQ(run("tap payBtn\n"), "");
    ASSERT_EQ(
        bodies("/validateCustomer"),
        std::vector<std::string>{std::string(signInPrefix) +
                                 "&mobNumber=9820012345&email=rahul.sharma@example.com&countryIsdCode=+91"});
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(screen->signInFlow().otpVC->otpType, OTPType::mobile);
    EXPECT_FALSE(payButton().isEnabled());

    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    EXPECT_EQ(bodies("/verifyCustomerOneClick"),
              std::vector<std::string>{std::string(signInPrefix) +
                                       "&email=rahul.sharma@example.com&countryIsdCode=+91&otp=123456"
                                       "&mobNumber=9820012345"});
    EXPECT_FALSE(screen->signInFlow().otpVC);
    ASSERT_TRUE(oneClickCustomer && oneClickCustomer->customerDTO);
    EXPECT_EQ(oneClickCustomer->customerDTO->customerID, 77120);
    EXPECT_EQ(oneClickCustomer->customerAddressList->size(), 2u);
    EXPECT_EQ(screen->session().customer().billingTel, "9820012345");
    // No address forms: the payment options.
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));

    // Pays by net banking and ends with the host's one result.
    EXPECT_EQ(run("select tableView 1\nselect bankCollectionView 2\ntap payBtn\ntap pay\n"), "");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
    kit::MainQueue::shared().runFor(1);
    EXPECT_TRUE(result().contains("encResp")) << result();
    EXPECT_FALSE(oneClickCustomer) << "the record outlived the checkout";
}

TEST_F(SignInCheckoutTest, ATwoStageSignInVerifiesTheEmailWithTheProfilesID) {
    startSignIn("9820054321", "asha.rao@example.com", true);
    EXPECT_EQ(run("tap payBtn\n"), "");
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    // The e-mail is not verified yet: an e-mail stage on the same screen, counted afresh.
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(screen->signInFlow().otpVC->otpType, OTPType::email);
    EXPECT_EQ(screen->signInFlow().otpVC->verifyOTPCounter, 0);
    EXPECT_EQ(screen->signInFlow().otpVC->enteredOTP(), "");
    EXPECT_FALSE(payButton().isEnabled());
    EXPECT_NE(label(screen->signInFlow().otpVC->enterOTPMsgLbl).find(" asha.rao@example.com "),
              std::string::npos);

    // A wrong OTP shows the gateway's text and keeps the stage; the retry still names the profile.
    EXPECT_EQ(enterOTP("654321"), "");
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(label(screen->signInFlow().otpVC->errorLbl), "Invalid OTP. Please try again.");
    ASSERT_TRUE(oneClickCustomer && oneClickCustomer->customerDTO);
    run("clear firstTF\n");
    EXPECT_EQ(label(screen->signInFlow().otpVC->errorLbl), "");
    screen->signInFlow().otpVC->clearOTPFields();
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    const std::string later =
        std::string(signInPrefix) +
        "&email=asha.rao@example.com&countryIsdCode=+91&mobNumber=9820054321&customerId=88213";
    EXPECT_EQ(bodies("/verifyEmail"),
              (std::vector<std::string>{later + "&otp=654321", later + "&otp=123456"}));
    EXPECT_TRUE(bodies("/verifyMobile").empty());
    EXPECT_FALSE(screen->signInFlow().otpVC);
    // Asha has no saved address: the billing form, not the address list.
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingForm));
}

TEST_F(SignInCheckoutTest, ALaterStageFailingWithoutTextSaysSomethingWentWrong) {
    startSignIn("9820054321", "asha.rao@example.com", true);
    run("tap payBtn\n");
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    ASSERT_TRUE(screen->signInFlow().otpVC);
    ASSERT_EQ(screen->signInFlow().otpVC->otpType, OTPType::email);
    // A refused connection, then a failure the gateway gave no text for: each press counts.
    const gateway::Reply failures[] = {gateway::Reply::dropped(), gateway::Reply::json(R"({"code":"1"})")};
    int presses = 0;
    for (const auto& reply : failures) {
        gateway.enqueue(std::string(signInAPI) + "/verifyEmail", reply);
        screen->signInFlow().otpVC->clearOTPFields();
        EXPECT_EQ(enterOTP(gateway::signInOTP), "");
        ASSERT_TRUE(screen->signInFlow().otpVC);
        EXPECT_EQ(label(screen->signInFlow().otpVC->errorLbl), "Something went wrong");
        EXPECT_EQ(screen->signInFlow().otpVC->verifyOTPCounter, ++presses);
    }
}

TEST_F(SignInCheckoutTest, AMobileStageNamesTheBareNumberAndVerifiesTheMobile) {
    startSignIn("9820077777", "vikram.iyer@example.com", true);
    run("tap payBtn\n");
    enterOTP(gateway::signInOTP);
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(screen->signInFlow().otpVC->otpType, OTPType::mobile);
    const std::string message = label(screen->signInFlow().otpVC->enterOTPMsgLbl);
    EXPECT_NE(message.find(" 9820077777 "), std::string::npos) << message;
    EXPECT_EQ(message.find("+91"), std::string::npos) << message;
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    EXPECT_EQ(
        bodies("/verifyMobile"),
        std::vector<std::string>{std::string(signInPrefix) +
                                 "&email=vikram.iyer@example.com&countryIsdCode=+91&mobNumber=9820077777"
                                 "&customerId=66120&otp=123456"});
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingForm));
}

TEST_F(SignInCheckoutTest, ACustomerWithASavedAddressGoesToTheAddressListAndBackStartsOver) {
    startSignIn("9820012345", "rahul.sharma@example.com", true);
    run("tap payBtn\n");
    // Back from the OTP step: the login step again, and the next PROCEED validates afresh.
    EXPECT_EQ(run("tap backBtn\n"), "");
    EXPECT_FALSE(screen->signInFlow().otpVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));
    EXPECT_EQ(label(screen->titleLbl), localized("CUSTOMER_INFO"));
    EXPECT_TRUE(payButton().isEnabled());
    run("tap payBtn\n");
    EXPECT_EQ(bodies("/validateCustomer").size(), 2u);
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_TRUE(screen->signInFlow().otpVC->isFirstTimeOTPTriggred);
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingAddressList));
}

TEST_F(SignInCheckoutTest, TheThirdVerifyPressOfAStageSkipsWithoutARequest) {
    startSignIn("9820012345", "rahul.sharma@example.com", true);
    run("tap payBtn\n");
    EXPECT_EQ(enterOTP("111111"), "");
    EXPECT_EQ(label(screen->signInFlow().otpVC->errorLbl), "Invalid OTP. Please try again.");
    run("tap payBtn\n");
    ASSERT_EQ(bodies("/verifyCustomerOneClick").size(), 2u);
    run("tap payBtn\n");
    EXPECT_EQ(bodies("/verifyCustomerOneClick").size(), 2u) << "the third press was sent";
    EXPECT_FALSE(screen->signInFlow().otpVC);
    EXPECT_TRUE(screen->session().customer().isOTPVerificationSkip);
    EXPECT_FALSE(oneClickCustomer) << "a failed verification was kept";
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingForm));
}

TEST_F(SignInCheckoutTest, ValidationFailuresStayOnTheLoginStepWithTheGatewaysText) {
    // A mobile number and an e-mail address of two different customers.
    startSignIn("9820012345", "asha.rao@example.com");
    run("tap payBtn\n");
    EXPECT_FALSE(screen->signInFlow().otpVC);
    EXPECT_EQ(label(screen->signInFlow().loginVC->apiErrorLbl),
              "This mobile number and e-mail address belong to different customers");
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));
    // The next change of a field empties it; a known e-mail with an unknown number goes by e-mail.
    run("clear mobileNumberTF\ntype mobileNumberTF 9000000001\ntap emailIDTF\n");
    EXPECT_EQ(label(screen->signInFlow().loginVC->apiErrorLbl), "");
    run("tap payBtn\n");
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_EQ(screen->signInFlow().otpVC->otpType, OTPType::email);
}

TEST_F(SignInCheckoutTest, ResendSendsTheScreensContactsAndAFailureKeepsTheButton) {
    startSignIn("9820012345", "rahul.sharma@example.com");
    run("tap payBtn\n");
    auto otp = screen->signInFlow().otpVC;
    ASSERT_TRUE(otp);
    // The countdown has to end before resend is offered.
    otp->timer->stopTimer();
    kit::MainQueue::shared().runUntilIdle();
    auto resend = otp->resentOtpBtn.lock();
    ASSERT_FALSE(resend->isHidden());

    gateway.enqueue(std::string(signInAPI) + "/resendOtpPhone",
                    gateway::Reply::json(R"({"code": 1, "messageDesc": "Too many OTPs, try later"})"));
    EXPECT_EQ(run("tap resentOtpBtn\n"), "");
    EXPECT_EQ(closeAlert(), "Too many OTPs, try later");
    EXPECT_FALSE(resend->isHidden());
    EXPECT_FALSE(otp->timer) << "a failed resend started the countdown";

    EXPECT_EQ(run("tap resentOtpBtn\n"), "");
    EXPECT_EQ(closeAlert(), "OTP Send Successfully.");
    EXPECT_TRUE(resend->isHidden());
    EXPECT_TRUE(otp->timer);
    const std::string body =
        std::string(signInPrefix) + "&mobNumber=9820012345&email=rahul.sharma@example.com&countryIsdCode=+91";
    EXPECT_EQ(bodies("/resendOtpPhone"), (std::vector<std::string>{body, body}));

    // The e-mail resend, by the screen's channel.
    otp->otpType = OTPType::email;
    otp->timer->stopTimer();
    kit::MainQueue::shared().runUntilIdle();
    run("tap resentOtpBtn\n");
    closeAlert();
    EXPECT_EQ(bodies("/resendOtpEmail"), std::vector<std::string>{body});
}

TEST_F(SignInCheckoutTest, LogoutReturnsToLoginWithTheLastContactsAndForgetsTheCustomer) {
    startSignIn("9820012345", "rahul.sharma@example.com", true, true);
    run("tap payBtn\n");
    enterOTP(gateway::signInOTP);
    ASSERT_TRUE(oneClickCustomer);
    // The first saved address for billing, then for shipping.
    ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingAddressList));
    EXPECT_EQ(run("tap payBtn\n"), "");
    ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::shippingAddressList));
    EXPECT_EQ(run("tap payBtn\n"), "");
    ASSERT_TRUE(screen->session().customer().selectedBillingDTO);
    ASSERT_TRUE(screen->session().customer().selectedShippingDTO);
    const size_t sent = gateway.requests().size();

    screen->signInFlow().showAccount();
    ASSERT_TRUE(screen->signInFlow().accountVC);
    EXPECT_FALSE(screen->signInFlow().accountVC->logOutMainV.lock()->isHidden());
    EXPECT_EQ(run("tap logoutBtn\nwait 1\n"), "");
    EXPECT_EQ(gateway.requests().size(), sent) << "logout sent a request";
    EXPECT_FALSE(screen->signInFlow().accountVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));
    EXPECT_FALSE(oneClickCustomer);
    EXPECT_FALSE(screen->session().customer().selectedBillingDTO);
    EXPECT_FALSE(screen->session().customer().selectedShippingDTO);
    const auto details = screen->signInFlow().loginVC->loginDetails();
    EXPECT_EQ(details.mobileNumber, "9820012345");
    EXPECT_EQ(details.emailId, "rahul.sharma@example.com");

    // The next PROCEED starts again at validation, in a first stage.
    run("tap payBtn\n");
    EXPECT_EQ(bodies("/validateCustomer").size(), 2u);
    ASSERT_TRUE(screen->signInFlow().otpVC);
    EXPECT_TRUE(screen->signInFlow().otpVC->isFirstTimeOTPTriggred);
}

// The sheet's rows act once its 0.3 s slide has ended; a checkout that ends during the slide is left
// as its ending left it.
TEST_F(SignInCheckoutTest, TheAccountSheetsActionsWaitForItsSlide) {
    startSignIn("9820012345", "rahul.sharma@example.com");
    run("tap payBtn\n");
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));
    ASSERT_TRUE(oneClickCustomer);
    auto& flow = screen->signInFlow();
    const auto options = screen->paymentOptionVC;
    ASSERT_TRUE(options);

    flow.showAccount();
    const auto sheet = flow.accountVC;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(run("tap logoutBtn\n"), "");
    kit::MainQueue::shared().runFor(0.29);
    EXPECT_EQ(flow.accountVC, sheet) << "the sheet went before its slide ended";
    EXPECT_TRUE(sheet->view()->superview());
    EXPECT_TRUE(options->view()->superview()) << "a step screen went before the slide ended";
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));
    EXPECT_TRUE(oneClickCustomer) << "the customer was forgotten before the slide ended";
    kit::MainQueue::shared().runFor(0.02);
    EXPECT_FALSE(flow.accountVC);
    EXPECT_FALSE(sheet->view()->superview());
    EXPECT_FALSE(options->view()->superview());
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));
    EXPECT_FALSE(oneClickCustomer);

    // The terms row, with the checkout ended while the sheet slides: no page viewer opens.
    flow.showAccount();
    EXPECT_EQ(run("tap termsAndCondBtn\n"), "");
    EXPECT_FALSE(flow.webViewC);
    screen->finishWithError(MainSBViewController::FailureKind::failedRequest, "closed");
    kit::MainQueue::shared().runFor(1);
    EXPECT_FALSE(flow.webViewC) << "the ended checkout opened the terms page";
}

TEST_F(SignInCheckoutTest, TheTermsViewerLoadsHttpsAndHidesItsOverlayOnEveryFailure) {
    startSignIn("9820012345", "rahul.sharma@example.com");
    auto& overlay = LoadingOverlay::shared();
    const auto pageLoaded = [&] {
        auto viewer = screen->signInFlow().webViewC;
        auto page = viewer ? viewer->webView.lock() : nullptr;
        return page && !page->isLoading() && !overlay.overlayView->superview();
    };

    screen->signInFlow().showAccount();
    run("tap termsAndCondBtn\nwait 1\n");
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(pageLoaded, hangSeconds)) << "the terms page never came";
    EXPECT_EQ(screen->signInFlow().webViewC->webView.lock()->url(), gateway.origin() + "/merchant/terms");
    EXPECT_EQ(label(screen->signInFlow().webViewC->headerLbl), localized("TERMS_AND_CONDITIONS"));
    EXPECT_FALSE(closeAlert());
    // A link that asks for a new window opens in the same viewer.
    ASSERT_TRUE(screen->signInFlow().webViewC->webView.lock()->tapElement("privacyLink"));
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(
        [&] {
            return screen->signInFlow().webViewC->webView.lock()->url() ==
                   gateway.origin() + "/merchant/privacy";
        },
        hangSeconds));
    run("tap backbtn\n");
    EXPECT_FALSE(screen->signInFlow().webViewC);

    // A plain-http privacy address is refused: the overlay goes and the alert says so.
    screen->signInFlow().showAccount();
    run("tap privacyPolicyBtn\nwait 1\n");
    ASSERT_TRUE(screen->signInFlow().webViewC);
    EXPECT_FALSE(overlay.overlayView->superview());
    EXPECT_TRUE(closeAlert());
    EXPECT_TRUE(screen->signInFlow().webViewC->webView.lock()->url().empty());

    // A refused connection: the overlay goes too, and the checkout stays usable.
    screen->signInFlow().closeWebPage();
    screen->signInFlow().showWebPage("https://127.0.0.1:1/terms", "Terms");
    ASSERT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !overlay.overlayView->superview(); }, hangSeconds));
    EXPECT_TRUE(closeAlert());
    run("tap backbtn\n");
    EXPECT_FALSE(screen->signInFlow().webViewC);
    EXPECT_TRUE(payButton().tap());
    waitUntilSettled(gateway);
    EXPECT_EQ(bodies("/validateCustomer").size(), 1u);
}

// Two customers on one device: A signs in, types her own name and address, asks for a GST invoice and
// logs out; B signs in with another number and pays, through the billing form or from his saved
// addresses. Nothing A typed or chose may reach B's form or B's transaction.
class TwoCustomersCheckoutTest : public SignInCheckoutTest {
  protected:
    // `stages`: the OTP stages the customer's profile asks for (a second one verifies the other contact).
    void signInAs(const std::string& mobile, const std::string& email, int stages) {
        EXPECT_EQ(run("clear mobileNumberTF\ntype mobileNumberTF " + mobile +
                      "\nclear emailIDTF\ntype emailIDTF " + email + "\ntap payBtn\n"),
                  "");
        ASSERT_TRUE(screen->signInFlow().otpVC) << "no OTP step for " << mobile;
        for (int stage = 0; stage < stages; ++stage) EXPECT_EQ(enterOTP(gateway::signInOTP), "");
        EXPECT_FALSE(screen->signInFlow().otpVC) << "still verifying " << mobile;
    }
    // Customer A (no saved address) types her billing values, asks for a GST invoice and logs out.
    void customerAAsksForAGSTInvoiceAndLogsOut() {
        useScenario("signin/one-click-billing");
        startCheckout(orderWith([](KorvantaOrder& o) { o.accessCode = gateway::gstInvoicingAccessCode; }));
        ASSERT_TRUE(screen && screen->signInFlow().loginVC);
        signInAs("9820054321", "asha.rao@example.com", 2);
        ASSERT_TRUE(screen->customerDetailsFlow().billingVC) << "no billing form for customer A";
        EXPECT_EQ(run("clear nameTF\ntype nameTF Asha Rao\nclear addressTF\ntype addressTF 9 Hill Road\n"
                      "tap gstInvoiceBtn\ntap payBtn\n"),
                  "");
        ASSERT_TRUE(screen->customerDetailsFlow().gstDetailsVC) << "the billing form did not pass";
        EXPECT_EQ(run("type gstNumberTF 22ABCDE1234F1Z5\ntype legalEntityNameTF Rao Traders\n"
                      "type businessAddressTF 9 Hill Road\ntype emailIDTF accounts@rao.in\ntap gstNumberTF\n"
                      "tap payBtn\n"),
                  "");
        ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));
        EXPECT_EQ(run("tap accountBtn\ntap logoutBtn\nwait 1\n"), "");
        ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));
    }
    // From the payment options, by net banking, to the one transaction the gateway saw.
    void payAndExpectTheTransaction(
        std::initializer_list<std::pair<const char*, std::optional<std::string>>> expected) {
        ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::paymentOptions));
        EXPECT_EQ(run("select tableView 1\nselect bankCollectionView 2\ntap payBtn\ntap pay\n"), "");
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, hangSeconds));
        waitUntilSettled(gateway);
        const auto transactions = gateway.transactions();
        ASSERT_EQ(transactions.size(), 1u);
        const auto& t = transactions[0];
        EXPECT_EQ(t.problem, "");
        for (const auto& [key, value] : expected) EXPECT_EQ(t.field(key), value) << key;
        for (const char* key : {"gstId", "gstEntityName", "gstEntityAddress", "gstEmail"})
            EXPECT_EQ(t.field(key), std::nullopt) << key;
    }
    std::string fieldText(const std::weak_ptr<UITextFieldX>& field) const {
        return field.lock() ? field.lock()->text() : "<none>";
    }
};

TEST_F(TwoCustomersCheckoutTest, AfterALogoutTheNextCustomerPaysWithTheMerchantsValuesAndNoGST) {
    customerAAsksForAGSTInvoiceAndLogsOut();
    signInAs("9820077777", "vikram.iyer@example.com", 2);
    ASSERT_TRUE(screen->customerDetailsFlow().billingVC) << "no billing form for customer B";
    EXPECT_EQ(fieldText(screen->customerDetailsFlow().billingVC->nameTF), "Rahul Sharma");
    EXPECT_EQ(fieldText(screen->customerDetailsFlow().billingVC->addressTF), "12 MG Road");
    EXPECT_FALSE(screen->customerDetailsFlow().billingVC->gstInvoiceBtn.lock()->isSelected());
    EXPECT_EQ(run("tap payBtn\n"), "");
    payAndExpectTheTransaction({
        {"billing_name", "Rahul Sharma"},
        {"billing_address", "12 MG Road"},
        {"billing_city", "Mumbai"},
        {"billing_tel", "9820077777"},
        {"billing_email", "vikram.iyer@example.com"},
    });
}

// B never sees the billing form, so nothing on it resets the GST choice for him.
TEST_F(TwoCustomersCheckoutTest, AfterALogoutACustomerPayingFromHisSavedAddressesSendsNoGST) {
    customerAAsksForAGSTInvoiceAndLogsOut();
    signInAs("9820012345", "rahul.sharma@example.com", 1);
    ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::billingAddressList));
    EXPECT_FALSE(screen->customerDetailsFlow().billingVC);
    // The office: the profile's own address comes first, then the saved ones.
    EXPECT_EQ(run("select tableView 2\ntap payBtn\n"), "");
    payAndExpectTheTransaction({
        {"billing_name", "Rahul Sharma"},
        {"billing_address", "4th Floor, Bandra Kurla Complex"},
        {"billing_zip", "400051"},
        {"billing_tel", "9820012345"},
    });
}

// The address lists are made for whoever signed in last: after a customer without saved addresses
// logs out, the next one's lists show his profile and his saved addresses.
TEST_F(TwoCustomersCheckoutTest, AfterALogoutTheAddressListsShowTheNextCustomersAddresses) {
    startSignIn("9820054321", "asha.rao@example.com", true, true);
    signInAs("9820054321", "asha.rao@example.com", 2);
    ASSERT_TRUE(screen->customerDetailsFlow().billingVC) << "no billing form for 9820054321";
    screen->signInFlow().showAccount();
    EXPECT_EQ(run("tap logoutBtn\nwait 1\n"), "");
    ASSERT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::login));

    EXPECT_EQ(run("clear mobileNumberTF\ntype mobileNumberTF 9820012345\nclear emailIDTF\n"
                  "type emailIDTF rahul.sharma@example.com\ntap payBtn\n"),
              "");
    EXPECT_EQ(enterOTP(gateway::signInOTP), "");
    ASSERT_TRUE(screen->addressListFlow().billingAddressListVC)
        << "no billing address list for the second customer";
    // His profile, then his two saved addresses (not the merchant's delivery values).
    const auto& billingRows = screen->addressListFlow().billingAddressListVC->billingAddressList;
    ASSERT_EQ(billingRows.size(), 3u);
    EXPECT_EQ(billingRows[0].customerEmail, "rahul.sharma@example.com");
    EXPECT_EQ(billingRows[2].customerAddress, "4th Floor, Bandra Kurla Complex");
    EXPECT_EQ(run("tap shippingAddrBtn\ntap payBtn\n"), "");
    ASSERT_TRUE(screen->addressListFlow().shippingAddressListVC);
    const auto& shippingRows = screen->addressListFlow().shippingAddressListVC->shippingAddrList;
    ASSERT_EQ(shippingRows.size(), 2u);
    EXPECT_EQ(shippingRows[1].addrID, 302);
}

}  // namespace
}  // namespace korvanta::testing
