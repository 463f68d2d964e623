// FlowContext: what a payment-mode flow asks of the checkout it serves, so that a flow never reaches
// the checkout screen's class and can be driven against a fake context.
//
// Threading: main queue only; a flow calls its context from its own main-queue work.
//
// Ownership: the checkout owns its context and its flows; a flow holds its context by reference and
// is destroyed with the checkout, before the context, so it never calls a context that is gone.
#pragma once

#include <memory>

#include "kit/View.h"
#include "korvanta/Checkout/CheckoutStep.h"

namespace korvanta {

class CommonDelegate;

class FlowContext {
  public:
    virtual ~FlowContext() = default;

    // The holders of the step screens and sheets; the step table's rows release a step's screen
    // from here, so a flow keeps its step screen in its holder.
    virtual HeldScreens& heldScreens() = 0;
    // What every screen asks of the checkout (errors, the loading overlay), for a new screen's link.
    virtual std::weak_ptr<CommonDelegate> commonDelegate() = 0;

    // Places a step screen's view in front of the steps, pinned to the container's edges.
    virtual void embedStepScreen(const std::shared_ptr<kit::View>& view) = 0;
    // Removes the screen of one step as its row says (see StepHost::removeStep).
    virtual void removeStep(CheckoutStep step) = 0;
};

}  // namespace korvanta
