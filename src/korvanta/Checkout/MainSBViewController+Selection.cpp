// MainSBViewController: the choice of a payment option, the pay button's titles and the entry points
// the step screens, sheets and panels call back into.
#include <algorithm>

#include "kit/Animation.h"
#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

using namespace steps;

namespace {

// What an option code sets before its screen shows: card type and payment option (and card name
// where it has one). Codes compare exactly; a code without a row sets nothing.
struct OptionValues {
    std::string_view code;
    const char* cardType;   // null: left as it is
    const char* payOption;  // null: left as it is
    const char* cardName;   // null: left as it is
};

constexpr OptionValues optionValues[] = {
    {optionCode::cardPair, "", "", nullptr},
    {optionCode::netBanking, "NBK", "OPTNBK", nullptr},
    {optionCode::cashCard, "CASHC", "OPTCASHC", nullptr},
    {optionCode::mobilePayments, "MOBP", "OPTMOBP", nullptr},
    {"OPTPTM", nullptr, nullptr, nullptr},
    {optionCode::wallet, "WLT", "OPTWLT", nullptr},
    {optionCode::upi, "UPI", "OPTUPI", "UPI"},
    {optionCode::emi, "EMI", "OPTEMI", nullptr},
    {optionCode::payLater, "PL", "OPTPL", nullptr},
    {optionCode::bharatQR, "BQR", "OPTBQR", nullptr},
    {optionCode::neft, "NEFT", "OPTNEFT", nullptr},
};

bool contains(const std::vector<std::string>& letters, std::string_view letter) {
    return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

const char* titleKey(PayButtonTitleKind kind) {
    switch (kind) {
        case PayButtonTitleKind::proceed:
            return "PROCEED";
        case PayButtonTitleKind::verify:
            return "VERIFY";
        case PayButtonTitleKind::payNow:
            return "PAY_NOW";
        default:
            return "PROCEED_TO_PAY";
    }
}

}  // namespace

void MainSBViewController::setPayButtonTitle(PayButtonTitleKind kind) { setPayTitle(payBtn, titleKey(kind)); }

void MainSBViewController::paymentOptionSelected(const std::string& code) {
    setPayButtonTitle(PayButtonTitleKind::payNow);
    setPayButtonEnabled(false);
    selectedPaymentOptn = code;
    updatePromotionBanner();

    for (const auto& values : optionValues) {
        if (code != values.code) continue;
        if (values.cardType) cardType = values.cardType;
        if (values.payOption) payOption = values.payOption;
        if (values.cardName) cardName = values.cardName;
        break;
    }

    if (code == optionCode::cardPair) {
        cardFlow_->showCards();
    } else if (code == optionCode::netBanking) {
        showNetBanking(false);
    } else if (code == optionCode::neft) {
        showNetBanking(true);
    } else if (code == optionCode::wallet) {
        showWallet();
    } else if (code == optionCode::upi) {
        showUPI();
        // Apps that may carry a fee are priced at once; a typed UPI ID always may.
        const bool intentOpen = contains(upiOptimFlags, "I") || contains(upiOptimFlags, "B");
        if (upiCollectAllowed.value_or(false) || (intentOpen && !upiOptionArray.empty()))
            getChargeToCustomer(kit::SensitiveString(), cardName, cardType, "", "N", selectedPaymentOptn,
                                false);
    } else if (code == optionCode::emi) {
        showEMI();
    } else if (code == optionCode::payLater) {
        setPayButtonTitle(PayButtonTitleKind::proceedToPay);
        showPayLater();
    } else if (code == optionCode::bharatQR) {
        bharatQRFlow_->showBharatQR();
    }
    updateHeaderForCurrentStep();
}

// ---- Pricing a chosen instrument ----

void MainSBViewController::getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) {
    const CardNameObjectPOJO none;
    const CardNameObjectPOJO& o = option ? *option : none;
    cardName = o.card_name.value_or("");
    cardType = o.card_type.value_or("");
    payOption = o.pay_opt_type.value_or("");
    dataAcceptedAt = kit::lowercased(o.account_data_at.value_or("")) == "korvanta" ? "Y" : "N";
    getChargeToCustomer(kit::SensitiveString(), cardName, cardType, "", "N", selectedPaymentOptn, false);
}

