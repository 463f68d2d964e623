// CustomerDetailsFlow: the billing, shipping and GST forms, their PROCEED and the zip lookup.
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

// Missing settings and a missing value both count as no; "y" and "Y" both count as yes. Billing's
// form layout and its next step both ask here, so they follow the same rule.
bool shippingAsked() {
    const auto& s = currentMerchantSettings;
    return s && kit::uppercased(kit::valueOrEmpty(s->settingShippingAddr)) == "Y";
}

// Holds a new form from its storyboard in `holder` (releasing the one it replaces), tags its view for
// `step` and links it to the checkout's shared parts. False, with the holder absent, when the
// storyboard yields no such screen.
template <class T>
bool createForm(std::shared_ptr<T>& holder, CheckoutStep step, FlowContext& context) {
    // The assignment comes before the check, so a failed creation also drops the form held before.
    holder = instantiateScreen<T>();
    if (!holder) return false;
    // Decided at compile time for each form type: one without a screenValues member skips the
    // assignment and still compiles.
    if constexpr (requires { holder->screenValues; })
        holder->screenValues = customerScreenValues(context.session().customer());
    holder->view()->setTag(tagOf(step));
    holder->commonDelegate = context.commonDelegate();
    return true;
}

}  // namespace

CustomerDetailsFlow::CustomerDetailsFlow(FlowContext& context, Links links)
    : context_(context), links_(std::move(links)) {}

void CustomerDetailsFlow::showBillingInfo() {
    context_.header().setHeaderOnShow(CheckoutStep::billingForm);
    context_.header().showFormHeader();
    auto& held = billingVC;
    if (!createForm(held, CheckoutStep::billingForm, context_)) return;
    // The form gets a weak link because the flow owns the form; a strong one would keep both alive
    // in a cycle. It needs the flow to be held by a shared_ptr, as CheckoutFlows does.
    held->delegate = weak_from_this();
    context_.stage().embedStepScreen(held->view());
    // A signed-in customer's saved profile, when it has an address, stands for the checkout's values.
    BillingValues shown = context_.session().customer().billing;
    if (oneClickCustomer && oneClickCustomer->customerDTO &&
        oneClickCustomer->customerDTO->customerAddress.value_or("x") != "") {
        // The profile replaces the session's values as a whole: a field it lacks does not fall
        // back to the one in the session. The braces fill BillingValues by position, so the order
        // here must match its fields.
        const CustomerDTO& dto = *oneClickCustomer->customerDTO;
        shown = {dto.customerName, dto.customerMobile, dto.customerEmail, dto.customerAddress,
                 dto.customerZip,  dto.customerCity,   dto.customerState, dto.customerCountry};
    }
    held->configure(shippingAsked(), links_.shouldShowLogin(), shown);
}

void CustomerDetailsFlow::showShippingInfo() {
    context_.header().setHeaderOnShow(CheckoutStep::shippingForm);
    context_.header().showFormHeader();
    if (!createForm(shippingVC, CheckoutStep::shippingForm, context_)) return;
    shippingVC->delegate = weak_from_this();
    context_.stage().embedStepScreen(shippingVC->view());
    std::optional<CustomerAddressList> savedAddress;
    // Only the first saved address is offered; with no customer, no list or an empty list,
    // savedAddress stays unset.
    if (oneClickCustomer && oneClickCustomer->customerAddressList &&
        !oneClickCustomer->customerAddressList->empty())
        savedAddress = oneClickCustomer->customerAddressList->front();
    const CustomerChoices& choices = context_.session().customer();
    // Reads the box from the billing form, which is why proceed keeps billingVC held when shipping
    // follows.
    shippingVC->configure(!billingVC || billingVC->isShippingDifferent(), choices.billing, choices.delivery,
                          savedAddress);
}

// Unlike the other two forms, this one gets no delegate: proceed reads its values through
// gstDetails() instead of having them handed over.
void CustomerDetailsFlow::showGSTDetails() {
    context_.header().setHeaderOnShow(CheckoutStep::gstDetails);
    context_.header().setBannerHidden(true);
    auto& held = gstDetailsVC;
    if (!createForm(held, CheckoutStep::gstDetails, context_)) return;
    context_.stage().embedStepScreen(held->view());
}

