// BharatQRFlow: the Bharat QR mode: its panel with the merchant's code, shown as a step and closed by
// its back button. The mode has no pay action of its own.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as the panel links back
// to it weakly as its delegate); the flow holds its context by reference (see FlowContext.h) and keeps
// its panel in the context's held screens, where the step table's row can release it.
#pragma once

#include <memory>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/PaymentModes/BharatQRViewControllerDelegate.h"

namespace korvanta {

class FlowContext;

class BharatQRViewController;

class BharatQRFlow : public PaymentFlow,
                     public BharatQRViewControllerDelegate,
                     public std::enable_shared_from_this<BharatQRFlow> {
  public:
    explicit BharatQRFlow(FlowContext& context);
    ~BharatQRFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<BharatQRViewController> bharatQRVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // Shows the panel as the step in front, in place of an earlier one. Nothing happens when the
    // storyboard yields no panel.
    void showBharatQR();
    void show(const std::string&) override { showBharatQR(); }

    // The panel's back button: its view leaves the view tree and the panel is released.
    void didCloseBharatQRViewController() override;

  private:
    FlowContext& context_;
};

}  // namespace korvanta
