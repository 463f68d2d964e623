// PaymentFlow: the few verbs every flow answers, so that the checkout reaches a flow by the step
// table's flow key (CheckoutFlows::flow) or by the option chosen (CheckoutFlows::flowForOption),
// never by its class. A flow keeps its own verbs under their own names; these only route to them.
//
// Threading: main queue only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvanta {

namespace kit {
class ViewController;
}

enum class CheckoutStep : int;

class PaymentFlow {
  public:
    virtual ~PaymentFlow() = default;

    // One of the flow's options (`code`) was chosen: its first step shows.
    virtual void show(const std::string& /*code*/) {}
    // The pay button on one of the flow's steps.
    virtual void proceedFrom(CheckoutStep) {}
    // One of the flow's steps came to the front again (after the header followed its row).
    virtual void cameToFront(CheckoutStep) {}
    // The screen the flow holds for one of its steps; null when it holds none.
    virtual std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep) const { return nullptr; }
    // Removes the screen of one of its steps as the flow's rule says (most take the view out of the
    // tree and release the screen).
    virtual void release(CheckoutStep) {}

    // The charge of the chosen option (`option`, one of the flow's) was answered: first the pay button
    // may follow it, then, once the fees and the offer are shown, the card name the gateway found.
    virtual void payButtonAfterPrice(const std::string& /*option*/) {}
    virtual void priced(const std::string& /*option*/, const std::string& /*cardName*/) {}
    // The charge was refused; false when the flow leaves the message to the checkout's toast.
    virtual bool priceRefused(const std::string& /*option*/, const std::string& /*message*/) { return false; }
    // Prices the chosen option again from what the flow's screen holds (with the offer removed when
    // `removePromotion`); nothing is sent when the screen holds no full choice.
    virtual void priceChosenAgain(const std::string& /*option*/, bool /*removePromotion*/) {}
    // Selects again the bank or wallet one of `names` names (the customer's own choice first), which
    // prices it; false when none is in the option's list.
    virtual bool selectOffered(const std::string& /*option*/, const std::vector<std::string>& /*names*/) {
        return false;
    }
};

}  // namespace korvanta
