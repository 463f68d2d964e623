// The customer-details flow alone, against a recording context: where PROCEED leads from the billing,
// shipping and GST forms, the telephone the transaction sends, and the GST values handed over.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/FakeFlowContext.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

// Gives a complete set of valid billing values, so that an untouched form passes and a test spoils
// only the field it is about. The argument, "Y" or "N", decides whether a shipping form follows
// billing.
MerchantSettings customerDetailsSettings(const char* shipping) {
    MerchantSettings s;
    s.settingBillingAddr = "Y";
    s.settingShippingAddr = shipping;
    s.billing_name = "Rahul Sharma";
    s.billing_address = "12 MG Road";
    s.billing_city = "Mumbai";
    s.billing_state = "Maharashtra";
    s.billing_zip = "400001";
    s.billing_country = "India";
    s.billing_tel = "9820012345";
    s.billing_email = "rahul@example.com";
    return s;
}

// Holds one flow with its context. The context is declared first because the flow is built from
// it, and is therefore also destroyed last. Set currentMerchantSettings before creating this, as
// the constructor copies the merchant's values only once.
struct CustomerDetails {
    // The checkout's values start from the merchant's, as at the settings reply.
    CustomerDetails() {
        if (currentMerchantSettings) context.choices.takeMerchantValues(*currentMerchantSettings);
    }
    testing::FakeFlowContext context;
    std::shared_ptr<CustomerDetailsFlow> flow =
        std::make_shared<CustomerDetailsFlow>(context, context.customerDetailsLinks());
};

using CustomerDetailsFlowTest = CheckoutFixture;

TEST_F(CustomerDetailsFlowTest, BillingProceedLeadsOnAndSendsTheTelephoneTheCustomerGave) {
    struct Case {
        const char* name;
        const char* shipping;
        bool oneClick, gstBox;
        CheckoutStep next;  // none: on to payment
        const char* billingTel;
    };
    // The first case ticks the GST box as well, yet expects the shipping form: shipping comes
    // before GST when both are due.
    const Case cases[] = {
        {"shipping asked", "Y", false, true, CheckoutStep::shippingForm, "9123456789"},
        {"GST box", "N", false, true, CheckoutStep::gstDetails, "9123456789"},
        {"nothing follows", "N", false, false, CheckoutStep::none, "9123456789"},
        // The login's number stands: the form's mobile row is hidden.
        {"one-click", "N", true, false, CheckoutStep::none, "9000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentMerchantSettings = customerDetailsSettings(c.shipping);
        CustomerDetails d;
        d.context.inLoginFlow = c.oneClick;
        // Replaces the merchant's 9820012345 taken over by the constructor. With three different
        // numbers in play, the result shows which one won: 9123456789 from the form, or 9000000001
        // kept for one-click.
        d.context.choices.billingTel = "9000000001";
        d.flow->showBillingInfo();
        auto billing = d.flow->billingVC;
        ASSERT_TRUE(billing);
        // The cast turns the flow into the same base type as the delegate, so that the two
        // pointers can be compared as one object.
        EXPECT_EQ(billing->delegate.lock().get(),
                  static_cast<BillingInfoViewControllerDelegate*>(d.flow.get()));
        billing->mobileTF.lock()->setText("9123456789");
        // Goes through the button's own action instead of setting the choice, so the later check
        // of isGSTInvoiceRequired covers the link from the form to the choices.
        if (c.gstBox) billing->gstInvoiceBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
        d.flow->proceed(CheckoutStep::billingForm);
        EXPECT_EQ(d.context.choices.billingTel, c.billingTel);
        EXPECT_EQ(d.context.choices.isGSTInvoiceRequired, c.gstBox);
        EXPECT_EQ(d.context.routedToPayment, c.next == CheckoutStep::none ? 1 : 0);
        // The billing form is kept while another form follows it and is released only when the
        // flow goes on to payment.
        EXPECT_EQ(d.flow->billingVC != nullptr, c.next != CheckoutStep::none);
        EXPECT_EQ(d.flow->shippingVC != nullptr, c.next == CheckoutStep::shippingForm);
        EXPECT_EQ(d.flow->gstDetailsVC != nullptr, c.next == CheckoutStep::gstDetails);
    }
}

// Walks one flow through all three forms, so each step relies on what the earlier ones saved.
TEST_F(CustomerDetailsFlowTest, AFaultyFormStaysAndTheGSTFormHandsItsValuesOver) {
    currentMerchantSettings = customerDetailsSettings("Y");
    CustomerDetails d;
    d.flow->showBillingInfo();
    // A digit makes the city invalid while the other fields stay good, so this field alone holds
    // the form back.
    d.flow->billingVC->cityTF.lock()->setText("Mumbai 1");
    d.flow->proceed(CheckoutStep::billingForm);
    EXPECT_FALSE(d.flow->shippingVC);
    EXPECT_EQ(d.context.choices.billing.city, "Mumbai") << "nothing saved";

    d.flow->billingVC->cityTF.lock()->setText("Pune");
    d.flow->proceed(CheckoutStep::billingForm);
    ASSERT_TRUE(d.flow->shippingVC);
    // Set directly here, since the tick box is covered by the test above. It must be set before
    // the shipping form proceeds, because that step then chooses the GST form over payment.
    d.context.choices.isGSTInvoiceRequired = true;
    d.flow->proceed(CheckoutStep::shippingForm);
    // The shipping form was left untouched. "Pune" exists only as the edited billing city, while
    // the merchant's own is "Mumbai", so it shows that the saved billing values were used.
    EXPECT_EQ(d.context.choices.delivery.city, "Pune") << "the billing values became the delivery ones";
    ASSERT_TRUE(d.flow->gstDetailsVC);

    auto gst = d.flow->gstDetailsVC;
    // A GSTIN retyped in lower case and PROCEED before its editing ended: tested at PROCEED.
    gst->gstNumberTF.lock()->setText("22abcde1234f1z5");
    // The blank at the end is deliberate: the name must be handed over exactly as typed, without
    // trimming.
    gst->legalEntityNameTF.lock()->setText("Rao Traders ");
    gst->businessAddressTF.lock()->setText("MG Road");
    gst->emailIDTF.lock()->setText("a@rao.in");
    d.flow->proceed(CheckoutStep::gstDetails);
    ASSERT_TRUE(d.flow->gstDetailsVC) << "an invalid GSTIN proceeded";
    EXPECT_FALSE(gst->gstNumberErrLbl.lock()->isHidden());
    EXPECT_EQ(gst->gstNumberErrLbl.lock()->text(), "Please enter a valid GSTIN");
    // The other fields are valid, so only the GSTIN may show an error. One bad field still keeps
    // every value back, and payment is not reached.
    EXPECT_TRUE(gst->emailIdErrLbl.lock()->isHidden());
    EXPECT_EQ(d.context.choices.gstId, std::nullopt);
    EXPECT_EQ(d.context.routedToPayment, 0);

    // The same characters in upper case now pass, so it was the case alone that was refused.
    gst->gstNumberTF.lock()->setText("22ABCDE1234F1Z5");
    d.flow->proceed(CheckoutStep::gstDetails);
    EXPECT_FALSE(d.flow->gstDetailsVC);
    EXPECT_EQ(d.context.choices.gstEntityName, "Rao Traders ");
    EXPECT_EQ(d.context.choices.gstEmail, "a@rao.in");
    EXPECT_EQ(d.context.routedToPayment, 1);
    d.flow->proceed(CheckoutStep::gstDetails);
    EXPECT_EQ(d.context.choices.gstId, std::nullopt) << "no form held: the values are cleared";
}

}  // namespace
}  // namespace korvanta
