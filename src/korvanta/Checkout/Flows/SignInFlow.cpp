// SignInFlow: login, OTP stages, resend and skip, the step after a sign-in, the account sheet and the
// page viewer.
#include "korvanta/Checkout/Flows/SignInFlow.h"

#include <openssl/crypto.h>

#include "kit/Animation.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {

namespace {

// Takes the customer from entering a phone number and e-mail address through one or two OTP checks
// to the billing, shipping or payment step. The login details go to validateCustomer, whose answer
// picks the contact for the OTP screen; verifyOTP then sends the typed code, and its answer keeps
// the profile and chooses the next step. The OTP screen carries the stage, the contact and the
// attempt count between requests. The account sheet and the page viewer run beside this path, and
// logging out from the sheet leads back to login.
constexpr const char* somethingWentWrongText = "Something went wrong";
constexpr const char* otpSentText = "OTP Send Successfully.";

// An absent flag counts as no, while "y" and "Y" both count as yes.
bool isY(const std::optional<std::string>& flag) { return flag && kit::uppercased(*flag) == "Y"; }

// The reply's own text for a failed verification: messageDesc, else message (an empty text counts).
std::optional<std::string> verificationText(const VerifyOneClickModel& reply) {
    if (reply.messageDesc) return reply.messageDesc;
    return reply.message;
}

// The decimal id of the signed-in profile, "0" without one.
std::string oneClickCustomerID() {
    // The record, its profile and the id can each be absent, so all three are tested before the id
    // is read. An id of 42 gives "42".
    if (oneClickCustomer && oneClickCustomer->customerDTO && oneClickCustomer->customerDTO->customerID)
        return std::to_string(*oneClickCustomer->customerDTO->customerID);
    return "0";
}

}  // namespace

SignInFlow::SignInFlow(FlowContext& context, Links links) : context_(context), links_(std::move(links)) {}

// ---- Showing the screens ----

void SignInFlow::showLogin() {
    // The header is set for the step before the screen is made, and the offer banner is hidden
    // during sign-in.
    context_.header().setHeaderOnShow(CheckoutStep::login);
    context_.header().setBannerHidden(true);
    auto& login = loginVC;
    login = instantiateScreen<LoginViewController>();
    if (!login) return;
    login->commonDelegate = context_.commonDelegate();
    // Prefills come from the session's billing values, so going back to login shows what was typed
    // before; logOut clears those values first for that reason.
    login->prefilledTel = context_.session().customer().billing.tel.value_or("");
    login->prefilledEmail = context_.session().customer().billing.email.value_or("");
    login->screenValues = customerScreenValues(context_.session().customer());
    // The tag marks the view as belonging to this step.
    login->view()->setTag(tagOf(CheckoutStep::login));
    context_.stage().embedStepScreen(login->view());
}

void SignInFlow::showOTP(OTPType otpType, const std::string& mobileNumber, const std::string& countryCode,
                         const std::string& emailId) {
    context_.header().setHeaderOnShow(CheckoutStep::otp);
    context_.header().setBannerHidden(true);
    auto& otp = otpVC;
    otp = instantiateScreen<OTPViewController>();
    if (!otp) return;
    otp->delegate = weak_from_this();
    otp->commonDelegate = context_.commonDelegate();
    otp->otpType = otpType;
    // Sends the first verifyOTP call to the one-click endpoint. It turns false once that check
    // succeeds, and later codes go to the e-mail or mobile endpoint.
    otp->isFirstTimeOTPTriggred = true;
    otp->oneClickTimerMinutes =
        currentMerchantSettings ? currentMerchantSettings->setting_one_click_timer : std::nullopt;
    otp->view()->setTag(tagOf(CheckoutStep::otp));
    context_.stage().embedStepScreen(otp->view());
    // verifyOTP and resendOTP read the contact back from these fields, so they must match the
    // contact the customer was validated with.
    otp->mobileNumber = mobileNumber;
    otp->countryCode = countryCode;
    otp->emailId = emailId;
    // For a mobile OTP the country code and the number are joined by a space: "+00" and "12345"
    // show as "+00 12345".
    otp->setOTPDestination(otpType == OTPType::email ? emailId : countryCode + " " + mobileNumber);
}

