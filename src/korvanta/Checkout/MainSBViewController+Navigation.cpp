// MainSBViewController: placing and removing sheets, what the step host asks of the checkout, the pay
// button's action by the step in front, and the header's actions with the cancel question.
#include "kit/AlertController.h"
#include "kit/Animation.h"
#include "kit/Layout.h"
#include "kit/UserDefaults.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/LanguageViewController.h"

namespace korvanta {

using namespace steps;

// Places and removes the checkout's sheets and passes header and pay button actions to whoever
// owns the step in front. A step's StepRule names its flow, and holding, releasing and proceeding
// all use the same lookup: the flow answers for its own steps, the checkout for the option list.
// StepHostContext works the other way, letting the step host question the checkout and report
// steps to it. Sheets are embedded in the root view and mostly slide away, while the alerts and
// the language picker are presented over the screen in front.
void MainSBViewController::embedChildScreen(const std::shared_ptr<kit::View>& sheetView, bool belowSafeArea) {
    auto root = viewIfLoaded();
    if (!root || !sheetView) return;
    // The sheet has to be in the root's tree before the constraints are activated, since a
    // constraint needs its two views to share an ancestor.
    root->addSubview(sheetView);
    // Left on, the autoresizing mask would add constraints of its own that clash with the ones
    // below.
    sheetView->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        belowSafeArea ? sheetView->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide().topAnchor())
                      : sheetView->topAnchor().constraintEqualTo(root->topAnchor()),
    });
    // Only the top edge depends on belowSafeArea; the other three reach the root's own edges
    // either way.
    kit::LayoutConstraint::activate({
        sheetView->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        sheetView->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        sheetView->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
}

namespace {

// Keeps plain references to the screen and its session, and a callback that captures the screen
// unguarded, so it must not outlive the screen that made it.
class StepHostContext final : public StepHost::Context {
  public:
    StepHostContext(MainSBViewController& screen, CheckoutSession& session,
                    std::function<void()> preparePayment)
        : screen_(screen), session_(session), preparePayment_(std::move(preparePayment)) {}

    bool offersModeChoice() const override {
        // Only a list of exactly one option rules out the choice; an empty list still counts as
        // offering one.
        return isAllPaymentTypes(session_.order().korvantaOrder()) &&
               session_.optionLists().paymentOptnsArray.size() != 1;
    }
    bool inLoginFlow() const override { return screen_.shouldShowLogin(); }
    bool billingAddressOn() const override { return billingOn(); }
    void stepCameToFront(const StepRule& rule) override {
        // A rule whose flow has no flow object and is not the checkout's own is passed over
        // without effect.
        if (PaymentFlow* flow = screen_.flows().flow(rule.flow))
            flow->cameToFront(rule.step);
        else if (rule.flow == StepFlow::checkout)
            screen_.paymentOptionsCameToFront();
    }
    bool cardFormComplete() const override { return screen_.cardFlow().cardFormComplete(); }
    void startOver() override {
        // The old sheets go first, then the earliest page the settings ask for is opened. With
        // both addresses on, only billing is opened here; with neither, routing by payment type
        // follows directly.
        screen_.removeAllChildScreens();
        if (billingOn())
            screen_.customerDetailsFlow().showBillingInfo();
        else if (shippingOn())
            screen_.customerDetailsFlow().showShippingInfo();
        else
            screen_.routeByPaymentType();
    }
    void forgetAddressChoice(CheckoutStep list) override {
        // Each address list clears only its own choice, and any other step leaves both as they
        // are.
        if (list == CheckoutStep::billingAddressList) session_.customer().selectedBillingDTO.reset();
        if (list == CheckoutStep::shippingAddressList) session_.customer().selectedShippingDTO.reset();
    }
    void releaseStep(CheckoutStep step) override { screen_.releaseStepScreen(step); }
    void payingStepShown() override { preparePayment_(); }

  private:
    MainSBViewController& screen_;
    CheckoutSession& session_;
    // Gets the payment web view ready, so that the pay tap only posts.
    std::function<void()> preparePayment_;
};

}  // namespace

std::unique_ptr<StepHost::Context> MainSBViewController::makeStepHostContext() {
    // The configuration is read when the callback runs, not when the context is made, so each
    // preparation uses the one current at that time.
    return std::make_unique<StepHostContext>(
        *this, session_, [this] { paymentWebViewHost().prepare(paymentWebViewConfiguration); });
}

void MainSBViewController::updateHeaderForCurrentStep() { stepHost_.updateHeaderForCurrentStep(); }
void MainSBViewController::setHeaderOnShow(CheckoutStep step) { stepHost_.setHeaderOnShow(step); }

namespace {

// The held screen's view out of the view tree, and the screen released.
template <class T>
void drop(std::shared_ptr<T>& holder) {
    if (holder) {
        if (auto v = holder->viewIfLoaded()) v->removeFromSuperview();
    }
    holder.reset();
}

}  // namespace

std::shared_ptr<kit::ViewController> MainSBViewController::heldStepScreen(CheckoutStep step) const {
    // Null comes back for a step without a rule and for a flow that nobody here answers for, and
    // the owner may also hold no screen, so callers have to test the result.
    const StepRule* rule = stepRule(step);
    if (!rule) return nullptr;
    if (PaymentFlow* flow = flows_->flow(rule->flow)) return flow->heldScreen(step);
    if (rule->flow == StepFlow::checkout) return paymentOptionVC;
    return nullptr;
}

void MainSBViewController::releaseStepScreen(CheckoutStep step) {
    const StepRule* rule = stepRule(step);
    if (!rule) return;
    // The same owner lookup as in heldStepScreen, so that a screen is released by whoever holds
    // it. The two have to change together.
    if (PaymentFlow* flow = flows_->flow(rule->flow))
        flow->release(step);
    else if (rule->flow == StepFlow::checkout)
        releaseHeldScreen(paymentOptionVC);
}

void MainSBViewController::proceed() {
    // The step host's value is cast back to a step. If no rule matches it, the press does nothing.
    const StepRule* rule = stepRule(static_cast<CheckoutStep>(stepHost_.currentStep()));
    if (!rule) return;
    if (PaymentFlow* flow = flows_->flow(rule->flow))
        flow->proceedFrom(rule->step);
    else if (rule->flow == StepFlow::checkout)
        setPayButtonEnabled(false);  // the option list: nothing is chosen yet
}

void MainSBViewController::actionForPayBtn() { proceed(); }

void MainSBViewController::removeAllChildScreens() {
    stepHost_.removeAllSteps();
    offersFlow().dismissPromotions();

    // Slides a sheet's panel down for 0.3 s and releases the sheet when the slide ends; the holder on
    // its owner (the checkout or a flow) stays set until then.
    auto slideDownAndRemove = [](const auto& owner, auto holder, auto slide) {
        // holder is a pointer to a member, which lets one helper serve different owners: the first
        // call reads viewDetailsVC on the checkout, the second accountVC on the sign-in flow. An
        // empty holder means there is nothing to slide.
        auto held = (*owner).*holder;
        if (!held) return;
        // The end of the slide reaches the owner through this weak pointer, so an animation still
        // running does not keep a closed checkout or its flow alive.
        std::weak_ptr<typename std::decay_t<decltype(owner)>::element_type> weakOwner = owner;
        kit::animate(
            0.3, 0, kit::animationCurveEaseIn, [held, slide] { ((*held).*slide)(); },
            [weakOwner, holder](bool) {
                if (auto owner = weakOwner.lock()) removeChildScreen(*owner, holder);
            });
    };
    // None of these calls waits for its slide to end, so the rest of the method runs while the
    // sheets are still moving.
    slideDownAndRemove(self(), &MainSBViewController::viewDetailsVC,
                       &ViewDetailsController::moveContainerOffScreen);
    slideDownAndRemove(flows_->signIn, &SignInFlow::accountVC, &AccountViewController::slideDown);
    slideDownAndRemove(flows_->netBanking, &NetBankingFlow::nbblVC, &NBBLViewController::slideDown);

    // The picker is presented rather than embedded, so it is dismissed instead of slid, and its
    // holder is cleared at once.
    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }

    slideDownAndRemove(flows_->card, &CardFlow::internationalVC, &InternationalCardViewController::slideDown);
    slideDownAndRemove(flows_->addressList, &AddressListFlow::editAddressVC,
                       &EditOneClickAddrController::slideDown);

    resetFees();

    // These two are released directly, without the slide the sheets above get.
    releaseHeldScreen(inAppUPIFlow().bhimMobileVC);
    releaseHeldScreen(inAppUPIFlow().quivoUPIBankAccountVC);
}

