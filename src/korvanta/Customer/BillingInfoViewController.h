// BillingInfoViewController: the billing-address form.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/BillingInfoViewControllerDelegate.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BillingInfoViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "BillingInfoViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<BillingInfoViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingEnabled = false;
    bool isOneClickEnabled = false;
    // The "shipping address differs" box; read when the shipping form is shown.
    std::weak_ptr<kit::Button> checkBoxBtn;
    // Whether that box is ticked.
    bool isShippingDifferent() const {
        auto box = checkBoxBtn.lock();
        return box && box->isSelected();
    }
    void configure(bool isShippingEnabled, bool isOneClickEnabled);

    // Whether the customer asked for a GST invoice.
    bool isGSTInvoiceRequire = false;
    // True when every field may be sent; marks the faulty fields otherwise. The form's fields come
    // with the form itself: until then nothing validates.
    virtual bool validateAllFields();
    // Writes the form's values into the merchant settings' billing fields.
    virtual void saveBillingDetails();
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~BillingInfoViewController() override;

    void loadView() override;
};

}  // namespace korvanta
