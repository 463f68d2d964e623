// SignInFlow: the one-click sign-in: the login step, the OTP step with its one or two stages, resend
// and skip, the step that follows a sign-in, the account sheet (logout, terms, privacy) and the page
// viewer that shows the merchant's terms and privacy pages.
//
// Threading: main queue only; gateway answers reach the flow on the main queue (CheckoutGateway).
// Ownership: the checkout owns the flow (shared, as its screens link back to it weakly as their
// delegate); the flow holds its context by reference (see FlowContext.h) and keeps its screens in the
// context's held screens (loginVC, otpVC, accountVC, webViewC), where the step table's rows release
// them. A request's answer holds the flow weakly: a flow that is gone drops it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/SensitiveString.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Customer/AccountViewControllerDelegate.h"
#include "korvanta/Customer/OTPViewControllerDelegate.h"
#include "korvanta/Customer/WebViewControllerDelegate.h"
#include "korvanta/Models/ValidateCustomerModel.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

class FlowContext;

class AccountViewController;
class LoginViewController;
class OTPViewController;
class WebViewController;

class SignInFlow : public PaymentFlow,
                   public OTPViewControllerDelegate,
                   public AccountViewControllerDelegate,
                   public WebViewControllerDelegate,
                   public std::enable_shared_from_this<SignInFlow> {
  public:
    // What the flow asks of the checkout and of the customer forms and address lists, handed to it
    // when it is made.
    struct Links {
        // The steps a signed-in customer goes on to.
        std::function<void()> showBillingInfo;
        std::function<void()> showShippingInfo;
        std::function<void()> showBillingAddressList;
        // Whether the one-click login step is in use (see MainSBViewController::shouldShowLogin).
        std::function<bool()> shouldShowLogin;
        // Goes on with the payment step the order's payment type leads to.
        std::function<void()> routeByPaymentType;
        // The web view settings of the checkout (the certificates it trusts), for the page viewer.
        std::function<kit::WebViewConfiguration()> pageViewerConfiguration;
    };
    SignInFlow(FlowContext& context, Links links);
    ~SignInFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<LoginViewController> loginVC;
    std::shared_ptr<OTPViewController> otpVC;
    std::shared_ptr<AccountViewController> accountVC;
    std::shared_ptr<WebViewController> webViewC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;
    // Login in front again: its proceed button follows its fields.
    void cameToFront(CheckoutStep step) override;

    // ---- Showing the flow's screens ----
    // The login step in front: "CUSTOMER_INFO", PROCEED, no back or account button, no offers strip.
    void showLogin();
    // The OTP step over the login step, in its first stage on `otpType`: "OTP_VERIFICATION", VERIFY
    // disabled, the back button shown; the destination is the e-mail address or the dialling code, a
    // blank and the mobile number.
    void showOTP(OTPType otpType, const std::string& mobileNumber, const std::string& countryCode,
                 const std::string& emailId);
    // The account sheet over the checkout, below the safe area: logout offered only to a customer
    // who came through the login step with a mobile number and did not skip the OTP.
    void showAccount();
    // The page viewer over the checkout, below the safe area, the header opaque and the loading
    // overlay shown until the page is in or has failed.
    void showWebPage(const std::string& url, const std::string& title);

    // ---- The pay button on the flow's steps ----
    // PROCEED on the login step: the login fields become the checkout's telephone and the merchant
    // settings' billing_tel and billing_email, then the customer is validated.
    void proceedFromLogin();
    // Posts the validation; its success shows the OTP step on the channel the gateway's answer
    // chooses, its failure shows the gateway's text under the login form.
    void validateCustomer(const std::string& mobileNumber, const std::string& countryCode,
                          const std::string& emailId);
    void handleValidateCustomer(bool success, const ValidateCustomerModel& model,
                                const std::string& mobileNumber, const std::string& countryCode,
                                const std::string& emailId);
    // VERIFY on the OTP step: counts the press (the third of a stage skips without a request), then
    // the first verification or the later one of the stage's channel.
    void verifyOTP();
    void verifyCustomerOneClick(const kit::SensitiveString& otp, const std::string& emailId,
                                const std::string& countryCode, const std::string& mobileNumber);
    // The next step once the customer is signed in: the billing-address list when the profile has a
    // saved address and the merchant lets it be used, else the billing form, the shipping form or the
    // payment step.
    void showStepAfterVerification();
    // Asks for a new OTP on `otpType`'s channel with the OTP screen's contacts (empty without one);
    // an alert tells the outcome, then `completion` gets whether one was sent.
    void resendOTP(OTPType otpType, std::function<void(bool)> completion);
    void showResendResult(bool sent, const std::string& message, const std::function<void(bool)>& completion);
    // Back to the login step with the last telephone and e-mail; nothing is sent, and the signed-out
    // customer's record and chosen addresses are cleared.
    void logOut();
    // The merchant's terms or privacy page in the page viewer, once the account sheet has gone.
    void openTermsPage();
    void openPrivacyPage();

    // ---- OTPViewControllerDelegate ----
    void didSelectSkipBtn() override;
    void resendOTPWithCompletionHandler(std::function<void(bool)> completion) override;

    // ---- AccountViewControllerDelegate ----
    // Each closes the sheet with its 0.3 s slide first.
    void didTappedOnCloseAccount() override;
    void didTappedOnLogOutBtn() override;
    void didSelectTermsAndCondition() override;
    void didSelectPrivacyPolicy() override;

    // ---- WebViewControllerDelegate ----
    // The viewer goes and the header's background returns to the app colour at 0.7.
    void closeWebPage() override;
    // An alert with the failure's text and "OKAY"; the viewer stays open.
    void webPageDidFail(const std::string& message) override;

    // ---- As a PaymentFlow ----
    // PROCEED on login: the sign-in when it is in use, else the billing form, the shipping form or the
    // payment step, as the merchant's settings ask; VERIFY on the OTP step.
    void proceedFrom(CheckoutStep step) override;

  private:
    // The answer of the first verification, and of a later one (/verifyEmail, /verifyMobile).
    void handleVerifyCustomerOneClick(bool success, VerifyOneClickModel reply);
    void handleVerifyOTP(bool success, VerifyOneClickModel reply);
    // Shows a failure on the OTP screen's error line, or in an alert without an OTP screen.
    void showOTPError(const std::string& message);
    // The OTP screen goes; the login screen stays underneath.
    void removeLoginScreen();
    // The sheet slides away; when the slide ends it is released and `then` runs (at once without a
    // sheet). Once the checkout has ended neither happens.
    void closeAccountSheet(std::function<void()> then = nullptr);
    void openPage(const std::string& url, const std::string& titleKey);

    FlowContext& context_;
    Links links_;
};

}  // namespace korvanta