void SignInFlow::showAccount() {
    auto& sheet = accountVC;
    // One sheet at a time: one still sliding away goes at once.
    releaseHeldScreen(sheet);
    sheet = instantiateScreen<AccountViewController>();
    if (!sheet) return;
    sheet->delegate = weak_from_this();
    // Needs both the login setting and a number submitted at login; proceedFromLogin is where this
    // flow fills billingTel.
    sheet->isOneClickEnabled = links_.shouldShowLogin() && !context_.session().customer().billingTel.empty();
    sheet->isOTPSKIP = context_.session().customer().isOTPVerificationSkip;
    sheet->loggedInNumber = context_.session().customer().billing.tel.value_or("");
    sheet->settingShowTermCondition =
        currentMerchantSettings ? currentMerchantSettings->setting_show_term_condition : std::nullopt;
    context_.stage().embedChildScreenBelowSafeArea(sheet->view());
}

void SignInFlow::showWebPage(const std::string& url, const std::string& title) {
    // The header stays opaque while the page is open; closeWebPage turns it back.
    context_.header().setHeaderOpaque(true);
    auto& viewer = webViewC;
    releaseHeldScreen(viewer);
    viewer = instantiateScreen<WebViewController>();
    if (!viewer) return;
    // The delegate and the configuration are set before loadPage starts the page.
    viewer->delegate = weak_from_this();
    viewer->configuration = links_.pageViewerConfiguration();
    context_.stage().embedChildScreenBelowSafeArea(viewer->view());
    if (auto screen = context_.checkoutScreen()) LoadingOverlay::shared().showOverlay(screen->view());
    viewer->loadPage(url, title);
}

// ---- Login ----

void SignInFlow::proceedFromLogin() {
    LoginViewController::LoginDetails details;
    // Without a login screen the details stay at their defaults and are still stored and sent.
    if (auto& login = loginVC) details = login->loginDetails();
    CustomerChoices& choices = context_.session().customer();
    // The number is stored twice: showAccount tests billingTel, while billing.tel fills the login
    // prefill and the sheet's number. Both are overwritten on each submit, before the gateway has
    // answered.
    choices.billingTel = details.mobileNumber;
    choices.billing.tel = details.mobileNumber;
    choices.billing.email = details.emailId;
    validateCustomer(details.mobileNumber, details.countryCode, details.emailId);
}

void SignInFlow::validateCustomer(const std::string& mobileNumber, const std::string& countryCode,
                                  const std::string& emailId) {
    FormBody fields;
    fields.add("mobNumber", mobileNumber).add("email", emailId).add("countryIsdCode", countryCode);
    // The flow is handed over weakly, and the handler copies the three contact values because the
    // references passed in may be gone when the answer arrives.
    context_.gateway().post(weak_from_this(), APIEndpoint::validateCustomer, fields,
                            &ServiceInterface::handleValidateCustomerResponse, {.overlay = true},
                            [mobileNumber, countryCode, emailId](SignInFlow& flow, bool success,
                                                                 const ValidateCustomerModel& model) {
                                flow.handleValidateCustomer(success, model, mobileNumber, countryCode,
                                                            emailId);
                            });
}

void SignInFlow::handleValidateCustomer(bool success, const ValidateCustomerModel& model,
                                        const std::string& mobileNumber, const std::string& countryCode,
                                        const std::string& emailId) {
    if (!success) {
        // The gateway's description is used even when it is empty; the general text stands in only
        // for an absent one.
        const std::string message = model.messageDesc.value_or(somethingWentWrongText);
        if (auto& login = loginVC)
            login->showAPIError(message);
        else
            context_.showAlert("", message, localized("OKAY"));
        return;
    }
    // E-mail only when the gateway knows the e-mail address and not the number.
    const bool email = model.data && isY(model.data->isEmailExist) && model.data->isMobileNoExist &&
                       kit::uppercased(*model.data->isMobileNoExist) == "N";
    // With isEmailExist "Y" and isMobileNoExist "N" the e-mail stage is chosen. If either flag is
    // absent, or both are "Y", it is the mobile stage.
    showOTP(email ? OTPType::email : OTPType::mobile, mobileNumber, countryCode, emailId);
}

// ---- Verification ----

