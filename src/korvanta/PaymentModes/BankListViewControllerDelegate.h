// BankListViewControllerDelegate: what BankListViewController asks of its owner, the net-banking flow,
// which implements it: the chosen bank.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (BankListViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

class BankListViewControllerDelegate {
  public:
    // The customer chose a bank from the full list.
    virtual void bankListDidSelectBank(const CardNameObjectPOJO& bank) = 0;

  protected:
    virtual ~BankListViewControllerDelegate() = default;
};

}  // namespace korvanta
