// BillingInfoViewController: the billing-address form.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

class MainSBViewController;

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BillingInfoViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "BillingInfoViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<MainSBViewController> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<MainSBViewController> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingEnabled = false;
    bool isOneClickEnabled = false;
    // The "shipping address differs" box; read when the shipping form is shown.
    std::weak_ptr<kit::Button> checkBoxBtn;
    void configure(bool isShippingEnabled, bool isOneClickEnabled);

    void loadView() override;
};

}  // namespace korvanta
