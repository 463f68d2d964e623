// AccountViewController: the account sheet (login state and logout).
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/AccountViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class AccountViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "AccountSB";
    static constexpr const char* storyboardIdentifier = "AccountViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<AccountViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    bool isOneClickEnabled = false;
    bool isOTPSKIP = false;
    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    void loadView() override;
};

}  // namespace korvanta
