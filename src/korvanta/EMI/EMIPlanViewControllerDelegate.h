// EMIPlanViewControllerDelegate: what EMIPlanViewController asks of its owner (the EMI flow): the
// order's standing instruction, the order summary's figures, the pay button's title, alerts and the
// hand-back of a plan chosen for a typed card.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen strongly; the screen holds its delegate weakly (its
// `delegate`) and calls it only while the delegate lives.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"

namespace korvanta {

class EMIPlanViewControllerDelegate {
  public:
    // A plan chosen for the typed card (card mode): kept and priced.
    virtual void didSelectEMIPlan(const std::optional<std::string>& emiPlanId,
                                  const std::optional<EmiPlanDetail>& planDetail,
                                  const std::string& cardType) = 0;

    // The order's standing instruction, as the consent message shows it.
    struct StandingInstruction {
        std::string siType;
        std::string siFrequencyType;
        std::string siBillCycle;
        std::string siAmount;
    };
    virtual StandingInstruction standingInstruction() const = 0;

    virtual void setPayButtonTitle(PayButtonTitleKind kind) = 0;
    // The figures ("grossAmt", "netAmt") become the order summary and the amount label.
    virtual void setNetAmount(const std::map<std::string, std::string>& figures) = 0;
    // The amount label and the order summary back at the plain order amount.
    virtual void resetFees() = 0;
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;

  protected:
    virtual ~EMIPlanViewControllerDelegate() = default;
};

}  // namespace korvanta
