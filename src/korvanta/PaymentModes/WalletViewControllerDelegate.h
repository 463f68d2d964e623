// WalletViewControllerDelegate: what WalletViewController asks of the wallets and pay-later flow
// (WalletFlow), which implements it.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (WalletViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <optional>

#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"

namespace korvanta {

class WalletViewControllerDelegate {
  public:
    // Keeps the chosen wallet or pay-later provider and prices it.
    virtual void getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) = 0;
    // The pay button's title for the list's kind of provider.
    virtual void setPayButtonTitle(PayButtonTitleKind kind) = 0;

  protected:
    virtual ~WalletViewControllerDelegate() = default;
};

}  // namespace korvanta
