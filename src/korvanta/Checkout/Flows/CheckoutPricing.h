// CheckoutPricing: what the chosen mode costs: the gateway's charge for it and the order summary and
// amount label that follow the answer.
//
// Threading: main queue only. Ownership: the checkout's flow context hands it out and outlives the
// flows that price.
#pragma once

#include <map>
#include <string>

#include "kit/SensitiveString.h"

namespace korvanta {

class CheckoutPricing {
  public:
    // Asks the gateway what the chosen mode costs (see CheckoutCharge::getChargeToCustomer).
    virtual void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                     const std::string& cardType, const std::string& customerToken,
                                     const std::string& cvvLessMid, const std::string& paymentOption,
                                     bool removePromotion) = 0;
    // The amount label and the order summary back at the plain order amount.
    virtual void resetFees() = 0;
    // The figures (with their "netAmt") become the order summary and the amount label on the next turn.
    virtual void setNetAmount(const std::map<std::string, std::string>& figures) = 0;

  protected:
    virtual ~CheckoutPricing() = default;
};

}  // namespace korvanta
