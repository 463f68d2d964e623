// StepHost: placing and removing step screens and the header from the step table.
#include "korvanta/Checkout/StepHost.h"

#include "kit/Image.h"
#include "kit/Layout.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/HeaderParts.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

using namespace steps;

// Tracks the step in front without storing it: the last subview of the container carries the step
// number in its tag, and that step's row decides how it is removed and what the header shows.
// Going back chains the two: the step in front is released through the context, then the container
// is read again and the header set for what it shows. Nothing here takes a view out of the
// container; the flow told by releaseStep() answers for that. attach() has to supply the container
// first, since without it embedding does nothing and the current step reads as 0.
StepHost::StepHost(std::unique_ptr<Context> context) : context_(std::move(context)) {}

void StepHost::attach(std::weak_ptr<kit::View> container, Header header) {
    container_ = std::move(container);
    header_ = std::move(header);
}

int StepHost::stepForTag(int tag) {
    const int step = tag - stepTagBase;
    // CheckoutStep has a fixed underlying type, so casting a number outside its list is well
    // defined and the lookup can reject it. Tag 209 gives 9, the card step; tag 0 gives -200,
    // which becomes 0 unless the table has such a row.
    return stepRule(static_cast<CheckoutStep>(step)) ? step : 0;
}

int StepHost::currentStep() const {
    auto container = container_.lock();
    if (!container || container->subviews().empty()) return 0;
    return stepForTag(container->subviews().back()->tag());
}

void StepHost::embedStepScreen(const std::shared_ptr<kit::View>& screenView) {
    auto container = container_.lock();
    if (!container || !screenView) return;
    // A screen whose content can pass the step's area scrolls it above its footer.
    scrollStepScreenContent(screenView);
    // Adding the view last is what makes it the step in front for currentStep().
    container->addSubview(screenView);
    screenView->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        screenView->leadingAnchor().constraintEqualTo(container->leadingAnchor()),
        screenView->trailingAnchor().constraintEqualTo(container->trailingAnchor()),
        screenView->topAnchor().constraintEqualTo(container->topAnchor()),
        screenView->bottomAnchor().constraintEqualTo(container->bottomAnchor()),
    });
    // Runs after the view is placed, so currentStep() already names the new step when the context
    // hears of it. Flows outside this list, such as bharatQR and inAppUPI, are not reported.
    if (const StepRule* rule = stepRule(static_cast<CheckoutStep>(stepForTag(screenView->tag())))) {
        switch (rule->flow) {
            case StepFlow::cards:
            case StepFlow::emi:
            case StepFlow::netBanking:
            case StepFlow::upi:
            case StepFlow::walletsAndPayLater:
                context_->payingStepShown();
                break;
            default:
                break;
        }
    }
}

void StepHost::removeStep(int step) {
    // Handled before the table lookup because 0 means no step in front: goBack() on an empty
    // container arrives here and restarts the checkout.
    if (step == 0) {
        context_->startOver();
        return;
    }
    const StepRule* rule = stepRule(static_cast<CheckoutStep>(step));
    if (!rule) return;
    switch (rule->removal) {
        case Removal::release:
            context_->releaseStep(rule->step);
            break;
        case Removal::releaseBillingChoice:
        case Removal::releaseShippingChoice:
            // The rule's own step tells the context which list's choice to forget, so one branch
            // serves billing and shipping.
            context_->forgetAddressChoice(rule->step);
            context_->releaseStep(rule->step);
            break;
        case Removal::dropViewKeepScreen:
            // The saved cards' holder keeps its screen; a new view is built when it shows again.
            context_->releaseStep(rule->step);
            break;
        case Removal::releaseCard:
            removeCardScreen();
            break;
        case Removal::releaseUPI:
            removeUPIScreen();
            break;
    }
}

void StepHost::removeAllSteps() {
    auto container = container_.lock();
    if (!container) return;
    // A copy of the list, since releasing a step may change the container's subviews while the
    // loop runs.
    const auto snapshot = container->subviews();
    for (const auto& v : snapshot) {
        const int step = stepForTag(v->tag());
        // Views without a step tag must be skipped: passing their 0 on to removeStep() would start
        // the checkout over.
        if (step != 0) removeStep(step);
    }
}

// The card and UPI holders detach their screens' field delegates before releasing them.
void StepHost::removeCardScreen() { context_->releaseStep(CheckoutStep::card); }

