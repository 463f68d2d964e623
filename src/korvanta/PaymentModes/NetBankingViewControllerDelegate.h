// NetBankingViewControllerDelegate: what NetBankingViewController asks of its owner, the net-banking
// flow, which implements it: the bank list and charges.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (NetBankingViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <string>

#include "kit/SensitiveString.h"

namespace korvanta {

class NetBankingViewControllerDelegate {
  public:
    // Opens the full, searchable bank list over this screen.
    virtual void showNetBankingBankList() = 0;
    // Asks the gateway for the chosen bank's convenience fees (the answer comes back as updatePayButton()).
    virtual void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                     const std::string& cardType, const std::string& customerToken,
                                     const std::string& cvvLessMid, const std::string& paymentOption,
                                     bool removePromotion) = 0;
    // The option code the customer is paying with.
    virtual std::string netBankingPaymentOption() const = 0;

  protected:
    virtual ~NetBankingViewControllerDelegate() = default;
};

}  // namespace korvanta
