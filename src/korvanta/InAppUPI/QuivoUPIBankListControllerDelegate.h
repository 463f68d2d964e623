// QuivoUPIBankListControllerDelegate: what QuivoUPIBankListController asks of the checkout screen, which
// implements it: the chosen bank.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (QuivoUPIBankListController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class QuivoUPIBankListControllerDelegate {
  protected:
    virtual ~QuivoUPIBankListControllerDelegate() = default;
};

}  // namespace korvanta
