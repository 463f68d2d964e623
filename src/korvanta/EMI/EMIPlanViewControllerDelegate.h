// EMIPlanViewControllerDelegate: what EMIPlanViewController asks of the checkout screen, which implements it:
// the standing-instruction values and the hand-back of a plan.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (EMIPlanViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <optional>
#include <string>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"

namespace korvanta {

class EMIPlanViewControllerDelegate {
  public:
    // A plan chosen for the card on card entry: kept and priced.
    virtual void didSelectEMIPlan(const std::string& emiPlanId,
                                  const std::optional<EmiPlanDetail>& planDetail,
                                  const std::string& cardType) = 0;

  protected:
    virtual ~EMIPlanViewControllerDelegate() = default;
};

}  // namespace korvanta
