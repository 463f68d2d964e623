// ShippingInfoViewController: the shipping-address form.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/ShippingInfoViewControllerDelegate.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class ShippingInfoViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "ShippingInfoViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<ShippingInfoViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingAddressDifferent = true;
    void configure(bool isShippingAddressDifferent);

    // True when every field may be sent; marks the faulty fields otherwise. The form's fields come
    // with the form itself: until then nothing validates.
    virtual bool validateAllFields();
    // Writes the form's values into the merchant settings' delivery fields.
    virtual void saveShippingDetails();
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~ShippingInfoViewController() override;

    void loadView() override;
};

}  // namespace korvanta
