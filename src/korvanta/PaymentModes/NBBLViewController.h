// NBBLViewController: the sheet that chooses between a bank's app and its website.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

// What NBBLViewController asks of the checkout screen, which implements it: paying by the bank's app or
// website. Main queue only; held weakly as the screen's `delegate`.
class NBBLViewControllerDelegate {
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
};

}  // namespace korvanta
