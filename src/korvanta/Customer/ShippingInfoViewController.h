// ShippingInfoViewController: the shipping-address form: name, address, zip code, city, state,
// country and mobile number with its dialling code. Prefilled from the one-click customer's first
// saved address or from the merchant's delivery values (billing values where those are blank);
// editable only when the shipping address differs and the merchant allows it. PROCEED writes the texts
// into the merchant settings' delivery values (saveShippingDetails).
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/ShippingInfoViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the links back (`delegate`, `commonDelegate`) are weak.
class ShippingInfoViewController : public AddressFormController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "ShippingInfoViewController";

    // The zip lookup's owner.
    std::weak_ptr<ShippingInfoViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingAddressDifferent = true;
    // Once, after the view has loaded and prefilled: the fields are editable only when the address
    // differs and the merchant lets prefilled data be edited.
    void configure(bool isShippingAddressDifferent);

    // Tests every field, editable or not; true when no error line holds a message.
    virtual bool validateAllFields();
    // Writes the texts, untrimmed, into the merchant settings' delivery values (nothing without them).
    virtual void saveShippingDetails();

    void loadView() override;
    void viewDidLoad() override;

  protected:
    bool lookUpZip(const std::string& zip, ZipLookupCompletion completion) override;
    void storePickedCountry(const std::optional<std::string>& name) override;

  private:
    void prefillFields();
    void applyTheme();
};

}  // namespace korvanta
