// TestModeFlow: the test payment mode's flow. Its option shows its one screen as a step, the pay
// button on that step pays through the payment web view, and the step's removal releases the screen.
#pragma once

#include <memory>
#include <string>

#include "Checkout/TestPaymentModeScreen.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"

namespace korvanta {
class FlowContext;
}

namespace korvanta::testing {

class TestModeFlow : public PaymentFlow {
  public:
    explicit TestModeFlow(FlowContext& context) : context_(context) {}

    // Absent until its option is chosen.
    std::shared_ptr<TestModeViewController> testModeVC;

    void show(const std::string& code) override;
    void proceedFrom(CheckoutStep) override { payWithTestMode(); }
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // Pays with the screen's instrument: the option's payment option and card type are set already.
    void payWithTestMode();

  private:
    FlowContext& context_;
};

}  // namespace korvanta::testing
