// StepStage: where a flow's screens go in the checkout screen: the step screens in the steps'
// container, the sheets over the checkout.
//
// Threading: main queue only. Ownership: the checkout's flow context hands it out and outlives the
// flows that place screens on it.
#pragma once

#include <memory>

#include "kit/View.h"
#include "korvanta/Checkout/StepKeys.h"

namespace korvanta {

class StepStage {
  public:
    // Places a step screen's view in front of the steps, pinned to the container's edges.
    virtual void embedStepScreen(const std::shared_ptr<kit::View>& view) = 0;
    // Removes the screen of one step as its row says (see StepHost::removeStep).
    virtual void removeStep(CheckoutStep step) = 0;
    // Places a sheet's view over the whole checkout screen (see MainSBViewController::embedChildScreen).
    virtual void embedChildScreen(const std::shared_ptr<kit::View>& view) = 0;
    // Places a sheet's view over the checkout screen, its top on the safe area's top.
    virtual void embedChildScreenBelowSafeArea(const std::shared_ptr<kit::View>& view) = 0;
    // Every step and sheet removed.
    virtual void removeAllChildScreens() = 0;

  protected:
    virtual ~StepStage() = default;
};

}  // namespace korvanta
