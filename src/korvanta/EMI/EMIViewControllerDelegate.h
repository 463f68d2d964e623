// EMIViewControllerDelegate: what EMIViewController asks of the checkout screen, which implements it: opening
// the plan table of a chosen EMI option.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (EMIViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <optional>
#include <string>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"

namespace korvanta {

class EMIViewControllerDelegate {
  public:
    // Opens the plan table for an EMI option (isPaymentOptionCard: opened from card entry).
    virtual void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                              const std::optional<std::string>& cardType) = 0;

  protected:
    virtual ~EMIViewControllerDelegate() = default;
};

}  // namespace korvanta
