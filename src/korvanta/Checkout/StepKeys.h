// The keys of the step table (CheckoutStep.h): the steps with their view tags, and the flows that
// own them. Flows and the screens' holders need only these, not the table.
#pragma once

namespace korvanta {

// The numbers are part of the view tags (200 + step) and must not change.
enum class CheckoutStep : int {
    none = 0,
    login = 1,
    otp = 2,
    billingAddressList = 3,
    shippingAddressList = 4,
    billingForm = 5,
    shippingForm = 6,
    paymentOptions = 7,
    savedCards = 8,
    card = 9,
    emi = 10,
    emiPlans = 11,
    emiCard = 12,
    netBanking = 13,
    upi = 14,
    wallet = 15,
    neftRTGS = 16,
    payLater = 17,
    payLaterOTP = 18,
    bharatQR = 19,
    gstDetails = 20,
    bankList = 21,
    inAppUPIBankList = 22,
};

constexpr int stepTagBase = 200;
constexpr int tagOf(CheckoutStep step) { return stepTagBase + static_cast<int>(step); }

// The flow (one payment mode, or the customer's details, or the checkout itself) that owns a step.
enum class StepFlow {
    checkout,
    signIn,
    addressList,
    customerDetails,
    cards,
    emi,
    netBanking,
    upi,
    walletsAndPayLater,
    bharatQR,
    inAppUPI,
    offers,
};
constexpr int stepFlowCount = static_cast<int>(StepFlow::offers) + 1;

}  // namespace korvanta
