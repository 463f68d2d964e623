// QuivoUPIBankAccountDelegate: what QuivoUPIAccountListController asks of the checkout screen, which
// implements it: the chosen account and closing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (QuivoUPIAccountListController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

namespace korvanta {

class QuivoUPIBankAccountDelegate {
  protected:
    virtual ~QuivoUPIBankAccountDelegate() = default;
};

}  // namespace korvanta