void MainSBViewController::didSelectEMIPlan(const std::string& emiPlanId,
                                            const std::optional<EmiPlanDetail>& planDetail,
                                            const std::string& cardType) {
    this->emiPlanId = emiPlanId;
    emiTenureId = planDetail ? planDetail->tenureID : std::nullopt;
    // The plan was opened from card entry: the typed card is priced with the plan.
    CardViewController::CardDetails card = cardVC ? cardVC->cardDetails() : CardViewController::CardDetails{};
    getChargeToCustomer(card.number, cardBrandDisplayName(kit::lowercased(card.brandName)), cardType, "", "N",
                        std::string(optionCode::emi), false);
}

void MainSBViewController::bankListDidSelectBank(const CardNameObjectPOJO& bank) {
    removeChildScreen(&HeldScreens::bankListVC);
    if (netBankingVC) selectNetBankingBank(bank);
}

// ---- Offers and coupons ----

void MainSBViewController::applyPromotion(const std::optional<PromotionList>& offer) {
    showPromotionMessage(offer);
    dismissPromotions();

    std::string target;
    if (offer && offer->promoPayOptType) {
        const std::string& type = *offer->promoPayOptType;
        target = optionCode::isCardCode(type) ? std::string(optionCode::cardPair) : type;
    }
    if (target != selectedPaymentOptn) {
        removeAllChildScreens();
        showPaymentOptions();
        resetFees();
        refreshPromotionBanner();
        paymentOptionSelected(target);
    } else if (selectedPaymentOptn == optionCode::netBanking) {
        removeChildScreen(&HeldScreens::bankListVC);
    }

    const std::string code = offer ? offer->promoCode.value_or("") : "";
    if (auto label = promoCodeLbl.lock()) label->setText(code);
    promoCode = code;
    discountCode.clear();
    skuCode = offer ? offer->promoSKUCode.value_or("") : "";

    updatePromotionBanner();
    isPromoApplyFromList = true;
    showPromoApplyPopup = true;
    reapplySelectedOption(offer ? offer->promoCardName.value_or("") : "", false);
}

void MainSBViewController::applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) {
    showDiscountMessage(coupon);
    const std::string code = coupon ? coupon->couponCode.value_or("") : "";
    if (auto label = promoCodeLbl.lock()) label->setText(code);
    discountCode = code;
    promoCode.clear();
    isPromoApplyFromList = false;
    showPromoApplyPopup = true;
    skuCode = currentOrder() ? currentOrder()->skuCode.value_or("") : "";

    dismissPromotions();
    updatePromotionBanner();
    reapplySelectedOption("", true);
}

// ---- The OTP screen ----

void MainSBViewController::didSelectSkipBtn() {
    isOTPVerificationSkip = true;
    removeOTPScreen();
    if (billingOn())
        showBillingInfo();
    else if (shippingOn())
        showShippingInfo();
    else
        routeByPaymentType();
}

void MainSBViewController::resendOTPWithCompletionHandler(std::function<void(bool)> completion) {
    const OTPType type = otpVC ? otpVC->otpType : OTPType::email;
    resendOTP(type, [completion = std::move(completion)](bool sent) {
        if (completion) completion(sent);
    });
}

// ---- Closing the sheets ----

namespace {

// Slides a held sheet's panel just below its bottom edge for 0.3 s; the sheet is released when the
// slide ends. A sheet that is not held is left alone.
template <class Sheet>
bool slideDownAndRelease(MainSBViewController& checkout, std::shared_ptr<Sheet> HeldScreens::*holder,
                         void (Sheet::*slide)()) {
    auto sheet = checkout.*holder;
    if (!sheet) return false;
    std::weak_ptr<kit::ViewController> weakCheckout = checkout.shared_from_this();
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn, [sheet, slide] { ((*sheet).*slide)(); },
        [weakCheckout, holder](bool) {
            auto self = std::dynamic_pointer_cast<MainSBViewController>(weakCheckout.lock());
            if (self) self->removeChildScreen(holder);
        });
    return true;
}

std::string settingText(const std::optional<std::string> MerchantSettings::*field) {
    return currentMerchantSettings ? ((*currentMerchantSettings).*field).value_or("") : "";
}

}  // namespace

void MainSBViewController::didTappedOnCloseViewDetails() {
    slideDownAndRelease(*this, &HeldScreens::viewDetailsVC, &ViewDetailsController::moveContainerOffScreen);
}

void MainSBViewController::didTappedOnCloseAccount() {
    slideDownAndRelease(*this, &HeldScreens::accountVC, &AccountViewController::slideDown);
}

