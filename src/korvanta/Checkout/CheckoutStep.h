// The steps of the checkout screen and the rules each step follows: its view tag, the flow that owns
// it, the header it restores when it comes to the front again, what happens to the pay button then,
// the member that holds its screen and how that screen goes when the step is removed.
//
// A step screen's root view carries the tag 200 + step; the step in front is the last tagged view
// in the step host's container (StepHost). Adding a step is one row in the table (CheckoutStep.cpp) and
// one showing routine on the checkout screen.
#pragma once

#include <memory>
#include <span>

namespace korvanta {

namespace kit {
class ViewController;
}

class LoginViewController;
class OTPViewController;
class BillingInfoViewController;
class ShippingInfoViewController;
class PaymentOptionsViewController;
class ViewDetailsController;
class AccountViewController;
class OneClickBillingAddrController;
class OneClickShippingAddrController;
class EditOneClickAddrController;
class SavedCardViewController;
class CardViewController;
class EMIViewController;
class EMIPlanViewController;
class EMICardViewController;
class NetBankingViewController;
class UPIViewController;
class WalletViewController;
class PLOTPViewController;
class BharatQRViewController;
class PromotionViewController;
class PromoAppliedViewController;
class GSTDetailsViewController;
class WebViewController;
class InternationalCardViewController;
class NBBLViewController;
class LanguageViewController;
class BankListViewController;
class BHIMMobileVerificationController;
class QuivoUPIBankListController;
class QuivoUPIAccountListController;
class MainSBViewController;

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

// Every step screen and sheet the checkout screen may hold, absent until shown. Creating a screen
// for a holder releases whatever the holder held.
struct HeldScreens {
    // Steps
    std::shared_ptr<LoginViewController> loginVC;
    std::shared_ptr<OTPViewController> otpVC;
    std::shared_ptr<OneClickBillingAddrController> billingAddressListVC;
    std::shared_ptr<OneClickShippingAddrController> shippingAddressListVC;
    std::shared_ptr<BillingInfoViewController> billingVC;
    std::shared_ptr<ShippingInfoViewController> shippingVC;
    std::shared_ptr<PaymentOptionsViewController> paymentOptionVC;
    std::shared_ptr<SavedCardViewController> savedCardVC;
    std::shared_ptr<CardViewController> cardVC;
    std::shared_ptr<EMIViewController> emiVC;
    std::shared_ptr<EMIPlanViewController> emiPlanVC;
    std::shared_ptr<EMICardViewController> emiCardVC;
    std::shared_ptr<NetBankingViewController> netBankingVC;
    std::shared_ptr<UPIViewController> upiVC;
    std::shared_ptr<WalletViewController> walletVC;
    std::shared_ptr<WalletViewController> payLaterVC;
    std::shared_ptr<PLOTPViewController> plOTPVC;
    std::shared_ptr<BharatQRViewController> bharatQRVC;
    std::shared_ptr<GSTDetailsViewController> gstDetailsVC;
    std::shared_ptr<BankListViewController> bankListVC;
    std::shared_ptr<QuivoUPIBankListController> quivoUPISelectBankVC;

    // Sheets and pages
    std::shared_ptr<PromotionViewController> promotionVC;
    std::shared_ptr<PromoAppliedViewController> promoAppliedVC;
    std::shared_ptr<ViewDetailsController> viewDetailsVC;
    std::shared_ptr<AccountViewController> accountVC;
    std::shared_ptr<EditOneClickAddrController> editAddressVC;
    std::shared_ptr<InternationalCardViewController> internationalVC;
    std::shared_ptr<NBBLViewController> nbblVC;
    std::shared_ptr<LanguageViewController> languageVC;
    std::shared_ptr<WebViewController> webViewC;
    std::shared_ptr<BHIMMobileVerificationController> bhimMobileVC;
    std::shared_ptr<QuivoUPIAccountListController> quivoUPIBankAccountVC;
};

// Takes a held sheet's view out of the view tree and releases the sheet.
template <class T>
void removeChildScreen(HeldScreens& screens, std::shared_ptr<T> HeldScreens::*holder) {
    auto& held = screens.*holder;
    if (held) {
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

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

// The member of HeldScreens that holds a step's screen. `release` is what removing the step does to
// the screen (most take its view out of the tree and release the holder; the owning flow may add to
// that or keep the screen).
struct ScreenHolder {
    const char* name = nullptr;
    std::shared_ptr<kit::ViewController> (*held)(const HeldScreens&) = nullptr;
    void (*release)(HeldScreens&) = nullptr;
};

// The common holder functions of a HeldScreens member. They are defined in HeldScreen.h and
// instantiated beside the flow that owns the screen, so the step table needs no screen's type.
template <auto member>
struct HeldScreen {
    static std::shared_ptr<kit::ViewController> held(const HeldScreens& screens);
    // View out of the tree, holder released.
    static void release(HeldScreens& screens);
};

// The flow (one payment mode, or the customer's details, or the checkout itself) that owns a step.
enum class StepFlow {
    checkout,
    customer,
    cards,
    emi,
    netBanking,
    upi,
    walletsAndPayLater,
    bharatQR,
    inAppUPI,
    offers,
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
    // Anything else the step does then; may be null.
    void (*onFront)(MainSBViewController&) = nullptr;
    // When its showing routine shows it.
    const char* titleKeyOnShow = nullptr;  // null: the title is left as it was
    bool buttonsOnShow = false;            // back and account buttons set by the rules above (account
                                           // shown unless hidesAccount); else left alone
    PayRule payOnShow = PayRule::kept;
    ScreenHolder holder = {};
    Removal removal = Removal::release;
};

// One row per step, in step order (1...22).
std::span<const StepRule> checkoutSteps();
// The row of `step`; null for `none` and numbers outside 1...22.
const StepRule* stepRule(CheckoutStep step);

}  // namespace korvanta