void SignInFlow::verifyOTP() {
    auto& otp = otpVC;
    // Counts presses, not refusals: the first two go on to send a code, and the third takes the
    // skip path without sending anything. handleVerifyCustomerOneClick sets the count back to 0
    // for a second stage.
    if (otp && ++otp->verifyOTPCounter > 2) {
        didSelectSkipBtn();
        return;
    }
    // The typed code lives on only in the request's body, which is wiped once sent.
    std::string typed = otp ? otp->enteredOTP() : "";
    const kit::SensitiveString code(typed);
    // Must come after the code has been built from this string. A plain memset on a buffer that is
    // not read again may be optimised away, which OPENSSL_cleanse is made to prevent.
    OPENSSL_cleanse(typed.data(), typed.size());
    const std::string countryCode = otp ? otp->countryCode : "";
    const std::string mobileNumber = otp ? otp->mobileNumber : "";
    const std::string emailId = otp ? otp->emailId : "";
    // The first check confirms the customer as a whole; the requests further down confirm a single
    // contact and carry the customer id as well.
    if (otp && otp->isFirstTimeOTPTriggred) {
        verifyCustomerOneClick(code, emailId, countryCode, mobileNumber);
        return;
    }
    // Anything but a mobile stage, including a missing screen, uses the e-mail endpoint.
    const bool mobile = otp && otp->otpType == OTPType::mobile;
    FormBody fields;
    fields.add("email", emailId)
        .add("countryIsdCode", countryCode)
        .add("mobNumber", mobileNumber)
        .add("customerId", oneClickCustomerID())
        .addSecret("otp", code.reveal());
    context_.gateway().post(weak_from_this(), mobile ? APIEndpoint::verifyMobile : APIEndpoint::verifyEmail,
                            fields, &ServiceInterface::handleVerifyOneClickResponse, {.overlay = true},
                            [](SignInFlow& flow, bool success, VerifyOneClickModel reply) {
                                flow.handleVerifyOTP(success, std::move(reply));
                            });
}

void SignInFlow::verifyCustomerOneClick(const kit::SensitiveString& otp, const std::string& emailId,
                                        const std::string& countryCode, const std::string& mobileNumber) {
    FormBody fields;
    fields.add("email", emailId)
        .add("countryIsdCode", countryCode)
        .addSecret("otp", otp.reveal())
        .add("mobNumber", mobileNumber);
    // Shares the reply parser with verifyOTP but has its own handler, because only this check can
    // lead to a second stage.
    context_.gateway().post(weak_from_this(), APIEndpoint::verifyCustomerOneClick, fields,
                            &ServiceInterface::handleVerifyOneClickResponse, {.overlay = true},
                            [](SignInFlow& flow, bool success, VerifyOneClickModel reply) {
                                flow.handleVerifyCustomerOneClick(success, std::move(reply));
                            });
}

void SignInFlow::handleVerifyCustomerOneClick(bool success, VerifyOneClickModel reply) {
    if (!success) {
        showOTPError(verificationText(reply).value_or(somethingWentWrongText));
        return;
    }
    // Copied before the reply is moved into the session, since the verified flags are read from it
    // below.
    const std::optional<CustomerDTO> profile = reply.customerDTO;
    context_.session().keepOneClickCustomer(std::move(reply));
    auto& otp = otpVC;
    // From here on verifyOTP uses the endpoint of the current stage instead of the one-click one.
    if (otp) otp->isFirstTimeOTPTriggred = false;

    // E-mail is looked at first, and a reply without a profile also asks for it. E-mail "Y" with
    // mobile "N" gives the mobile stage; both "Y" leaves no stage, and sign-in is complete.
    std::optional<OTPType> stage;
    if (!profile || !isY(profile->customerEmailVerified))
        stage = OTPType::email;
    else if (!isY(profile->customerMobileVerified))
        stage = OTPType::mobile;
    if (!stage) {
        removeLoginScreen();
        showStepAfterVerification();
        return;
    }
    // A second stage on the other contact; the gateway has sent its OTP already.
    if (otp) {
        otp->verifyOTPCounter = 0;
        otp->otpType = *stage;
        // The fields still hold the code of the first stage, so they are emptied before the second
        // one is typed.
        otp->clearOTPFields();
        otp->setOTPDestination(*stage == OTPType::email ? otp->emailId : otp->mobileNumber);
    }
    // The button is switched off because the new stage starts with no code entered.
    context_.setPayButtonEnabled(false);
}

void SignInFlow::handleVerifyOTP(bool success, VerifyOneClickModel reply) {
    if (!success) {
        // A failure the gateway gave no text for still says something went wrong.
        const auto text = verificationText(reply);
        showOTPError(text && !text->empty() ? *text : somethingWentWrongText);
        return;
    }
    // The reply is kept before moving on, since showStepAfterVerification looks at the signed-in
    // customer's saved address. No further stage follows this check, even if the other contact is
    // unverified.
    context_.session().keepOneClickCustomer(std::move(reply));
    removeLoginScreen();
    showStepAfterVerification();
}

