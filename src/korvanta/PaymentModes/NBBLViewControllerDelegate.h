// NBBLViewControllerDelegate: what NBBLViewController asks of its owner, the net-banking flow, which
// implements it: paying by the bank's app or website, and taking the sheet away.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (NBBLViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class NBBLViewControllerDelegate {
  public:
    // Pays by net banking; `fromBankAppSheet` is true when this sheet asks.
    virtual void payWithNetBanking(bool fromBankAppSheet) = 0;
    // Whether the checkout holds a bank-app sheet (nbblVC) now.
    virtual bool holdsBankAppSheet() const = 0;
    // Removes the held sheet: its view leaves the screen and nbblVC is cleared.
    virtual void removeBankAppSheet() = 0;

  protected:
    virtual ~NBBLViewControllerDelegate() = default;
};

}  // namespace korvanta