// Each form is released here only when it leads straight to payment. With shipping asked for and
// an invoice wanted, the path is billing, shipping, GST, payment: the first two forms stay held
// after their PROCEED, and only the GST form is released here.
void CustomerDetailsFlow::proceed(CheckoutStep step) {
    auto& choices = context_.session().customer();
    switch (step) {
        case CheckoutStep::billingForm: {
            // The local copy keeps the form alive through this case, even after the holder lets it
            // go.
            auto form = billingVC;
            // The form marks its own faulty fields.
            if (!form || !form->validateAllFields()) return;
            // Saving comes before the telephone is read: the form's texts reach choices.billing
            // through didBillingDetailsChange, and billingTel is taken from there.
            form->saveBillingDetails();
            // The transaction sends the checkout's telephone: the number the customer just gave
            // replaces the merchant's (a login's number stands where the form hides its row).
            if (!form->isOneClickEnabled) choices.billingTel = kit::valueOrEmpty(choices.billing.tel);
            // Kept in the session because the shipping case decides on it later, when the billing
            // form may no longer be held.
            choices.isGSTInvoiceRequired = form->isGSTInvoiceRequire;
            if (shippingAsked()) {
                showShippingInfo();
            } else if (choices.isGSTInvoiceRequired == true) {
                showGSTDetails();
            } else {
                releaseHeldScreen(billingVC);
                links_.routeByPaymentType();
            }
            break;
        }
        case CheckoutStep::shippingForm: {
            auto form = shippingVC;
            if (!form || !form->validateAllFields()) return;
            form->saveShippingDetails();
            // The answer given on the billing form decides here; an unset one counts as no
            // invoice.
            if (choices.isGSTInvoiceRequired == true) {
                showGSTDetails();
            } else {
                releaseHeldScreen(shippingVC);
                links_.routeByPaymentType();
            }
            break;
        }
        // A missing GST form does not stop the checkout, as a missing billing or shipping form
        // does: the step goes on to payment without GST values.
        case CheckoutStep::gstDetails:
            // A field changed since its editing ended is tested again; a faulty one keeps the form.
            if (gstDetailsVC && !gstDetailsVC->validateAllFields()) return;
            if (gstDetailsVC) {
                const auto details = gstDetailsVC->gstDetails();
                choices.gstId = details.gstNumber;
                choices.gstEntityName = details.legalEntityName;
                choices.gstEntityAddress = details.businessAddress;
                choices.gstEmail = details.email;
            } else {
                // Clears all four together, so values from an earlier pass through the form do not
                // stay with the order.
                choices.gstId = choices.gstEntityName = choices.gstEntityAddress = choices.gstEmail =
                    std::nullopt;
            }
            // The values were copied into the session above, so the form can go before routing
            // starts.
            releaseHeldScreen(gstDetailsVC);
            links_.routeByPaymentType();
            break;
        default:
            break;
    }
}

// Replaces the whole set. proceed holds a reference to the same session values, so it sees the
// change as soon as the form has saved.
void CustomerDetailsFlow::didBillingDetailsChange(const BillingValues& values) {
    context_.session().customer().billing = values;
}

void CustomerDetailsFlow::didShippingDetailsChange(const DeliveryValues& values) {
    context_.session().customer().delivery = values;
}

void CustomerDetailsFlow::fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) {
    CheckoutGateway& gateway = context_.gateway();
    // The code must come through zipLookupText unchanged: one that it rejects or would alter is
    // not sent, instead of being looked up in a corrected form.
    const auto sendable = zipLookupText(zipCode);
    // Stays false both for an unsendable code and for a post that does not go out, so the two
    // share the failure at the end.
    bool sent = false;
    if (sendable && *sendable == zipCode) {
        FormBody fields;
        fields.add("zipCode", zipCode);
        // Strong on the checkout: the form that asked is owed its answer while the lookup is the latest.
        sent = gateway.post(context_.checkoutScreen(), APIEndpoint::fetchZipDetails, fields,
                            &ServiceInterface::handleZipDetailsResponse,
                            {.sequence = CheckoutGateway::Sequence::zipLookup},
                            [completion](kit::ViewController&, bool ok, std::optional<ZipDetails> details) {
                                if (!completion) return;
                                std::optional<ZipCodeDetails> place;
                                // Success means that a place was found: an answer that is ok but
                                // carries no place is reported as a failure with nullopt.
                                if (ok && details && details->data)
                                    place = std::move(details->data->zipCodeDetails);
                                completion(place.has_value(), place);
                            });
    } else {
        // A code that cannot be sent still overtakes the lookups before it: their answers are stale.
        gateway.next(CheckoutGateway::Sequence::zipLookup);
    }
    if (sent) return;
    // Fails on a later turn of the main queue, so the caller is not answered while still inside
    // its own call. For "56000", one digit short, nothing is sent, the sequence moves on and the
    // completion then gets false and nullopt.
    kit::MainQueue::shared().async([completion] {
        if (completion) completion(false, std::nullopt);
    });
}

// ---- Its screens ----

void CustomerDetailsFlow::registerScreens() {
    // A form added to this flow needs its line here and a branch in both heldScreen and release.
    registerScreen<BillingInfoViewController>();
    registerScreen<ShippingInfoViewController>();
    registerScreen<GSTDetailsViewController>();
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> CustomerDetailsFlow::heldScreen(CheckoutStep step) const {
    // Null means either that the step belongs to another flow or that its form is not held now;
    // callers cannot tell the two apart.
    if (step == CheckoutStep::billingForm) return billingVC;
    if (step == CheckoutStep::shippingForm) return shippingVC;
    if (step == CheckoutStep::gstDetails) return gstDetailsVC;
    return nullptr;
}

// This is how a form that proceed left held goes away, such as the billing form once shipping has
// followed it. Steps of other flows are ignored.
void CustomerDetailsFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::billingForm)
        releaseHeldScreen(billingVC);
    else if (step == CheckoutStep::shippingForm)
        releaseHeldScreen(shippingVC);
    else if (step == CheckoutStep::gstDetails)
        releaseHeldScreen(gstDetailsVC);
}

}  // namespace korvanta
