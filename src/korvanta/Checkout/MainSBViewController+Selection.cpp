// MainSBViewController: the choice of a payment option, the pay button's titles and the entry points
// the step screens, sheets and panels call back into.
#include <algorithm>

#include "kit/Animation.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/OptionRules.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

using namespace steps;

namespace {

// Kinds without a case of their own get "PROCEED_TO_PAY", so a newly added kind shows that title
// until it is given a case here.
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

// Makes the code the current choice and hands over to the flow its rule names. The button is reset
// to a disabled "PAY_NOW" first, so a title or enabled state the flow sets while showing its step
// is not overwritten by this reset. The code is stored before the banner update and the flow run,
// so both find the new choice in the session.
void MainSBViewController::paymentOptionSelected(const std::string& code) {
    setPayButtonTitle(PayButtonTitleKind::payNow);
    setPayButtonEnabled(false);
    TransactionValues& transaction = session_.transaction();
    transaction.selectedPaymentOptn = code;
    offersFlow().updatePromotionBanner();

    const OptionRule* rule = optionRule(code);
    // Only the fields a rule carries are written. A rule with a card type but no card name
    // replaces the type and leaves the name from the earlier choice in the transaction.
    if (rule) {
        if (rule->cardType) transaction.cardType = rule->cardType;
        if (rule->payOption) transaction.payOption = rule->payOption;
        if (rule->cardName) transaction.cardName = rule->cardName;
    }
    // A code without a rule, or a rule whose flow is not found, shows no step. The code still
    // stays selected, the button stays disabled and the header is still updated.
    if (PaymentFlow* flow = rule ? flows_->flow(rule->flow) : nullptr) flow->show(code);
    updateHeaderForCurrentStep();
}

// ---- Closing the sheets ----

namespace {

// Slides a held sheet's panel just below its bottom edge for 0.3 s; the sheet is released when the
// slide ends. A sheet that is not held is left alone.
template <class Sheet>
bool slideDownAndRelease(MainSBViewController& checkout, std::shared_ptr<Sheet> MainSBViewController::*holder,
                         void (Sheet::*slide)()) {
    // This copy goes into the animation block and keeps the sheet alive for the whole slide,
    // whatever happens to the holder.
    auto sheet = checkout.*holder;
    if (!sheet) return false;
    // The checkout is held weakly, so a running slide does not prolong its life. The pointer is to
    // the base class, hence the cast back in the completion.
    std::weak_ptr<kit::ViewController> weakCheckout = checkout.shared_from_this();
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn, [sheet, slide] { ((*sheet).*slide)(); },
        [weakCheckout, holder](bool) {
            auto self = std::dynamic_pointer_cast<MainSBViewController>(weakCheckout.lock());
            if (self) removeChildScreen(*self, holder);
        });
    // True means the slide has begun, not that it is over: the holder stays set until the
    // completion runs.
    return true;
}

}  // namespace

// Does nothing when no order summary sheet is held, so a repeated close after the release is
// harmless.
void MainSBViewController::didTappedOnCloseViewDetails() {
    slideDownAndRelease(*this, &MainSBViewController::viewDetailsVC,
                        &ViewDetailsController::moveContainerOffScreen);
}

namespace {

// The checkout screen as its flows see it.
class ScreenFlowContext final : public FlowContext,
                                public CheckoutHeader,
                                public StepStage,
                                public CheckoutPricing {
  public:
    // Both references are borrowed: the context must not be used after the screen that made it is
    // gone.
    ScreenFlowContext(MainSBViewController& screen, CheckoutSession& session)
        : screen_(screen), session_(session) {}

    CheckoutSession& session() override { return session_; }
    CheckoutGateway& gateway() override { return screen_.checkoutGateway(); }
    // Pricing, stage and header are all this one object, so the references handed out here last
    // exactly as long as the context.
    CheckoutPricing& pricing() override { return *this; }
    StepStage& stage() override { return *this; }
    CheckoutHeader& header() override { return *this; }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return screen_.shared_from_this(); }
    // The flows get a weak link, so a step screen that keeps it as its delegate does not hold the
    // checkout alive. The cast to the concrete screen is what gives access to its delegate
    // interface.
    std::weak_ptr<CommonDelegate> commonDelegate() override {
        return std::dynamic_pointer_cast<MainSBViewController>(screen_.shared_from_this());
    }

    void setPayButtonEnabled(bool enabled) override { screen_.setPayButtonEnabled(enabled); }
    void setPayButtonTitle(PayButtonTitleKind kind) override { screen_.setPayButtonTitle(kind); }

    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override {
        screen_.showAlert(title, message, buttonTitle);
    }
    void showToast(const std::optional<std::string>& message, ToastPosition position) override {
        screen_.showToast(message, position);
    }
    void openPaymentWebView() override { screen_.openPaymentWebView(); }

