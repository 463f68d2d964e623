// EMIFlow: the EMI screens, pricing a plan and paying with it.
#include "korvanta/Checkout/Flows/EMIFlow.h"

#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Holds a new screen from its storyboard in `holder` (releasing the one it replaces), tags its view for
// `step` and links it back to the flow. False, with the holder absent, when the storyboard has none.
template <class T>
bool createEMIScreen(std::shared_ptr<T>& holder, CheckoutStep step, EMIFlow& flow, FlowContext& context) {
    holder = instantiateScreen<T>();
    if (!holder) return false;
    const auto& settings = currentMerchantSettings;
    // The `requires` tests are settled at compile time for each screen class: a class without the
    // member skips the line, and one that gains a member of this name is filled here with no other
    // change. Without merchant settings the value is absent, not left as it was.
    if constexpr (requires { holder->maxCardLengthSetting; })
        holder->maxCardLengthSetting = settings ? settings->maxCardLength : std::nullopt;
    if constexpr (requires { holder->siAutoCheckSetting; })
        holder->siAutoCheckSetting = settings ? settings->setting_si_autocheck : std::nullopt;
    holder->view()->setTag(tagOf(step));
    // The link is weak because the flow holds the screen strongly, and a strong link back would
    // keep both alive for good. weak_from_this() is empty unless a shared_ptr owns the flow, so a
    // flow made on the stack would leave its screens without a delegate.
    holder->delegate = flow.weak_from_this();
    if constexpr (requires { holder->commonDelegate; }) holder->commonDelegate = context.commonDelegate();
    return true;
}

}  // namespace

EMIFlow::EMIFlow(FlowContext& context, CardFlow& cards) : context_(context), cards_(cards) {}

// ---- Showing ----

void EMIFlow::showEMI() {
    // A reference to the member, so that the new screen lands in the flow's holder and not in a
    // local copy.
    auto& screen = emiVC;
    if (!createEMIScreen(screen, CheckoutStep::emi, *this, context_)) return;
    screen->configure(context_.session().optionLists().emiOptionGroupingList);
    context_.stage().embedStepScreen(screen->view());
    context_.header().setHeaderOnShow(CheckoutStep::emi);
}

// `isPaymentOptionCard` decides which arguments count. Card mode prices the single `emiOption` and
// ignores `cardType`; group mode reads the whole grouping list from the session, opens on
// `cardType` and ignores `emiOption`.
void EMIFlow::showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                           const std::optional<emiCardType>& cardType) {
    context_.header().setHeaderOnShow(CheckoutStep::emiPlans);
    auto& screen = emiPlanVC;
    if (!createEMIScreen(screen, CheckoutStep::emiPlans, *this, context_)) return;
    // The mode is remembered on the screen, since proceedFromPlans() reads it back later to choose
    // between paying at once and asking for a card.
    screen->isPaymentOptionCard = isPaymentOptionCard;
    context_.stage().embedStepScreen(screen->view());
    const OrderValues& order = context_.session().order();
    // Only the exact text "on" counts as a saved standing instruction; an empty or differently
    // written value is passed as false.
    if (isPaymentOptionCard)
        screen->configure(emiOption, order.amount, order.saveSiDetails == "on", order.allowNonSiTxns);
    else
        screen->configure(context_.session().optionLists().emiOptionGroupingList, cardType, order.amount);
}

void EMIFlow::showEMICard() {
    context_.header().setHeaderOnShow(CheckoutStep::emiCard);
    // The plan table stays below; its tabs and choice go with the card.
    auto plans = emiPlanVC;
    auto& screen = emiCardVC;
    if (!createEMIScreen(screen, CheckoutStep::emiCard, *this, context_)) return;
    // Without a plan table the card entry gets no tabs and index 0, so the index points at a tab
    // only when the array is not empty.
    screen->cardTypeArray = plans ? plans->cardTypeArray : std::vector<emiCardType>{};
    screen->selectedCardTypeIndex = plans ? plans->selectedCardTypeIndex : 0;
    context_.stage().embedStepScreen(screen->view());
    // Bank and plan are both taken from the table, or are both absent when none is held, and
    // configure() has to accept either case.
    const auto [bank, plan] =
        plans ? plans->selectedBankAndPlan()
              : std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>>{};
    screen->configure(bank, plan, shouldShowTokenize());
}

