// PLOTPViewControllerDelegate: what PLOTPViewController asks of the wallets and pay-later flow
// (WalletFlow), which implements it: closing the panel.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (PLOTPViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class PLOTPViewControllerDelegate {
  public:
    // The back button was pressed; the flow removes the panel. Does nothing unless overridden.
    virtual void didClosePLOTPViewController() {}

  protected:
    virtual ~PLOTPViewControllerDelegate() = default;
};

}  // namespace korvanta
