// EMICardViewControllerDelegate: what EMICardViewController asks of its owner (the EMI flow): the card
// lookup, the plan's ids before a charge, the charge itself and another EMI group's tab.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work; the owner
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the screen strongly; the screen holds its delegate weakly (its
// `delegate`) and calls it only while the delegate lives. Completions hold the screen weakly.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/SensitiveString.h"
#include "korvanta/Models/ValidateCardModel.h"

namespace korvanta {

enum class emiCardType;

class EMICardViewControllerDelegate {
  public:
    // The card lookup of the first six digits; a failed lookup delivers a model without `code`.
    virtual void validateCard(const std::string& cardNumber,
                              std::function<void(const ValidateCardModel& model)> completion) = 0;
    // The plan ids the next charge and the payment carry.
    virtual void setEMIPlanIds(const std::string& emiPlanId, const std::string& emiTenureId) = 0;
    // Prices the card with the plan; the verdict comes back through showCardNumberError().
    virtual void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                     const std::string& cardType, const std::string& customerToken,
                                     const std::string& cvvLessMid, const std::string& paymentOption,
                                     bool removePromotion) = 0;
    // Another group's tab: this screen goes and the plan table shows that group.
    virtual void didSelectEMIGroup(emiCardType group) = 0;

  protected:
    virtual ~EMICardViewControllerDelegate() = default;
};

}  // namespace korvanta