// The rule is the cards flow's own, so the EMI card form follows whatever that flow decides.
bool EMIFlow::shouldShowTokenize() const { return cards_.isSaveCardAllowed(); }

// ---- Paying ----

void EMIFlow::proceedFromPlans() {
    // The holder is copied, here and in the methods below, so that the screen outlives the call
    // even if something it triggers releases the member.
    auto plans = emiPlanVC;
    if (plans && plans->isPaymentOptionCard)
        payWithEMIPlan();
    else
        showEMICard();
}

void EMIFlow::payWithEMIPlan() {
    auto plans = emiPlanVC;
    // The consent check comes before the first write to the transaction, so a customer who is
    // stopped here leaves the earlier values as they were.
    if (!plans || !plans->checkSIConsent()) return;
    auto card = cards_.cardVC;
    CardViewController::CardDetails details = card ? card->cardDetails() : CardViewController::CardDetails{};
    const EMIPlanViewController::PlanInfo info = plans->selectedPlanInfo();
    // A reference into the session: the assignments below change the transaction itself, which is
    // what the payment form is filled from.
    TransactionValues& t = context_.session().transaction();
    t.emiPlanId = info.planId;
    t.emiTenureId = info.tenureId;
    t.cardType = info.cardType;
    t.siCardCheckFlag = info.siConsent;
    t.payOption = std::string(optionCode::emi);
    t.selectedPaymentOptn = std::string(optionCode::emi);
    // The card fields are moved out, so `details.number` and its neighbours must not be read after
    // this. The brand name and the save choice are still needed below and are not moved.
    t.cardNumber = std::move(details.number);
    t.cardCVV = std::move(details.cvv);
    t.expiryMonth = std::move(details.expiryMonth);
    t.expiryYear = std::move(details.expiryYear);
    t.saveCard = details.saveCard;
    // The same lower-casing and lookup are used in priceCardPlanAgain() and didSelectEMIPlan(), so
    // the card is paid under the name it was priced with.
    t.cardName = cardBrandDisplayName(kit::lowercased(details.brandName));
    // This has to be last, since opening the web view posts the transaction as it stands at that
    // moment.
    context_.openPaymentWebView();
}

void EMIFlow::payWithEMICard() {
    auto screen = emiCardVC;
    if (!screen || !screen->validateCardForm()) return;
    EMICardViewController::CardDetails details = screen->cardDetails();
    // The reference points into the screen, which the local `screen` pointer keeps alive to the
    // end of the method.
    const auto& bank = screen->emiOptionObj;
    TransactionValues& t = context_.session().transaction();
    t.cardNumber = std::move(details.number);
    t.cardName = details.cardName;
    t.cardCVV = std::move(details.cvv);
    t.expiryMonth = std::move(details.expiryMonth);
    t.expiryYear = std::move(details.expiryYear);
    t.cardType = bank ? bank->emiCardType.value_or("") : "";
    // The plan id belongs to the bank and the tenure to the chosen plan row. Each is set to absent
    // when its source is missing, so nothing from an earlier choice goes out with this payment.
    t.emiPlanId = bank ? bank->emiPlanID : std::nullopt;
    t.emiTenureId = screen->selectedPlanDetail ? screen->selectedPlanDetail->tenureID : std::nullopt;
    t.saveCard = screen->saveCard;
    // No consent box is shown on this way: no consent answer goes with the transaction.
    t.siCardCheckFlag.clear();
    t.payOption = std::string(optionCode::emi);
    t.selectedPaymentOptn = std::string(optionCode::emi);
    context_.openPaymentWebView();
}

// ---- Pricing again ----

