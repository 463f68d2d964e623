// AddressListFlow: the one-click address lists as checkout steps: the billing list, the shipping list
// over it, the add and edit sheet over the whole checkout, PROCEED on both lists (the chosen rows become
// the transaction's billing and delivery values) and the sheet's zip lookup.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as its screens link back to
// it weakly as their delegate); the flow holds its context by reference (see FlowContext.h) and keeps
// its screens in the context's held screens, where the step table's rows release them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Checkout/StepKeys.h"
#include "korvanta/Customer/EditOneClickAddrDelegate.h"
#include "korvanta/Customer/OneClickBillingAddrDelegate.h"
#include "korvanta/Customer/OneClickShippingAddrDelegate.h"
#include "korvanta/Models/ZipLookupModel.h"

namespace korvanta {

class FlowContext;

class EditOneClickAddrController;
class OneClickBillingAddrController;
class OneClickShippingAddrController;

class AddressListFlow : public PaymentFlow,
                        public OneClickBillingAddrDelegate,
                        public OneClickShippingAddrDelegate,
                        public EditOneClickAddrDelegate,
                        public std::enable_shared_from_this<AddressListFlow> {
  public:
    // What the lists ask of the checkout and the customer forms, handed to the flow when it is made.
    struct Links {
        // Looks a postal code up for the address sheet (the customer forms' lookup).
        std::function<void(const std::string& zipCode, ZipLookupCompletion completion)> fetchZipDetails;
        // Goes on with the payment step the order's payment type leads to.
        std::function<void()> routeByPaymentType;
    };
    AddressListFlow(FlowContext& context, Links links);
    ~AddressListFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<OneClickBillingAddrController> billingAddressListVC;
    std::shared_ptr<OneClickShippingAddrController> shippingAddressListVC;
    std::shared_ptr<EditOneClickAddrController> editAddressVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // The billing list as the step in front, with the shipping box when shipping data is asked for.
    void showBillingAddressList();
    // The shipping list over the billing list, editable as the billing list's box says (editable
    // when there is no billing list).
    void showShippingAddressList();
    // The address sheet over the whole checkout in `type`'s mode, prefilled from the given row.
    void showEditAddress(AddressType type, const std::optional<CustomerDTO>& billingAddress,
                         const std::optional<CustomerAddressList>& shippingAddress) override;

    // PROCEED on the billing list: its chosen row becomes the billing choice, then the shipping list
    // when shipping data is asked for, else payment. On the shipping list: its chosen row becomes the
    // shipping choice, both lists go and payment follows.
    void proceed(CheckoutStep step);
    void proceedFrom(CheckoutStep step) override { proceed(step); }

    // ---- EditOneClickAddrDelegate ----
    void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) override;
    bool holdsEditAddressSheet() const override;
    void removeEditAddressSheet(const EditOneClickAddrController& sheet) override;
    void addBillingAddress(const CustomerDTO& address) override;
    void replaceBillingAddress(const CustomerDTO& address) override;
    void addShippingAddress(const CustomerAddressList& address) override;
    void replaceShippingAddress(const CustomerAddressList& address) override;

  private:
    FlowContext& context_;
    Links links_;
};

}  // namespace korvanta
