// UPIFlow: the UPI mode: its screen with the installed apps and the UPI ID field, pricing when the mode
// is chosen, the gateway's check of a typed UPI ID and paying.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as the screen links back
// to it weakly as its delegate); the flow holds its context by reference (see FlowContext.h) and keeps
// its screen in the context's held screens, where the step table's row releases it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/PaymentModes/UPIViewControllerDelegate.h"

namespace korvanta {

class FlowContext;

class UPIViewController;

class UPIFlow : public PaymentFlow,
                public UPIViewControllerDelegate,
                public std::enable_shared_from_this<UPIFlow> {
  public:
    explicit UPIFlow(FlowContext& context);
    ~UPIFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<UPIViewController> upiVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;
    // The UPI step's removal: the UPI-id field is unhooked before the screen is released.
    void releaseUPIEntry();

    // The UPI screen as the step in front, with the apps and the order's standing-instruction settings.
    void showUPI();
    // The customer chose UPI: the screen, and the price at once when the mode may carry a fee (a typed
    // UPI ID always may; the apps when intent is open and there are some).
    void show(const std::string& code) override;
    // Lets the screen check its input, copies the UPI values into the transaction and opens the payment
    // web view; nothing without a screen or when the screen has nothing to pay.
    void payWithUPI();
    void proceedFrom(CheckoutStep) override { payWithUPI(); }
    // Prices UPI again, unless collect is closed and no intent app can be used instead.
    void priceChosenAgain(const std::string& option, bool removePromotion) override;

    // ---- UPIViewControllerDelegate ----
    // Asks the gateway whether `virtualAddress` is a valid UPI ID. The answer goes to the UPI screen held
    // by then (UPIViewController::showVerifyResult()) on the main queue, and is dropped without one. A
    // failed request is not verified.
    void verifyVPA(const std::string& virtualAddress, const std::string& gatewayId) override;
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override;

  private:
    FlowContext& context_;
};

}  // namespace korvanta