bool EMIFlow::chargeEMICardAgain(bool removePromotion) {
    auto screen = emiCardVC;
    if (!screen) return false;
    const auto details = screen->cardDetails();
    // The test stands before the writes below, so a refusal leaves the plan ids untouched. Six
    // characters return false, seven go on if the brand is known too.
    if (details.number.size() < 7 || details.cardName.empty()) return false;
    const auto& bank = screen->emiOptionObj;
    const auto& plan = screen->selectedPlanDetail;
    TransactionValues& t = context_.session().transaction();
    t.emiPlanId = bank ? bank->emiPlanID : std::nullopt;
    t.emiTenureId = plan ? plan->tenureID : std::nullopt;
    // The request has no argument for the plan, so the ids are put in the transaction before it.
    // The empty text stands in the customer token's place and "N" in that of `cvvLessMid`.
    context_.pricing().getChargeToCustomer(details.number, details.cardName,
                                           bank ? bank->emiCardType.value_or("") : "", "", "N",
                                           std::string(optionCode::emi), removePromotion);
    // True says that the price was asked for, not that it was granted; a refusal of the charge
    // arrives later through priceRefused().
    return true;
}

void EMIFlow::priceCardPlanAgain(bool removePromotion) {
    auto plans = emiPlanVC;
    if (!plans || !plans->selectedEmiPlanDetail) return;
    const auto info = plans->selectedPlanInfo();
    TransactionValues& t = context_.session().transaction();
    t.emiPlanId = info.planId;
    // The guard at the top has made sure that a plan is chosen, so it can be read here without
    // another test.
    t.emiTenureId = plans->selectedEmiPlanDetail->tenureID;
    auto card = cards_.cardVC;
    const auto details = card ? card->cardDetails() : CardViewController::CardDetails{};
    context_.pricing().getChargeToCustomer(
        details.number, cardBrandDisplayName(kit::lowercased(details.brandName)), info.cardType, "", "N",
        std::string(optionCode::emi), removePromotion);
}

// ---- The plan table ----

void EMIFlow::didSelectEMIPlan(const std::optional<std::string>& emiPlanId,
                               const std::optional<EmiPlanDetail>& planDetail, const std::string& cardType) {
    // Choosing a row overwrites both ids, and a selection without plan detail clears the tenure.
    // The last argument below is false, so the offer is kept when a plan is picked.
    TransactionValues& t = context_.session().transaction();
    t.emiPlanId = emiPlanId;
    t.emiTenureId = planDetail ? planDetail->tenureID : std::nullopt;
    // The table was opened from card entry: the typed card is priced with the plan.
    auto card = cards_.cardVC;
    const auto details = card ? card->cardDetails() : CardViewController::CardDetails{};
    context_.pricing().getChargeToCustomer(details.number,
                                           cardBrandDisplayName(kit::lowercased(details.brandName)), cardType,
                                           "", "N", std::string(optionCode::emi), false);
}

EMIPlanViewControllerDelegate::StandingInstruction EMIFlow::standingInstruction() const {
    const StandingInstructionValues& si = context_.session().standingInstruction();
    // The values are matched by position, so their order must follow the fields of
    // StandingInstruction.
    return {si.siType, si.siFrequencyType, si.siBillCycle, si.siAmount};
}

void EMIFlow::setPayButtonTitle(PayButtonTitleKind kind) { context_.setPayButtonTitle(kind); }

void EMIFlow::setNetAmount(const std::map<std::string, std::string>& figures) {
    context_.pricing().setNetAmount(figures);
}

void EMIFlow::resetFees() { context_.pricing().resetFees(); }

void EMIFlow::showAlert(const std::string& title, const std::optional<std::string>& message,
                        const std::string& buttonTitle) {
    context_.showAlert(title, message, buttonTitle);
}

// ---- The card entry ----

void EMIFlow::validateCard(const std::string& cardNumber,
                           std::function<void(const ValidateCardModel& model)> completion) {
    cards_.validateCard(cardNumber, std::move(completion));
}

void EMIFlow::setEMIPlanIds(const std::string& emiPlanId, const std::string& emiTenureId) {
    TransactionValues& t = context_.session().transaction();
    // An empty string is stored here as a value that is present, unlike the absent value the other
    // methods write when there is no plan.
    t.emiPlanId = emiPlanId;
    t.emiTenureId = emiTenureId;
}

void EMIFlow::getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                  const std::string& cardType, const std::string& customerToken,
                                  const std::string& cvvLessMid, const std::string& paymentOption,
                                  bool removePromotion) {
    context_.pricing().getChargeToCustomer(cardNumber, cardName, cardType, customerToken, cvvLessMid,
                                           paymentOption, removePromotion);
}