void MainSBViewController::didTappedOnLogOutBtn() {
    slideDownAndRelease(*this, &HeldScreens::accountVC, &AccountViewController::slideDown);
    removeAllChildScreens();
    showLogin();
}

void MainSBViewController::didSelectTermsAndCondition() {
    slideDownAndRelease(*this, &HeldScreens::accountVC, &AccountViewController::slideDown);
    const std::string url = settingText(&MerchantSettings::setting_term_condition_url);
    if (!url.empty()) showWebPage(url, localized("TERMS_AND_CONDITIONS"));
}

void MainSBViewController::didSelectPrivacyPolicy() {
    slideDownAndRelease(*this, &HeldScreens::accountVC, &AccountViewController::slideDown);
    const std::string url = settingText(&MerchantSettings::privacyPolicyUrl);
    if (!url.empty()) showWebPage(url, localized("PRIVACY_POLICY"));
}

void MainSBViewController::didClosePLOTPViewController() { removeChildScreen(&HeldScreens::plOTPVC); }

void MainSBViewController::didCloseBharatQRViewController() {
    bharatQRFlow_->didCloseBharatQRViewController();
}

namespace {

// The checkout screen as its flows see it.
class ScreenFlowContext final : public FlowContext {
  public:
    explicit ScreenFlowContext(MainSBViewController& screen) : screen_(screen) {}

    HeldScreens& heldScreens() override { return screen_; }
    std::weak_ptr<CommonDelegate> commonDelegate() override {
        return std::dynamic_pointer_cast<MainSBViewController>(screen_.shared_from_this());
    }
    void embedStepScreen(const std::shared_ptr<kit::View>& view) override { screen_.embedStepScreen(view); }
    void removeStep(CheckoutStep step) override { screen_.removeStep(static_cast<int>(step)); }

    OrderValues& orderValues() override { return screen_; }
    TransactionValues& transactionValues() override { return screen_; }
    StandingInstructionValues& standingInstructionValues() override { return screen_; }
    OfferValues& offerValues() override { return screen_; }
    CustomerChoices& customerChoices() override { return screen_; }
    OptionLists& optionLists() override { return screen_; }

    CheckoutGateway& gateway() override { return screen_.checkoutGateway(); }
    FormBody commonRequestParameters() const override { return screen_.commonRequestParameters(); }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return screen_.shared_from_this(); }
    bool hasEnded() const override { return screen_.hasEnded(); }

    void setPayButtonEnabled(bool enabled) override { screen_.setPayButtonEnabled(enabled); }
    void setPayButtonTitle(PayButtonTitleKind kind) override { screen_.setPayButtonTitle(kind); }

    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override {
        screen_.showAlert(title, message, buttonTitle);
    }
    void showToast(const std::optional<std::string>& message, ToastPosition position) override {
        screen_.showToast(message, position);
    }

    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion) override {
        screen_.getChargeToCustomer(cardNumber, cardName, cardType, customerToken, cvvLessMid, paymentOption,
                                    removePromotion);
    }
    void openPaymentWebView() override { screen_.openPaymentWebView(); }

    // ---- CardFlow ----
    void embedSheet(const std::shared_ptr<kit::View>& view) override { screen_.embedChildScreen(view); }
    void resetFees() override { screen_.resetFees(); }
    void refreshPromotionBanner() override { screen_.refreshPromotionBanner(); }
    bool isSaveCardAllowed() const override { return screen_.isSaveCardAllowed(); }
    void getEmiPlans(
        const kit::SensitiveString& cardNumber,
        std::function<void(bool, const std::optional<EMIOptionCardNamePOJO>&)> completion) override {
        screen_.getEmiPlans(cardNumber, std::move(completion));
    }
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                      const std::optional<std::string>& cardType) override {
        screen_.showEMIPlans(emiOption, isPaymentOptionCard, cardType);
    }

  private:
    MainSBViewController& screen_;
};

}  // namespace

std::unique_ptr<FlowContext> MainSBViewController::makeFlowContext() {
    return std::make_unique<ScreenFlowContext>(*this);
}

std::shared_ptr<BharatQRFlow> MainSBViewController::makeBharatQRFlow() {
    return std::make_shared<BharatQRFlow>(*flowContext_);
}

std::shared_ptr<CardFlow> MainSBViewController::makeCardFlow() {
    return std::make_shared<CardFlow>(*flowContext_);
}

}  // namespace korvanta
