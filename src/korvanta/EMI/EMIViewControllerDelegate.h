// EMIViewControllerDelegate: what the EMI screens ask of their owner (the EMI flow) to open the plan
// table: from the group chooser for a group, from card entry for the one bank of a typed card.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen strongly; the screen holds its delegate weakly (its
// `delegate`) and calls it only while the delegate lives.
#pragma once

#include <optional>
#include <string>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"

namespace korvanta {

enum class emiCardType;

class EMIViewControllerDelegate {
  public:
    // Opens the plan table: for `cardType`'s group (group mode), or for the one bank `emiOption` of a
    // typed card (isPaymentOptionCard, card mode).
    virtual void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                              const std::optional<emiCardType>& cardType) = 0;

  protected:
    virtual ~EMIViewControllerDelegate() = default;
};

}  // namespace korvanta