void EMIFlow::didSelectEMIGroup(emiCardType group) {
    // The plan table underneath shows the tapped group, its plan dropped before it comes to the front
    // again: coming to the front re-applies a chosen plan's price.
    auto plans = emiPlanVC;
    if (plans)
        plans->configure(context_.session().optionLists().emiOptionGroupingList, group,
                         context_.session().order().amount);
    // The tap came from the card step that goes away here, so the lines below use only the pricing
    // and the local pointer to the plan table.
    context_.stage().removeStep(CheckoutStep::emiCard);
    // The fees shown still belong to the plan of the group that was left.
    context_.pricing().resetFees();
    if (plans) plans->updatePayButton();
}

void EMIFlow::emiCardCharged(const std::string& cardName) {
    if (auto& card = emiCardVC) card->showCardNumberError(cardName, "");
}

void EMIFlow::emiCardChargeRefused(const std::string& message) {
    if (auto& card = emiCardVC) card->showCardNumberError(std::nullopt, message);
    showSelectedPlanAmount();
}

void EMIFlow::showSelectedPlanAmount() {
    if (auto& plans = emiPlanVC) plans->applySelectedPlanAmount();
}

// ---- Its screens ----

void EMIFlow::cameToFront(CheckoutStep step) {
    // Only the plan table has a button and an amount to restore, so the other steps return at
    // once.
    if (step != CheckoutStep::emiPlans) return;
    if (auto& plans = emiPlanVC) {
        plans->updatePayButton();
        plans->applySelectedPlanAmount();
    }
}

void EMIFlow::registerScreens() {
    // These are the three classes createEMIScreen() is used with; a further screen of this flow
    // needs its own line.
    registerScreen<EMIViewController>();
    registerScreen<EMIPlanViewController>();
    registerScreen<EMICardViewController>();
}

// The result tells only whether a table is held: it is true even when no plan is chosen and
// priceCardPlanAgain() therefore sends nothing.
bool EMIFlow::priceCardPlanIfShown(bool removePromotion) {
    if (!emiPlanVC) return false;
    priceCardPlanAgain(removePromotion);
    return true;
}

// ---- As a PaymentFlow ----

void EMIFlow::show(const std::string&) { showEMI(); }

// The group chooser has no case here, since a group is picked by tapping it and not with the pay
// button.
void EMIFlow::proceedFrom(CheckoutStep step) {
    if (step == CheckoutStep::emiPlans)
        proceedFromPlans();
    else if (step == CheckoutStep::emiCard)
        payWithEMICard();
}

void EMIFlow::priced(const std::string&, const std::string& cardName) { emiCardCharged(cardName); }

bool EMIFlow::priceRefused(const std::string&, const std::string& message) {
    // The error line needs a text, because emiCardCharged() passes an empty one to mean that there
    // is no error.
    emiCardChargeRefused(message.empty() ? "Please enter valid data" : message);
    return true;
}

void EMIFlow::priceChosenAgain(const std::string&, bool removePromotion) {
    // With five digits typed chargeEMICardAgain() returns false: if the offer is being removed the
    // chosen plan's amount is shown, otherwise nothing changes. With a complete card the new price
    // comes with the answer.
    if (!chargeEMICardAgain(removePromotion) && removePromotion) showSelectedPlanAmount();
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> EMIFlow::heldScreen(CheckoutStep step) const {
    // Null means either that the step is not this flow's or that its screen is not held at
    // present.
    if (step == CheckoutStep::emi) return emiVC;
    if (step == CheckoutStep::emiPlans) return emiPlanVC;
    if (step == CheckoutStep::emiCard) return emiCardVC;
    return nullptr;
}

// The steps must match those of heldScreen(), or a screen could be found for a step and not be let
// go with it.
void EMIFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::emi)
        releaseHeldScreen(emiVC);
    else if (step == CheckoutStep::emiPlans)
        releaseHeldScreen(emiPlanVC);
    else if (step == CheckoutStep::emiCard)
        releaseHeldScreen(emiCardVC);
}

}  // namespace korvanta
