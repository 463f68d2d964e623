// PaymentOptionsControllerDelegate: what PaymentOptionsViewController asks of the checkout screen, which
// implements it.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (PaymentOptionsViewController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

#include <string>
#include <vector>

#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

class PaymentOptionsControllerDelegate {
  public:
    // The installed UPI apps the checkout screen holds (its upiOptionArray), read when the UPI row's
    // icons are built.
    virtual const std::vector<CardNameObjectPOJO>& currentUPIOptionArray() const = 0;
    // The customer tapped the row of this option code (empty for a row without one).
    virtual void paymentOptionSelected(const std::string& code) = 0;
    // The in-app UPI button (its block stays hidden unless the host reveals it).
    virtual void startQuivoUPI() = 0;

  protected:
    virtual ~PaymentOptionsControllerDelegate() = default;
};

}  // namespace korvanta
