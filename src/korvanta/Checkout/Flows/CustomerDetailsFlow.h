// CustomerDetailsFlow: the billing form, the shipping form and the GST form as checkout steps: showing
// them, the pay button (PROCEED) on each, and the zip lookup the address forms ask for.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as its forms link back to
// it weakly as their delegate); the flow holds its context by reference (see FlowContext.h) and keeps
// its screens in the context's held screens, where the step table's rows release them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Checkout/StepKeys.h"
#include "korvanta/Customer/BillingInfoViewControllerDelegate.h"
#include "korvanta/Customer/ShippingInfoViewControllerDelegate.h"

namespace korvanta {

class FlowContext;

class BillingInfoViewController;
class GSTDetailsViewController;
class ShippingInfoViewController;

class CustomerDetailsFlow : public PaymentFlow,
                            public BillingInfoViewControllerDelegate,
                            public ShippingInfoViewControllerDelegate,
                            public std::enable_shared_from_this<CustomerDetailsFlow> {
  public:
    // What the forms ask of the checkout, handed to the flow when it is made.
    struct Links {
        // Whether the one-click login step is in use (see MainSBViewController::shouldShowLogin).
        std::function<bool()> shouldShowLogin;
        // Goes on with the payment step the order's payment type leads to.
        std::function<void()> routeByPaymentType;
    };
    CustomerDetailsFlow(FlowContext& context, Links links);
    ~CustomerDetailsFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<BillingInfoViewController> billingVC;
    std::shared_ptr<ShippingInfoViewController> shippingVC;
    std::shared_ptr<GSTDetailsViewController> gstDetailsVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // The billing form as the step in front: the shipping box when shipping data is asked for, mobile
    // and e-mail hidden when the login step gave them.
    void showBillingInfo();
    // The shipping form as the step in front, editable when the billing form's shipping box is ticked
    // or there is no billing form.
    void showShippingInfo();
    // The GST form as the step in front, PROCEED disabled until its four fields are valid.
    void showGSTDetails();

    // PROCEED on the billing form, the shipping form or the GST form. A form with a faulty field keeps
    // the checkout where it is (the form shows why). Billing goes on to shipping when it is asked for,
    // else to the GST form when an invoice is wanted, else to payment; shipping to the GST form or to
    // payment; the GST form hands its four values over and goes on to payment.
    void proceed(CheckoutStep step);
    void proceedFrom(CheckoutStep step) override { proceed(step); }

    // ---- BillingInfoViewControllerDelegate, ShippingInfoViewControllerDelegate ----
    // Looks a postal code of six ASCII digits up; any other code is not sent and fails. The completion
    // runs once on the main queue, with the place on success, except that an answer overtaken by a
    // newer lookup, or arriving after the checkout ended, is dropped.
    void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) override;
    // The forms' texts at PROCEED become this checkout's billing or delivery values.
    void didBillingDetailsChange(const BillingValues& values) override;
    void didShippingDetailsChange(const DeliveryValues& values) override;

  private:
    FlowContext& context_;
    Links links_;
};

}  // namespace korvanta
