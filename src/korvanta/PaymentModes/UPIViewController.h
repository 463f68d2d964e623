// UPIViewController: the UPI step (UPI id or app).
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

class MainSBViewController;

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class UPIViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "UPISB";
    static constexpr const char* storyboardIdentifier = "UPIViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<MainSBViewController> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<MainSBViewController> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The UPI-id field.
    std::weak_ptr<UITextFieldX> upiIDTF;

    void loadView() override;
};

}  // namespace korvanta