void StepHost::removeUPIScreen() {
    // removeAllSteps() does not refresh the header, so the logo has to be hidden here or it could
    // outlast its step.
    setHidden(header_.upiTitleImageV, true);
    context_->releaseStep(CheckoutStep::upi);
}

void StepHost::goBack() {
    removeStep(currentStep());
    updateHeaderForCurrentStep();
}

void StepHost::applyBackRule(BackRule rule) {
    switch (rule) {
        case BackRule::asBefore:
            break;
        case BackRule::hidden:
        case BackRule::shown:
            setHidden(header_.backBtnV, rule == BackRule::hidden);
            break;
        case BackRule::shownInLoginFlow:
            setHidden(header_.backBtnV, !context_->inLoginFlow());
            break;
        case BackRule::shownAfterBilling:
            // Hidden only when both are false, so either condition is enough to show the button.
            setHidden(header_.backBtnV, !context_->billingAddressOn() && !context_->inLoginFlow());
            break;
        case BackRule::shownWithBilling:
            setHidden(header_.backBtnV, !context_->billingAddressOn());
            break;
    }
}

// Title and enabled state are set independently: payNow and proceed change only the title, enabled
// only the state, and whatever a rule leaves out stays as the previous step left it.
void StepHost::applyPayRule(PayRule rule) {
    const auto& payBtn = header_.payBtn;
    switch (rule) {
        case PayRule::kept:
            break;
        case PayRule::proceed:
            setPayTitle(payBtn, "PROCEED");
            break;
        case PayRule::proceedEnabled:
        case PayRule::proceedDisabled:
            setPayTitle(payBtn, "PROCEED");
            setPayEnabled(payBtn, rule == PayRule::proceedEnabled);
            break;
        case PayRule::verifyDisabled:
            setPayTitle(payBtn, "VERIFY");
            setPayEnabled(payBtn, false);
            break;
        case PayRule::payNow:
            setPayTitle(payBtn, "PAY_NOW");
            break;
        case PayRule::payNowDisabled:
            setPayTitle(payBtn, "PAY_NOW");
            setPayEnabled(payBtn, false);
            break;
        case PayRule::payNowWhenCardComplete:
            setPayTitle(payBtn, "PAY_NOW");
            setPayEnabled(payBtn, context_->cardFormComplete());
            break;
        case PayRule::enabled:
            setPayEnabled(payBtn, true);
            break;
    }
}

void StepHost::updateHeaderForCurrentStep() {
    // These four lines are the baseline that the row then adjusts. BackRule::asBefore therefore
    // keeps the value set here, not the one from the previous step.
    setHidden(header_.backBtnV, !context_->offersModeChoice());
    setHidden(header_.titleLbl, false);
    setHidden(header_.accountBtnV, false);
    setHidden(header_.upiTitleImageV, true);

    const StepRule* rule = stepRule(static_cast<CheckoutStep>(currentStep()));
    if (!rule) return;  // no step: the title stays

    if (rule->titleKey) setStepTitle(header_.titleLbl, rule->titleKey);
    applyBackRule(rule->back);
    if (rule->hidesAccount) setHidden(header_.accountBtnV, true);
    applyPayRule(rule->pay);
    if (rule->logoTitle) {
        // The title text may have been set above; it is only hidden, and the next refresh shows it
        // again.
        setHidden(header_.titleLbl, true);
        if (auto logo = header_.upiTitleImageV.lock()) {
            logo->setHidden(false);
            logo->setImage(KRVUtilities::image("UPI", std::nullopt, kit::RenderingMode::alwaysTemplate));
        }
    }
    // Called last, so header changes the flow makes in response are not overwritten by the row.
    context_->stepCameToFront(*rule);
}

// Sets no baseline, unlike updateHeaderForCurrentStep(): parts the row doesn't mention keep their
// state, the logo is not touched and the flow is not told.
void StepHost::setHeaderOnShow(CheckoutStep step) {
    const StepRule* rule = stepRule(step);
    if (!rule) return;
    if (rule->titleKeyOnShow) setStepTitle(header_.titleLbl, rule->titleKeyOnShow);
    if (rule->buttonsOnShow) {
        applyBackRule(rule->back);
        setHidden(header_.accountBtnV, rule->hidesAccount);
    }
    applyPayRule(rule->payOnShow);
}

}  // namespace korvanta
