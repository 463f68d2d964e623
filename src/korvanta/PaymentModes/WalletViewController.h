// WalletViewController: the wallet and pay-later lists.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// What WalletViewController asks of the checkout screen, which implements it: the charge of a chosen option.
// Main queue only; held weakly as the screen's `delegate`.
class WalletViewControllerDelegate {
  public:
    // Keeps the chosen wallet or pay-later provider and prices it.
    virtual void getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) = 0;

  protected:
    virtual ~WalletViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class WalletViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WalletSB";
    static constexpr const char* storyboardIdentifier = "WalletViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<WalletViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    std::vector<CardNameObjectPOJO> cardOptionsArray;
    bool isPayLater = false;

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~WalletViewController() override;

    void loadView() override;
};

}  // namespace korvanta
