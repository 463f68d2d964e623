// FlowContext: what a payment-mode flow asks of the checkout it serves, so that a flow never reaches
// the checkout screen's class and can be driven against a fake context.
//
// Threading: main queue only; a flow calls its context from its own main-queue work.
//
// What one flow needs of another, or of the screen's routes, it is handed when it is made (see
// CheckoutFlows), not through the context.
//
// Ownership: the checkout owns its context and its flows; a flow holds its context by reference and
// is destroyed with the checkout, before the context, so it never calls a context that is gone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ViewController.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/Flows/CheckoutHeader.h"
#include "korvanta/Checkout/Flows/CheckoutPricing.h"
#include "korvanta/Checkout/Flows/StepStage.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

class CheckoutGateway;
class CommonDelegate;

class FlowContext {
  public:
    virtual ~FlowContext() = default;

    // The checkout's values; the record is read-only and the values with a rule change only through
    // the members that keep it (the order summary through the pricing's resetFees() and setNetAmount()).
    virtual CheckoutSession& session() = 0;
    // Every gateway request of the checkout goes through it (ending check, sequences, overlay).
    virtual CheckoutGateway& gateway() = 0;
    // What the chosen mode costs.
    virtual CheckoutPricing& pricing() = 0;
    // Where the flow's screens go, and the header they set.
    virtual StepStage& stage() = 0;
    virtual CheckoutHeader& header() = 0;

    // The checkout screen as the screen sheets and alerts are presented from and overlays cover.
    virtual std::shared_ptr<kit::ViewController> checkoutScreen() = 0;
    // What every screen asks of the checkout (errors, the loading overlay), for a new screen's link.
    virtual std::weak_ptr<CommonDelegate> commonDelegate() = 0;

    // The pay button's verbs.
    virtual void setPayButtonEnabled(bool enabled) = 0;
    virtual void setPayButtonTitle(PayButtonTitleKind kind) = 0;

    // A plain alert with one button that only closes it, shown on the top-most screen.
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;
    virtual void showToast(const std::optional<std::string>& message, ToastPosition position) = 0;

    // Stops the countdown, lays the payment web view over the checkout and posts the transaction form.
    virtual void openPaymentWebView() = 0;
};

}  // namespace korvanta
