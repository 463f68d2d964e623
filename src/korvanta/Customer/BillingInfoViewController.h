// BillingInfoViewController: the billing-address form: name, mobile number with its dialling code,
// e-mail, address, zip code, city, state and country, the shipping-address-differs box and the GST
// invoice box. Shows the values it is configured with; PROCEED hands the texts back to its delegate
// (saveBillingDetails).
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/BillingInfoViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the links back (`delegate`, `commonDelegate`) are weak.
class BillingInfoViewController : public AddressFormController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "BillingInfoViewController";

    // The zip lookup's owner.
    std::weak_ptr<BillingInfoViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    std::weak_ptr<kit::View> mobileStackView, emailStackView;
    // The shipping-differs box: its holder, button (selected: the shipping address differs), picture
    // and text; the GST box likewise (its button has no outlet of its own).
    std::weak_ptr<kit::View> shippingcheckBoxHolderV, gstCheckboxHolderV;
    std::weak_ptr<kit::Button> checkBoxBtn, gstInvoiceBtn;
    std::weak_ptr<kit::ImageView> checkBoxImageV, gstInvoiceCheckBoxImageV;
    std::weak_ptr<kit::Label> shippingAddMsgLbl, gstInvoiceLbl;

    bool isShippingEnabled = false;
    bool isOneClickEnabled = false;
    // Whether the shipping-differs box is ticked.
    bool isShippingDifferent() const {
        auto box = checkBoxBtn.lock();
        return box && box->isSelected();
    }
    // Once, right after embedding: the values shown (the one-click profile's or the checkout's
    // billing values); the shipping box shown only when shipping data is asked for; mobile and e-mail
    // rows hidden in one-click mode; with populated data not editable the shipping box is ticked and
    // hidden.
    void configure(bool isShippingEnabled, bool isOneClickEnabled, const BillingValues& values);
    // The texts of the form, untrimmed.
    BillingValues billingValues() const;

    // Whether the customer asked for a GST invoice (the GST box).
    bool isGSTInvoiceRequire = false;
    // Tests every shown field; true when no error line holds a message.
    virtual bool validateAllFields();
    // Hands the texts over to the delegate (didBillingDetailsChange).
    virtual void saveBillingDetails();

    // The boxes' actions.
    void actionForCheckBoxBtn(kit::Button& sender);
    void actionForRequiredGSTInvoice(kit::Button& sender);

    void loadView() override;
    void viewDidLoad() override;

  protected:
    bool lookUpZip(const std::string& zip, ZipLookupCompletion completion) override;

  private:
    void setupFields();
    void applyTheme();
    void prefillFields(const BillingValues& values);
};

}  // namespace korvanta