void MainSBViewController::showCancelTransactionAlert(std::function<void()> onConfirm) {
    auto alert = std::make_shared<kit::AlertController>("", "", kit::AlertControllerStyle::alert);
    // The alert is built with empty texts because the question is set here as attributed text,
    // which can carry the checkout's own font.
    alert->setAttributedMessage(
        kit::AttributedString(localized("CANCEL_TRANSACTION"), openSansFont(AppFontWeight::semibold, 16)));
    // Only "YES" runs the caller's action. "NO" has an empty handler, so the checkout carries on
    // as it was.
    alert->addAction({localized("YES"), kit::AlertActionStyle::defaultStyle, std::move(onConfirm)});
    alert->addAction({localized("NO"), kit::AlertActionStyle::destructive, {}});
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

// ---- Header actions ----

void MainSBViewController::actionForCloseButton() {
    // The alert keeps this closure while the question is open, so a strong pointer would hold the
    // checkout for as long. If the screen has gone by the time of "YES", nothing happens.
    auto weakSelf = this->weakSelf();
    showCancelTransactionAlert([weakSelf] {
        if (auto self = weakSelf.lock()) self->initiateAbort();
    });
}

// The payment web view's close button: on "YES" the gateway is asked for the outcome of a payment
// that may already be under way, rather than told to abort it.
void MainSBViewController::webViewCloseBtnPress() {
    auto weakSelf = this->weakSelf();
    showCancelTransactionAlert([weakSelf] {
        if (auto self = weakSelf.lock()) self->checkStatus();
    });
}

void MainSBViewController::actionForBackBtn() { stepHost_.goBack(); }
void MainSBViewController::actionForLanguageChange() { showLanguagePicker(); }
void MainSBViewController::actionForViewDetails() { showViewDetails(); }
void MainSBViewController::actionForAccountBtn() { signInFlow().showAccount(); }

// ---- Language ----

void MainSBViewController::showLanguagePicker() {
    auto picker = accountSBStoryboard()->instantiate<LanguageViewController>(
        LanguageViewController::storyboardIdentifier);
    // Assigned before the null test, so a picker that could not be made also clears any earlier
    // one from the holder.
    languageVC = picker;
    if (!picker) return;
    picker->delegate = self();
    picker->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(picker, true);
    // Marks the saved language in the picker, or "en" when none has been saved yet.
    picker->selectedLanguageCode =
        kit::UserDefaults::standard()->stringForKey(Localization().currentLanguageKey).value_or("en");
}

void MainSBViewController::didSelectLanguage(LanguageCode language) {
    // The picker goes before the languages are compared, so choosing the one already in use still
    // closes it.
    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }
    Localization localization;
    // Choosing the current language stops here, with no new setting and no refresh of the texts.
    if (std::string(rawValue(language)) == localization.currentLanguage()) return;
    localization.setLanguage(language);
    // Has to follow setLanguage, so that the texts are looked up in the new language.
    refreshLanguageTexts();
}

void MainSBViewController::closeLanguageView() {
    // The holder is already empty if a choice has closed the picker, and a second close then does
    // nothing. The language itself is not touched here.
    if (languageVC) {
        languageVC->dismiss(true);
        languageVC.reset();
    }
}

}  // namespace korvanta
