// PLOTPViewController: the pay-later OTP panel.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// What PLOTPViewController asks of the checkout screen, which implements it: closing the panel. Main queue
// only; held weakly as the screen's `delegate`.
class PLOTPViewControllerDelegate {
  protected:
    virtual ~PLOTPViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class PLOTPViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WalletSB";
    static constexpr const char* storyboardIdentifier = "PLOTPViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<PLOTPViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    void loadView() override;
};

}  // namespace korvanta