    // ---- Pricing ----
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion) override {
        // The charge object is looked up through the screen on each call, because it lives in the
        // flows, which are themselves built from this context and so do not exist when it is
        // constructed.
        screen_.checkoutCharge().getChargeToCustomer(cardNumber, cardName, cardType, customerToken,
                                                     cvvLessMid, paymentOption, removePromotion);
    }
    void resetFees() override { screen_.resetFees(); }
    void setNetAmount(const std::map<std::string, std::string>& figures) override {
        screen_.setNetAmount(figures);
    }

    // ---- The stage ----
    void embedStepScreen(const std::shared_ptr<kit::View>& view) override {
        screen_.stepHost().embedStepScreen(view);
    }
    void removeStep(CheckoutStep step) override { screen_.stepHost().removeStep(static_cast<int>(step)); }
    void embedChildScreen(const std::shared_ptr<kit::View>& view) override { screen_.embedChildScreen(view); }
    void embedChildScreenBelowSafeArea(const std::shared_ptr<kit::View>& view) override {
        // Differs from the plain embed above only in this flag.
        screen_.embedChildScreen(view, true);
    }
    void removeAllChildScreens() override { screen_.removeAllChildScreens(); }

    // ---- The header ----
    void setHeaderOnShow(CheckoutStep step) override { screen_.setHeaderOnShow(step); }
    // The title and the UPI image take turns in the title bar, so showing one goes with hiding the
    // other. The offer strip is hidden too, and a flow that wants it must show it again
    // afterwards.
    void showFormHeader() override {
        setHidden(screen_.titleLbl, false);
        setHidden(screen_.upiTitleImageV, true);
        setHidden(screen_.promotionView, true);
    }
    void setHeaderOpaque(bool opaque) override {
        // An opaque header uses the theme colour at full alpha, otherwise at 0.7. The outlets are
        // weak, so nothing happens before the designed view is loaded.
        if (auto header = screen_.headerView.lock())
            header->setBackgroundColor(
                ThemeManager::shared().appColor().withAlphaComponent(opaque ? 1.0 : 0.7));
    }
    void setBannerHidden(bool hidden) override { setHidden(screen_.promotionView, hidden); }
    void setBannerText(const std::string& text) override {
        if (auto label = screen_.promoCodeLbl.lock()) label->setText(text);
    }
    // Sets what the right end of the offer strip offers. Inviting shows the select button with a
    // chevron, removable shows the remove button with a cross, and fixed shows neither button nor
    // icon. At most one button is visible, which matters because the select button covers the
    // whole strip and would take taps meant for a banner that is already applied.
    void setBannerEnd(End end) override {
        setHidden(screen_.selectPromotionBtn, end != End::inviting);
        setHidden(screen_.removePromotionBtn, end != End::removable);
        if (auto icon = screen_.removePromotionsImageV.lock()) {
            icon->setHidden(end == End::fixed);
            if (end == End::fixed)
                icon->setImage(std::nullopt);
            else
                icon->setImage(kit::Image::systemNamed(end == End::removable ? "xmark" : "chevron.forward"));
            icon->setTintColor(ThemeManager::shared().fontColor());
        }
    }

  private:
    MainSBViewController& screen_;
    CheckoutSession& session_;
};

}  // namespace

// The context keeps a plain reference to this screen, so whoever holds the result must let it go
// no later than the screen.
std::unique_ptr<FlowContext> MainSBViewController::makeFlowContext() {
    return std::make_unique<ScreenFlowContext>(*this, session_);
}

// The flow context must have been made before this runs, as it is dereferenced here. The links are
// matched by position, and several share a signature, so swapping two of them would still compile.
// They capture the bare screen pointer and must not be called once the screen is destroyed.
std::unique_ptr<CheckoutFlows> MainSBViewController::makeFlows() {
    return std::make_unique<CheckoutFlows>(
        *flowContext_, CheckoutFlows::ScreenLinks{
                           [this] { routeByPaymentType(); }, [this] { showPaymentOptions(); },
                           [this](const std::string& code) { paymentOptionSelected(code); },
                           [this] { return shouldShowLogin(); }, [this] { return isSaveCardAllowed(); },
                           [this] {
                               // Works on a copy, so the gateway's CA file fills an empty setting
                               // without altering the screen's own configuration. A CA file
                               // already set there is kept. As this runs on each call, later
                               // changes to the configuration are picked up.
                               kit::WebViewConfiguration configuration = paymentWebViewConfiguration;
                               if (configuration.caFile.empty()) configuration.caFile = gatewayCAFile();
                               return configuration;
                           }});
}

// These accessors dereference the flows without a check, so they may be used only once makeFlows
// has delivered them. Although const, they return flows that can be changed, since constness of
// the screen does not reach through the pointers.
WalletFlow& MainSBViewController::walletFlow() const { return *flows_->wallet; }
OffersFlow& MainSBViewController::offersFlow() const { return *flows_->offers; }
NetBankingFlow& MainSBViewController::netBankingFlow() const { return *flows_->netBanking; }
UPIFlow& MainSBViewController::upiFlow() const { return *flows_->upi; }
CardFlow& MainSBViewController::cardFlow() const { return *flows_->card; }
CustomerDetailsFlow& MainSBViewController::customerDetailsFlow() const { return *flows_->customerDetails; }
AddressListFlow& MainSBViewController::addressListFlow() const { return *flows_->addressList; }
SignInFlow& MainSBViewController::signInFlow() const { return *flows_->signIn; }
InAppUPIFlow& MainSBViewController::inAppUPIFlow() const { return *flows_->inAppUPI; }
EMIFlow& MainSBViewController::emiFlow() const { return *flows_->emi; }
BharatQRFlow& MainSBViewController::bharatQRFlow() const { return *flows_->bharatQR; }
CheckoutCharge& MainSBViewController::checkoutCharge() { return flows_->charge; }

void MainSBViewController::startQuivoUPI() { inAppUPIFlow().startQuivoUPI(); }

}  // namespace korvanta
