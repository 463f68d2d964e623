// QuivoUPIBankListControllerDelegate: what QuivoUPIBankListController asks of its owner (the in-app UPI
// flow), which implements it: the chosen bank.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (QuivoUPIBankListController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <string>

namespace korvanta {

class QuivoUPIBankListControllerDelegate {
  public:
    // A bank row was tapped: its iin and id (empty when absent) and the account type to add.
    virtual void bankSelected(const std::string& iin, const std::string& bankId,
                              const std::string& accountType) = 0;

  protected:
    virtual ~QuivoUPIBankListControllerDelegate() = default;
};

}  // namespace korvanta