void SignInFlow::showOTPError(const std::string& message) {
    // The error shows on the OTP screen while there is one, otherwise as an alert.
    if (auto& otp = otpVC)
        otp->showError(message);
    else
        context_.showAlert("", message, localized("OKAY"));
}

void SignInFlow::showStepAfterVerification() {
    // Here an absent setting means editable, unlike isY, where absent means no.
    const bool editable = !currentMerchantSettings || !currentMerchantSettings->setting_edit_populated_data ||
                          kit::uppercased(*currentMerchantSettings->setting_edit_populated_data) == "Y";
    // An absent address counts as one to offer; only the empty text does not.
    const bool savedAddress = oneClickCustomer && oneClickCustomer->customerDTO &&
                              oneClickCustomer->customerDTO->customerAddress.value_or("x") != "";
    // Billing goes before shipping, and payment follows only when neither is asked for. With
    // billing on, the saved-address list needs both conditions: an empty saved address or a
    // non-editable setting leads to the billing form instead.
    const bool billing = merchantSettingIsY(&MerchantSettings::settingBillingAddr);
    if (billing && editable && savedAddress)
        links_.showBillingAddressList();
    else if (billing)
        links_.showBillingInfo();
    else if (merchantSettingIsY(&MerchantSettings::settingShippingAddr))
        links_.showShippingInfo();
    else
        links_.routeByPaymentType();
}

// ---- Resend and skip ----

void SignInFlow::resendOTP(OTPType otpType, std::function<void(bool)> completion) {
    auto& otp = otpVC;
    FormBody fields;
    // Without an OTP screen the three contact fields are sent empty.
    fields.add("mobNumber", otp ? otp->mobileNumber : "")
        .add("email", otp ? otp->emailId : "")
        .add("countryIsdCode", otp ? otp->countryCode : "");
    const APIEndpoint endpoint =
        otpType == OTPType::email ? APIEndpoint::resendOtpEmail : APIEndpoint::resendOtpPhone;
    // The completion is moved into the handler so that it lives until the gateway answers.
    context_.gateway().post(
        weak_from_this(), endpoint, fields, &ServiceInterface::handleSendOtpResponse, {.overlay = true},
        [completion = std::move(completion)](SignInFlow& flow, bool sent, const std::string& message) {
            flow.showResendResult(sent, message, completion);
        });
}

void SignInFlow::showResendResult(bool sent, const std::string& message,
                                  const std::function<void(bool)>& completion) {
    // The success text is fixed, while a failure shows the gateway's message. The completion then
    // runs in both cases and learns the outcome from its argument.
    context_.showAlert("", sent ? std::string(otpSentText) : message, localized("OKAY"));
    if (completion) completion(sent);
}

void SignInFlow::resendOTPWithCompletionHandler(std::function<void(bool)> completion) {
    const auto& otp = otpVC;
    // The stage shown on the screen decides the channel; without a screen it is e-mail.
    resendOTP(otp ? otp->otpType : OTPType::email, std::move(completion));
}

void SignInFlow::didSelectSkipBtn() {
    // Recorded in the session so that showAccount can later tell the sheet that verification was
    // skipped.
    context_.session().customer().isOTPVerificationSkip = true;
    removeLoginScreen();
    // Same order as after a sign-in, but the saved-address list is never offered, as this path has
    // no newly verified customer.
    if (merchantSettingIsY(&MerchantSettings::settingBillingAddr))
        links_.showBillingInfo();
    else if (merchantSettingIsY(&MerchantSettings::settingShippingAddr))
        links_.showShippingInfo();
    else
        links_.routeByPaymentType();
}

// Releases the OTP screen, not the login one; loginVC stays held until it is released as a step or
// showLogin replaces it.
void SignInFlow::removeLoginScreen() { releaseHeldScreen(otpVC); }

// ---- The account sheet ----

void SignInFlow::closeAccountSheet(std::function<void()> then) {
    // A strong copy, so the sheet outlives the slide even if accountVC is given another sheet
    // meanwhile.
    auto sheet = accountVC;
    if (!sheet) {
        // With no sheet to slide away the follow-up runs at once, under the same rule that an
        // ended checkout gets none.
        if (then && !context_.session().hasEnded()) then();
        return;
    }
    // The animation must not keep the flow alive, so it holds it weakly and locks it when the
    // slide is done.
    std::weak_ptr<SignInFlow> weakFlow = weak_from_this();
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn, [sheet] { sheet->slideDown(); },
        [weakFlow, sheet, then = std::move(then)](bool) {
            auto flow = weakFlow.lock();
            // A checkout that ended during the slide is left as its ending left it.
            if (!flow || flow->context_.session().hasEnded()) return;
            // Released only while it is still the held sheet: a newer one stays.
            if (flow->accountVC == sheet) releaseHeldScreen(flow->accountVC);
            // The follow-up runs after the release, with the flow still locked by this handler.
            // That is why callers may capture a bare this in it.
            if (then) then();
        });
}

