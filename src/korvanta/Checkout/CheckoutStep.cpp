// The step table of the checkout screen.
#include "korvanta/Checkout/CheckoutStep.h"

#include <deque>
#include <iterator>

#include "kit/NoDestructor.h"

namespace korvanta {

namespace {

using S = CheckoutStep;
using F = StepFlow;
using B = BackRule;
using P = PayRule;
using R = Removal;

// On coming to the front again: titleKey, back, hidesAccount, pay, logoTitle; on show: titleKeyOnShow,
// buttonsOnShow, payOnShow.
constexpr StepRule rules[] = {
    {.step = S::login,
     .flow = F::signIn,
     .titleKey = "CUSTOMER_INFO",
     .back = B::hidden,
     .hidesAccount = true,
     .pay = P::proceed,
     .titleKeyOnShow = "CUSTOMER_INFO",
     .buttonsOnShow = true,
     .payOnShow = P::proceed},
    {.step = S::otp,
     .flow = F::signIn,
     .back = B::shown,
     .hidesAccount = true,
     .titleKeyOnShow = "OTP_VERIFICATION",
     .buttonsOnShow = true,
     .payOnShow = P::verifyDisabled},
    {.step = S::billingAddressList,
     .flow = F::addressList,
     .titleKey = "ADDRESSES",
     .back = B::shownInLoginFlow,
     .hidesAccount = true,
     .titleKeyOnShow = "ADDRESSES",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .removal = R::releaseBillingChoice},
    {.step = S::shippingAddressList,
     .flow = F::addressList,
     .titleKey = "SHIPPING_INFORMATION",
     .back = B::shownAfterBilling,
     .hidesAccount = true,
     .titleKeyOnShow = "SHIPPING_INFORMATION",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .removal = R::releaseShippingChoice},
    {.step = S::billingForm,
     .flow = F::customerDetails,
     .titleKey = "BILLING",
     .back = B::shownInLoginFlow,
     .hidesAccount = true,
     .pay = P::enabled,
     .titleKeyOnShow = "BILLING",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled},
    {.step = S::shippingForm,
     .flow = F::customerDetails,
     .titleKey = "SHIPPING",
     .back = B::shownAfterBilling,
     .hidesAccount = true,
     .pay = P::enabled,
     .titleKeyOnShow = "SHIPPING",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled},
    {.step = S::paymentOptions,
     .flow = F::checkout,
     .titleKey = "PAYMENT_OPTIONS",
     .back = B::hidden,
     .pay = P::payNowDisabled,
     .titleKeyOnShow = "PAYMENT_OPTIONS",
     .buttonsOnShow = true,
     .payOnShow = P::payNowDisabled},
    {.step = S::savedCards, .flow = F::cards, .titleKey = "CARD", .removal = R::dropViewKeepScreen},
    {.step = S::card,
     .flow = F::cards,
     .titleKey = "CARD",
     .pay = P::payNowWhenCardComplete,
     .removal = R::releaseCard},
    {.step = S::emi,
     .flow = F::emi,
     .titleKey = "EMI",
     .pay = P::payNowDisabled,
     .payOnShow = P::payNowDisabled},
    {.step = S::emiPlans,
     .flow = F::emi,
     .titleKey = "EMI",
     .back = B::shown,
     .titleKeyOnShow = "EMI",
     .payOnShow = P::payNowDisabled},
    {.step = S::emiCard, .flow = F::emi, .titleKey = "EMI", .back = B::shown, .payOnShow = P::payNowDisabled},
    {.step = S::netBanking, .flow = F::netBanking, .titleKey = "NETBANKING"},
    {.step = S::upi, .flow = F::upi, .logoTitle = true, .removal = R::releaseUPI},
    {.step = S::wallet, .flow = F::walletsAndPayLater, .titleKey = "WALLET"},
    // NEFT/RTGS is the net-banking screen without its account choice.
    {.step = S::neftRTGS, .flow = F::netBanking, .titleKey = "NEFT_RTGS"},
    {.step = S::payLater, .flow = F::walletsAndPayLater, .titleKey = "PAYLATER"},
    {.step = S::payLaterOTP, .flow = F::walletsAndPayLater, .payOnShow = P::payNow},
    {.step = S::bharatQR, .flow = F::bharatQR, .titleKey = "BHARATQR"},
    {.step = S::gstDetails,
     .flow = F::customerDetails,
     .titleKey = "GST_INFO",
     .back = B::shownWithBilling,
     .hidesAccount = true,
     .titleKeyOnShow = "GST_INFO",
     .buttonsOnShow = true,
     .payOnShow = P::proceedDisabled},
    {.step = S::bankList, .flow = F::netBanking, .titleKey = "NETBANKING"},
    {.step = S::inAppUPIBankList,
     .flow = F::inAppUPI,
     .titleKey = "CHOOSE_YOUR_BANK",
     .back = B::shown,
     .titleKeyOnShow = "CHOOSE_YOUR_BANK",
     .buttonsOnShow = true},
};

// Compares the number of each row's step with its position plus one, so index 0 must hold step 1
// and index 21 step 22. It is constexpr so that the assertion below can run it while compiling.
constexpr bool inStepOrder() {
    for (size_t i = 0; i < std::size(rules); ++i)
        if (static_cast<size_t>(rules[i].step) != i + 1) return false;
    return true;
}
// stepRule() takes a built-in row by position without looking at its step field, so two swapped
// rows would silently give each step the other's title, back button and removal. Here such a
// mistake stops the build instead.
static_assert(inStepOrder(), "one row per step, in step order");

// The rows added after the built-in ones; a deque, so that a row found once stays where it is.
std::deque<StepRule>& addedRules() {
    // A local static is made on the first call, so a row can be added even while another source
    // file's globals are still being initialised.
    static kit::NoDestructor<std::deque<StepRule>> added;
    return *added;
}

}  // namespace

// Views the built-in table alone, which has static storage, so the span stays valid for the whole
// run. Rows from addStepRule() are not in it; code that must cover those steps too has to ask
// stepRule() for each.
std::span<const StepRule> checkoutSteps() { return rules; }

// Built-in steps are found by index and added ones by search. The pointer may be kept: the table
// never moves, and appending to a deque leaves its existing elements in place.
const StepRule* stepRule(CheckoutStep step) {
    const int n = static_cast<int>(step);
    // Step 7 gives rules[6], the payment options row. Zero, negative numbers and those above 22
    // fail the range test and go on to the search.
    if (n >= 1 && n <= static_cast<int>(std::size(rules))) return &rules[n - 1];
    // At most one row can match, because addStepRule() refuses a number that already has one.
    for (const StepRule& rule : addedRules())
        if (rule.step == step) return &rule;
    return nullptr;
}

bool addStepRule(const StepRule& rule) {
    // Both tests are needed. The first refuses everything up to 22, including zero and negative
    // numbers, which stepRule() would report as free. The second refuses a repeat: adding step 23
    // twice gives true, then false, and the first row stays in force.
    if (static_cast<int>(rule.step) <= static_cast<int>(std::size(rules)) || stepRule(rule.step))
        return false;
    // The row is copied, but its title keys are copied as bare pointers, so the caller's texts are
    // still what later readers see.
    addedRules().push_back(rule);
    return true;
}

}  // namespace korvanta
