// FlowContext: what a payment-mode flow asks of the checkout it serves, so that a flow never reaches
// the checkout screen's class and can be driven against a fake context.
//
// Threading: main queue only; a flow calls its context from its own main-queue work.
//
// Ownership: the checkout owns its context and its flows; a flow holds its context by reference and
// is destroyed with the checkout, before the context, so it never calls a context that is gone.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/SensitiveString.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Checkout/StepKeys.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Network/FormBody.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

class CheckoutGateway;
class CommonDelegate;
class OfferBanner;

class FlowContext {
  public:
    virtual ~FlowContext() = default;

    // What every screen asks of the checkout (errors, the loading overlay), for a new screen's link.
    virtual std::weak_ptr<CommonDelegate> commonDelegate() = 0;

    // Places a step screen's view in front of the steps, pinned to the container's edges.
    virtual void embedStepScreen(const std::shared_ptr<kit::View>& view) = 0;
    // Removes the screen of one step as its row says (see StepHost::removeStep).
    virtual void removeStep(CheckoutStep step) = 0;

    // The checkout's values; the record is read-only and the values with a rule change only through
    // the members that keep it (the order summary through resetFees() and setNetAmount()).
    virtual CheckoutSession& session() = 0;

    // Every gateway request of the checkout goes through it (ending check, sequences, overlay).
    virtual CheckoutGateway& gateway() = 0;
    // The checkout screen as the screen sheets and alerts are presented from and overlays cover.
    virtual std::shared_ptr<kit::ViewController> checkoutScreen() = 0;

    // The pay button's verbs.
    virtual void setPayButtonEnabled(bool enabled) = 0;
    virtual void setPayButtonTitle(PayButtonTitleKind kind) = 0;

    // A plain alert with one button that only closes it, shown on the top-most screen.
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;
    virtual void showToast(const std::optional<std::string>& message, ToastPosition position) = 0;

    // Asks the gateway what the chosen mode costs (see MainSBViewController::getChargeToCustomer).
    virtual void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                     const std::string& cardType, const std::string& customerToken,
                                     const std::string& cvvLessMid, const std::string& paymentOption,
                                     bool removePromotion) = 0;
    // Stops the countdown, lays the payment web view over the checkout and posts the transaction form.
    virtual void openPaymentWebView() = 0;

    // ---- WalletFlow ----
    // The title, back and account buttons and pay button a step's showing routine sets (its row).
    virtual void setHeaderOnShow(CheckoutStep step) = 0;

    // ---- OffersFlow ----
    // The offer banner of the checkout's header.
    virtual OfferBanner& offerBanner() = 0;
    // Places a sheet's view over the whole checkout screen (see MainSBViewController::embedChildScreen).
    virtual void embedChildScreen(const std::shared_ptr<kit::View>& view) = 0;
    // The amount label and the order summary back at the plain order amount.
    virtual void resetFees() = 0;
    // The figures (with their "netAmt") become the order summary and the amount label on the next turn.
    virtual void setNetAmount(const std::map<std::string, std::string>& figures) = 0;
    // The steps as a new choice of mode finds them: every step and sheet removed, the option list
    // shown, then `code` chosen there.
    virtual void removeAllChildScreens() = 0;
    virtual void showPaymentOptions() = 0;
    virtual void paymentOptionSelected(const std::string& code) = 0;

    // ---- CardFlow ----
    // Whether saving a card may be offered.
    virtual bool isSaveCardAllowed() const = 0;

    // ---- CustomerDetailsFlow ----
    // The header as the address forms show it: the title shown, the UPI picture and the offers strip
    // hidden.
    virtual void showFormHeader() = 0;
    // Whether the one-click login step is in use (see MainSBViewController::shouldShowLogin).
    virtual bool shouldShowLogin() const = 0;
    // Goes on with the payment step the order's payment type leads to.
    virtual void routeByPaymentType() = 0;

    // ---- SignInFlow ----
    // Places a sheet's view over the checkout screen, its top on the safe area's top.
    virtual void embedChildScreenBelowSafeArea(const std::shared_ptr<kit::View>& view) = 0;
    // The header's background: the app colour, opaque while the page viewer is open, else at 0.7.
    virtual void setHeaderOpaque(bool opaque) = 0;
    // The web view settings of the checkout (the certificates it trusts), for the page viewer.
    virtual kit::WebViewConfiguration pageViewerConfiguration() const = 0;
};

}  // namespace korvanta
