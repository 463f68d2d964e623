// QuivoUPIBankAccountDelegate: what QuivoUPIAccountListController asks of its owner (the in-app UPI
// flow), which implements it: the chosen account and closing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (QuivoUPIAccountListController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

#include "korvanta/Models/Account.h"

namespace korvanta {

class QuivoUPIBankAccountDelegate {
  public:
    // A row was tapped: a copy of its account. The sheet stays open.
    virtual void accountSelected(const Account& account) = 0;
    // The close button: the owner removes the sheet.
    virtual void closeAccountList() = 0;

  protected:
    virtual ~QuivoUPIBankAccountDelegate() = default;
};

}  // namespace korvanta
