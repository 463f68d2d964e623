// PaymentFlow: the few verbs every flow answers, so that the checkout reaches a flow by the step
// table's flow key (CheckoutFlows::flow) and not by its class.
//
// Threading: main queue only.
#pragma once

namespace korvanta {

enum class CheckoutStep : int;

class PaymentFlow {
  public:
    virtual ~PaymentFlow() = default;

    // One of the flow's steps came to the front again (after the header followed its row).
    virtual void cameToFront(CheckoutStep) {}
};

}  // namespace korvanta
