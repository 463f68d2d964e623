// ShippingInfoViewController: the shipping-address form: name, address, zip code, city, state,
// country and mobile number with its dialling code. Prefilled from the one-click customer's first
// saved address or from the checkout's delivery values (billing values where those are blank);
// editable only when the shipping address differs and the merchant allows it. PROCEED hands the texts
// back to its delegate (saveShippingDetails).
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/ShippingInfoViewControllerDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"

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
    // Once, after embedding: the checkout's billing and delivery values and the one-click customer's
    // first saved address (none without) to prefill from; the fields are editable only when the
    // address differs and the merchant lets prefilled data be edited.
    void configure(bool isShippingAddressDifferent, const BillingValues& billing,
                   const DeliveryValues& delivery, const std::optional<CustomerAddressList>& savedAddress);
    // The texts of the form, untrimmed.
    DeliveryValues deliveryValues() const;

    // Tests every field, editable or not; true when no error line holds a message.
    virtual bool validateAllFields();
    // Hands the texts over to the delegate (didShippingDetailsChange).
    virtual void saveShippingDetails();

    void loadView() override;
    void viewDidLoad() override;

  protected:
    bool lookUpZip(const std::string& zip, ZipLookupCompletion completion) override;

  private:
    void prefillFields(const BillingValues& billing, const DeliveryValues& delivery,
                       const std::optional<CustomerAddressList>& savedAddress);
    void applyTheme();
};

}  // namespace korvanta
