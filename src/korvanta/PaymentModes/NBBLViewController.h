// NBBLViewController: the sheet that chooses between a bank's app and its website.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

// What NBBLViewController asks of the checkout screen, which implements it: paying by the bank's app or
// website. Main queue only; held weakly as the screen's `delegate`.
class NBBLViewControllerDelegate {
  public:
    // Pays by net banking; `fromBankAppSheet` is true when this sheet asks.
    virtual void payWithNetBanking(bool fromBankAppSheet) = 0;

  protected:
    virtual ~NBBLViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class NBBLViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "NBBLViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<NBBLViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    void loadView() override;

    // ---- The customer's route ----
    // Selected when the customer chose to pay in the bank's app.
    std::weak_ptr<kit::Button> payUsingAppBtn;
    // The sheet's pay button: the checkout screen pays by the chosen route.
    void actionForPayNowBtn();
};

}  // namespace korvanta
