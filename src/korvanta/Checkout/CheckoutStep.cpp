// The step table of the checkout screen.
#include "korvanta/Checkout/CheckoutStep.h"

#include <algorithm>

#include "kit/Image.h"
#include "kit/Storyboard.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LanguageViewController.h"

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
    if (auto& login = s.loginVC) login->updateProceedButton();
}

void paymentOptionsToFront(MainSBViewController& s) {
    s.selectedPaymentOptn.clear();
    s.resetFees();
    s.offersFlow().refreshPromotionBanner();
}

void cardsToFront(MainSBViewController& s) { s.selectedPaymentOptn = optionCode::cardPair; }

// Back on card entry with a full number (from the EMI plans, say): its fees are asked for again.
void cardEntryToFront(MainSBViewController& s) {
    cardsToFront(s);
    if (!s.cardVC) return;
    if (auto digits = s.cardVC->wholeCardNumber())
        s.checkoutCharge().getChargeToCustomer(*digits, "", "", "", "N", s.selectedPaymentOptn, false);
}

void emiPlansToFront(MainSBViewController& s) {
    if (auto& plans = s.emiPlanVC) {
        plans->updatePayButton();
        plans->applySelectedPlanAmount();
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
using F = StepFlow;
using B = BackRule;
using P = PayRule;
using R = Removal;
using H = HeldScreens;

// On coming to the front again: titleKey, back, hidesAccount, pay, onFront; on show: titleKeyOnShow,
// buttonsOnShow, payOnShow.
constexpr StepRule rules[] = {
    {.step = S::login,
     .flow = F::customer,
     .titleKey = "CUSTOMER_INFO",
     .back = B::hidden,
     .hidesAccount = true,
     .pay = P::proceed,
     .onFront = loginToFront,
     .titleKeyOnShow = "CUSTOMER_INFO",
     .buttonsOnShow = true,
     .payOnShow = P::proceed,
     .holder = holder<&H::loginVC>("loginVC")},
    {.step = S::otp,
     .flow = F::customer,
     .back = B::shown,
     .hidesAccount = true,
     .titleKeyOnShow = "OTP_VERIFICATION",
     .buttonsOnShow = true,
     .payOnShow = P::verifyDisabled,
     .holder = holder<&H::otpVC>("otpVC")},
    {.step = S::billingAddressList,
     .flow = F::customer,
     .titleKey = "ADDRESSES",
     .back = B::shownInLoginFlow,
     .hidesAccount = true,
     .titleKeyOnShow = "ADDRESSES",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .holder = holder<&H::billingAddressListVC>("billingAddressListVC"),
     .removal = R::releaseBillingChoice},
    {.step = S::shippingAddressList,
     .flow = F::customer,
     .titleKey = "SHIPPING_INFORMATION",
     .back = B::shownAfterBilling,
     .hidesAccount = true,
     .titleKeyOnShow = "SHIPPING_INFORMATION",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .holder = holder<&H::shippingAddressListVC>("shippingAddressListVC"),
     .removal = R::releaseShippingChoice},
    {.step = S::billingForm,
     .flow = F::customer,
     .titleKey = "BILLING",
     .back = B::shownInLoginFlow,
     .hidesAccount = true,
     .pay = P::enabled,
     .titleKeyOnShow = "BILLING",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .holder = holder<&H::billingVC>("billingVC")},
    {.step = S::shippingForm,
     .flow = F::customer,
     .titleKey = "SHIPPING",
     .back = B::shownAfterBilling,
     .hidesAccount = true,
     .pay = P::enabled,
     .titleKeyOnShow = "SHIPPING",
     .buttonsOnShow = true,
     .payOnShow = P::proceedEnabled,
     .holder = holder<&H::shippingVC>("shippingVC")},
    {.step = S::paymentOptions,
     .flow = F::checkout,
     .titleKey = "PAYMENT_OPTIONS",
     .back = B::hidden,
     .pay = P::payNowDisabled,
     .onFront = paymentOptionsToFront,
     .titleKeyOnShow = "PAYMENT_OPTIONS",
     .buttonsOnShow = true,
     .payOnShow = P::payNowDisabled,
     .holder = holder<&H::paymentOptionVC>("paymentOptionVC")},
    {.step = S::savedCards,
     .flow = F::cards,
     .titleKey = "CARD",
     .onFront = cardsToFront,
     .holder = holder<&H::savedCardVC>("savedCardVC"),
     .removal = R::dropViewKeepScreen},
    {.step = S::card,
     .flow = F::cards,
     .titleKey = "CARD",
     .pay = P::payNowWhenCardComplete,
     .onFront = cardEntryToFront,
     .holder = holder<&H::cardVC>("cardVC"),
     .removal = R::releaseCard},
    {.step = S::emi,
     .flow = F::emi,
     .titleKey = "EMI",
     .pay = P::payNowDisabled,
     .payOnShow = P::payNowDisabled,
     .holder = holder<&H::emiVC>("emiVC")},
    {.step = S::emiPlans,
     .flow = F::emi,
     .titleKey = "EMI",
     .back = B::shown,
     .onFront = emiPlansToFront,
     .titleKeyOnShow = "EMI",
     .payOnShow = P::payNowDisabled,
     .holder = holder<&H::emiPlanVC>("emiPlanVC")},
    {.step = S::emiCard,
     .flow = F::emi,
     .titleKey = "EMI",
     .back = B::shown,
     .payOnShow = P::payNowDisabled,
     .holder = holder<&H::emiCardVC>("emiCardVC")},
    {.step = S::netBanking,
     .flow = F::netBanking,
     .titleKey = "NETBANKING",
     .holder = holder<&H::netBankingVC>("netBankingVC")},
    {.step = S::upi,
     .flow = F::upi,
     .onFront = upiToFront,
     .holder = holder<&H::upiVC>("upiVC"),
     .removal = R::releaseUPI},
    {.step = S::wallet,
     .flow = F::walletsAndPayLater,
     .titleKey = "WALLET",
     .holder = holder<&H::walletVC>("walletVC")},
    // NEFT/RTGS is the net-banking screen without its account choice.
    {.step = S::neftRTGS,
     .flow = F::netBanking,
     .titleKey = "NEFT_RTGS",
     .holder = holder<&H::netBankingVC>("netBankingVC")},
    {.step = S::payLater,
     .flow = F::walletsAndPayLater,
     .titleKey = "PAYLATER",
     .holder = holder<&H::payLaterVC>("payLaterVC")},
    {.step = S::payLaterOTP,
     .flow = F::walletsAndPayLater,
     .payOnShow = P::payNow,
     .holder = holder<&H::plOTPVC>("plOTPVC")},
    {.step = S::bharatQR,
     .flow = F::bharatQR,
     .titleKey = "BHARATQR",
     .holder = holder<&H::bharatQRVC>("bharatQRVC")},
    {.step = S::gstDetails,
     .flow = F::customer,
     .titleKey = "GST_INFO",
     .back = B::shownWithBilling,
     .hidesAccount = true,
     .titleKeyOnShow = "GST_INFO",
     .buttonsOnShow = true,
     .payOnShow = P::proceedDisabled,
     .holder = holder<&H::gstDetailsVC>("gstDetailsVC")},
    {.step = S::bankList,
     .flow = F::netBanking,
     .titleKey = "NETBANKING",
     .holder = holder<&H::bankListVC>("bankListVC")},
    {.step = S::inAppUPIBankList,
     .flow = F::inAppUPI,
     .titleKey = "CHOOSE_YOUR_BANK",
     .back = B::shown,
     .titleKeyOnShow = "CHOOSE_YOUR_BANK",
     .buttonsOnShow = true,
     .holder = holder<&H::quivoUPISelectBankVC>("quivoUPISelectBankVC")},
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

// ---- The screens' registration ----

namespace {

// Registers T under its storyboard name and identifier.
template <class T>
void registerScreen() {
    kit::Storyboard::registerFactory(T::storyboardName, T::storyboardIdentifier,
                                     [] { return std::make_shared<T>(); });
}

}  // namespace

void registerMainSBScreens() {
    kit::Storyboard::registerFactory("MainSB", "MainSBViewController",
                                     [] { return std::make_shared<MainSBViewController>(); });
    // The step screens and sheets the checkout screen shows, each under its own storyboard.
    registerScreen<LoginViewController>();
    registerScreen<OTPViewController>();
    registerScreen<OneClickBillingAddrController>();
    registerScreen<OneClickShippingAddrController>();
    registerScreen<BillingInfoViewController>();
    registerScreen<ShippingInfoViewController>();
    registerScreen<EditOneClickAddrController>();
    registerScreen<GSTDetailsViewController>();
    registerScreen<AccountViewController>();
    registerScreen<WebViewController>();
    registerScreen<SavedCardViewController>();
    registerScreen<CardViewController>();
    registerScreen<InternationalCardViewController>();
    registerScreen<EMIViewController>();
    registerScreen<EMIPlanViewController>();
    registerScreen<EMICardViewController>();
    registerScreen<PaymentOptionsViewController>();
    registerScreen<NetBankingViewController>();
    registerScreen<BankListViewController>();
    registerScreen<NBBLViewController>();
    registerScreen<UPIViewController>();
    registerScreen<WalletViewController>();
    registerScreen<PLOTPViewController>();
    registerScreen<BharatQRViewController>();
    registerScreen<QuivoUPIBankListController>();
    registerScreen<BHIMMobileVerificationController>();
    registerScreen<QuivoUPIAccountListController>();
    registerScreen<ViewDetailsController>();
    registerScreen<PromotionViewController>();
    registerScreen<PromoAppliedViewController>();
    LanguageViewController::registerInStoryboard();
}

}  // namespace korvanta
