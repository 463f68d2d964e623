// BharatQRViewController: the Bharat QR panel.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// What BharatQRViewController asks of the checkout screen, which implements it: closing the panel. Main queue
// only; held weakly as the screen's `delegate`.
class BharatQRViewControllerDelegate {
  protected:
    virtual ~BharatQRViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BharatQRViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "BharatQRSB";
    static constexpr const char* storyboardIdentifier = "BharatQRViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<BharatQRViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    void loadView() override;
};

}  // namespace korvanta
