// The steps of the checkout screen and the rules each step follows: its view tag, the flow that owns
// it, the header it restores when it comes to the front again, what happens to the pay button then,
// and how its screen goes when the step is removed.
//
// A step screen's root view carries the tag 200 + step; the step in front is the last tagged view
// in the step host's container (StepHost). Adding a step is one row in the table (CheckoutStep.cpp) and
// one showing routine on the flow that owns it; the step host tells that flow when the step comes to
// the front again.
#pragma once

#include <span>

#include "korvanta/Checkout/StepKeys.h"

namespace korvanta {

// The back button when the step comes to the front again (header update). `login` is the one-click
// login flow; `billing` the merchant's billing-address setting.
enum class BackRule {
    asBefore,  // as the common part left it
    hidden,
    shown,
    shownInLoginFlow,   // hidden unless login
    shownAfterBilling,  // shown when billing, else hidden unless login
    shownWithBilling,   // shown exactly when billing
};

// What the pay button becomes when a step is shown or comes to the front again. A title is the
// localized one; "enabled" is at alpha 1.0, "disabled" at alpha 0.3.
enum class PayRule {
    kept,
    proceed,  // title "PROCEED", state kept
    proceedEnabled,
    proceedDisabled,
    verifyDisabled,
    payNow,  // title "PAY_NOW", state kept
    payNowDisabled,
    payNowWhenCardComplete,  // "PAY_NOW", enabled exactly when the card form is complete
    enabled,                 // title kept
};

// How the step's screen goes when the step is removed.
enum class Removal {
    release,                // view out of the tree, holder released
    releaseBillingChoice,   // also forgets the chosen billing address
    releaseShippingChoice,  // also forgets the chosen shipping address
    dropViewKeepScreen,     // view out of the tree and unloaded; the holder keeps the screen
    releaseCard,            // field delegates detached first
    releaseUPI,             // UPI-id field unhooked and the UPI logo hidden first
};

// A row of the step table; a field left out of a row takes the default here.
struct StepRule {
    CheckoutStep step = CheckoutStep::none;
    StepFlow flow = StepFlow::checkout;
    // When the step comes to the front again (header update).
    const char* titleKey = nullptr;  // null: the title is left as it was
    BackRule back = BackRule::asBefore;
    bool hidesAccount = false;  // else the account button is left as the common part set it
    PayRule pay = PayRule::kept;
    bool logoTitle = false;  // the UPI logo stands in for the title
    // When its showing routine shows it.
    const char* titleKeyOnShow = nullptr;  // null: the title is left as it was
    bool buttonsOnShow = false;            // back and account buttons set by the rules above (account
                                           // shown unless hidesAccount); else left alone
    PayRule payOnShow = PayRule::kept;
    Removal removal = Removal::release;
};

// One row per built-in step, in step order (1...22).
std::span<const StepRule> checkoutSteps();
// The row of `step`: a built-in one, or one added with addStepRule; null for `none` and any other
// number.
const StepRule* stepRule(CheckoutStep step);

// Adds the row of a step beyond the built-in ones (a number above 22), for a payment mode made
// outside the framework; its flow is a key added to CheckoutFlows. Rows are added before the first
// checkout starts and stay for the process. False, with nothing added, when the number is 22 or less
// or already has a row. Its texts must outlive every checkout (literals).
bool addStepRule(const StepRule& rule);

}  // namespace korvanta
