// The step table of the checkout screen.
#include "korvanta/Checkout/CheckoutStep.h"

#include <algorithm>

#include "kit/Image.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/CardRules.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

namespace {

template <auto member>
struct HolderOps {
    static std::shared_ptr<kit::ViewController> held(const HeldScreens& s) { return s.*member; }
    static void release(HeldScreens& s) {
        auto& screen = s.*member;
        if (screen) {
            if (auto v = screen->viewIfLoaded()) v->removeFromSuperview();
        }
        screen.reset();
    }
};

template <auto member>
constexpr ScreenHolder holder(const char* name) {
    return {name, &HolderOps<member>::held, &HolderOps<member>::release};
}

// The bundle's "UPI" picture drawn in the tint colour; the empty image when the file is missing.
kit::Image upiTitleImage() {
    auto path = KRVUtilities::imagePath("UPI", "jpg");
    if (!path) return kit::Image();
    auto image = kit::Image::fromFile(*path);
    if (!image) return kit::Image();
    return image.value().withRenderingMode(kit::RenderingMode::alwaysTemplate);
}

void loginToFront(MainSBViewController& s) {
    if (s.loginVC) s.loginVC->updateProceedButton();
}

void paymentOptionsToFront(MainSBViewController& s) {
    s.selectedPaymentOptn.clear();
    s.resetFees();
    s.refreshPromotionBanner();
}

void cardsToFront(MainSBViewController& s) { s.selectedPaymentOptn = optionCode::cardPair; }

// Back on card entry with a full number (from the EMI plans, say): its fees are asked for again.
void cardEntryToFront(MainSBViewController& s) {
    cardsToFront(s);
    if (!s.cardVC) return;
    auto field = s.cardVC->cardNumberTF.lock();
    std::string number = field ? field->text() : "";
    std::erase(number, ' ');
    if (!QuivoLuhn::passesLuhn(number)) return;
    if (!s.cardVC->isCompleteNumber(number)) return;
    s.getChargeToCustomer(kit::SensitiveString(number), "", "", "", "N", s.selectedPaymentOptn, false);
    std::fill(number.begin(), number.end(), '\0');  // the clear digits go with the request
}

void emiPlansToFront(MainSBViewController& s) {
    if (s.emiPlanVC) {
        s.emiPlanVC->updatePayButton();
        s.emiPlanVC->applySelectedPlanAmount();
    }
}

// The UPI logo stands in for the title.
void upiToFront(MainSBViewController& s) {
    if (auto title = s.titleLbl.lock()) title->setHidden(true);
    if (auto logo = s.upiTitleImageV.lock()) {
        logo->setHidden(false);
        logo->setImage(upiTitleImage());
    }
}

using S = CheckoutStep;
using B = BackRule;
using P = PayRule;
using R = Removal;
using H = HeldScreens;

// Columns: step; on coming to the front again: title, back, account hidden, pay, other effects; on
// show: title, back and account set, pay; holder; removal.
constexpr StepRule rules[] = {
    {S::login, "CUSTOMER_INFO", B::hidden, true, P::proceed, loginToFront, "CUSTOMER_INFO", true, P::proceed,
     holder<&H::loginVC>("loginVC"), R::release},
    {S::otp, nullptr, B::shown, true, P::kept, nullptr, "OTP_VERIFICATION", true, P::verifyDisabled,
     holder<&H::otpVC>("otpVC"), R::release},
    {S::billingAddressList, "ADDRESSES", B::shownInLoginFlow, true, P::kept, nullptr, "ADDRESSES", true,
     P::proceedEnabled, holder<&H::billingAddressListVC>("billingAddressListVC"), R::releaseBillingChoice},
    {S::shippingAddressList, "SHIPPING_INFORMATION", B::shownAfterBilling, true, P::kept, nullptr,
     "SHIPPING_INFORMATION", true, P::proceedEnabled,
     holder<&H::shippingAddressListVC>("shippingAddressListVC"), R::releaseShippingChoice},
    {S::billingForm, "BILLING", B::shownInLoginFlow, true, P::enabled, nullptr, "BILLING", true,
     P::proceedEnabled, holder<&H::billingVC>("billingVC"), R::release},
    {S::shippingForm, "SHIPPING", B::shownAfterBilling, true, P::enabled, nullptr, "SHIPPING", true,
     P::proceedEnabled, holder<&H::shippingVC>("shippingVC"), R::release},
    {S::paymentOptions, "PAYMENT_OPTIONS", B::hidden, false, P::payNowDisabled, paymentOptionsToFront,
     "PAYMENT_OPTIONS", true, P::payNowDisabled, holder<&H::paymentOptionVC>("paymentOptionVC"), R::release},
    {S::savedCards, "CARD", B::asBefore, false, P::kept, cardsToFront, nullptr, false, P::kept,
     holder<&H::savedCardVC>("savedCardVC"), R::dropViewKeepScreen},
    {S::card, "CARD", B::asBefore, false, P::payNowWhenCardComplete, cardEntryToFront, nullptr, false,
     P::kept, holder<&H::cardVC>("cardVC"), R::releaseCard},
    {S::emi, "EMI", B::asBefore, false, P::payNowDisabled, nullptr, nullptr, false, P::payNowDisabled,
     holder<&H::emiVC>("emiVC"), R::release},
    {S::emiPlans, "EMI", B::shown, false, P::kept, emiPlansToFront, "EMI", false, P::payNowDisabled,
     holder<&H::emiPlanVC>("emiPlanVC"), R::release},
    {S::emiCard, "EMI", B::shown, false, P::kept, nullptr, nullptr, false, P::payNowDisabled,
     holder<&H::emiCardVC>("emiCardVC"), R::release},
    {S::netBanking, "NETBANKING", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::netBankingVC>("netBankingVC"), R::release},
    {S::upi, nullptr, B::asBefore, false, P::kept, upiToFront, nullptr, false, P::kept,
     holder<&H::upiVC>("upiVC"), R::releaseUPI},
    {S::wallet, "WALLET", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::walletVC>("walletVC"), R::release},
    {S::neftRTGS, "NEFT_RTGS", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::netBankingVC>("netBankingVC"), R::release},
    {S::payLater, "PAYLATER", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::payLaterVC>("payLaterVC"), R::release},
    {S::payLaterOTP, nullptr, B::asBefore, false, P::kept, nullptr, nullptr, false, P::payNow,
     holder<&H::plOTPVC>("plOTPVC"), R::release},
    {S::bharatQR, "BHARATQR", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::bharatQRVC>("bharatQRVC"), R::release},
    {S::gstDetails, "GST_INFO", B::shownWithBilling, true, P::kept, nullptr, "GST_INFO", true,
     P::proceedDisabled, holder<&H::gstDetailsVC>("gstDetailsVC"), R::release},
    {S::bankList, "NETBANKING", B::asBefore, false, P::kept, nullptr, nullptr, false, P::kept,
     holder<&H::bankListVC>("bankListVC"), R::release},
    {S::inAppUPIBankList, "CHOOSE_YOUR_BANK", B::asBefore, false, P::kept, nullptr, "CHOOSE_YOUR_BANK", false,
     P::kept, holder<&H::quivoUPISelectBankVC>("quivoUPISelectBankVC"), R::release},
};

constexpr bool inStepOrder() {
    for (size_t i = 0; i < std::size(rules); ++i)
        if (static_cast<size_t>(rules[i].step) != i + 1) return false;
    return true;
}
static_assert(inStepOrder(), "one row per step, in step order");

}  // namespace

std::span<const StepRule> checkoutSteps() { return rules; }

const StepRule* stepRule(CheckoutStep step) {
    const int n = static_cast<int>(step);
    return n >= 1 && n <= static_cast<int>(std::size(rules)) ? &rules[n - 1] : nullptr;
}

}  // namespace korvanta