void SignInFlow::didTappedOnCloseAccount() { closeAccountSheet(); }

void SignInFlow::didTappedOnLogOutBtn() { logOut(); }

void SignInFlow::logOut() {
    // The steps wait for the slide and keep their order: the customer's values go before
    // showLogin, which would otherwise prefill them, and the old child screens go before it too,
    // or the new login view would be removed with them.
    closeAccountSheet([this] {
        // Nothing the signed-out customer typed or chose (profile, addresses, billing and delivery
        // values, GST choice) serves the next customer.
        context_.session().clearOneClickCustomer();
        context_.session().customer().forgetCustomer();
        context_.stage().removeAllChildScreens();
        showLogin();
    });
}

void SignInFlow::openPage(const std::string& url, const std::string& titleKey) {
    // The texts are captured by value because the page opens only after the slide. An empty
    // address just closes the sheet.
    closeAccountSheet([this, url, titleKey] {
        if (!url.empty()) showWebPage(url, localized(titleKey));
    });
}

void SignInFlow::didSelectTermsAndCondition() { openTermsPage(); }

void SignInFlow::didSelectPrivacyPolicy() { openPrivacyPage(); }

void SignInFlow::openTermsPage() {
    // Missing settings and a missing address both become an empty text, which openPage treats as
    // nothing to open.
    openPage(currentMerchantSettings ? currentMerchantSettings->setting_term_condition_url.value_or("") : "",
             "TERMS_AND_CONDITIONS");
}

void SignInFlow::openPrivacyPage() {
    openPage(currentMerchantSettings ? currentMerchantSettings->privacyPolicyUrl.value_or("") : "",
             "PRIVACY_POLICY");
}

// ---- The page viewer ----

void SignInFlow::closeWebPage() {
    // Undoes both effects of showWebPage, the opaque header and the held viewer.
    context_.header().setHeaderOpaque(false);
    releaseHeldScreen(webViewC);
}

void SignInFlow::webPageDidFail(const std::string& message) {
    // Only tells the customer; the viewer stays held until closeWebPage.
    context_.showAlert("", message, localized("OKAY"));
}

// ---- Its screens ----

void SignInFlow::cameToFront(CheckoutStep step) {
    // Login alone has something to refresh: its proceed button is brought in line with the fields
    // again. Other steps are ignored.
    if (step != CheckoutStep::login) return;
    if (auto& login = loginVC) login->updateProceedButton();
}

void SignInFlow::registerScreens() {
    // Covers the four screen types this flow makes with instantiateScreen; the list has to grow
    // with them.
    registerScreen<LoginViewController>();
    registerScreen<OTPViewController>();
    registerScreen<AccountViewController>();
    registerScreen<WebViewController>();
}

// ---- As a PaymentFlow ----

void SignInFlow::proceedFrom(CheckoutStep step) {
    // On the OTP step the button verifies the code. On login it submits the details, or, when no
    // login is wanted, moves straight on to billing, shipping or payment. Any other step does
    // nothing.
    if (step == CheckoutStep::otp) {
        verifyOTP();
        return;
    }
    if (step != CheckoutStep::login) return;
    if (links_.shouldShowLogin())
        proceedFromLogin();
    else if (merchantSettingIsY(&MerchantSettings::settingBillingAddr))
        links_.showBillingInfo();
    else if (merchantSettingIsY(&MerchantSettings::settingShippingAddr))
        links_.showShippingInfo();
    else
        links_.routeByPaymentType();
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> SignInFlow::heldScreen(CheckoutStep step) const {
    // Null can mean that the step is not one of this flow's or that its screen is not currently
    // held.
    if (step == CheckoutStep::login) return loginVC;
    if (step == CheckoutStep::otp) return otpVC;
    return nullptr;
}

void SignInFlow::release(CheckoutStep step) {
    // Only the two step screens are released here. The account sheet and the page viewer are not
    // steps and are let go by closeAccountSheet and closeWebPage.
    if (step == CheckoutStep::login)
        releaseHeldScreen(loginVC);
    else if (step == CheckoutStep::otp)
        releaseHeldScreen(otpVC);
}

}  // namespace korvanta
