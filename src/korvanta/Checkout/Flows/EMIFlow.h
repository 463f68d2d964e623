// EMIFlow: payment in instalments: the EMI group chooser, the plan table in its group and card modes,
// the EMI card entry, pricing a plan and paying with it. The card lookup is the cards flow's.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as its screens link back
// to it weakly as their delegate); the flow holds its context and the cards flow by reference (both
// outlive it) and keeps its screens in the context's held screens (emiVC, emiPlanVC, emiCardVC), where
// the step table's rows release them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/EMI/EMICardViewControllerDelegate.h"
#include "korvanta/EMI/EMIFigures.h"
#include "korvanta/EMI/EMIPlanViewControllerDelegate.h"
#include "korvanta/EMI/EMIViewControllerDelegate.h"

namespace korvanta {

class CardFlow;
class FlowContext;

class EMICardViewController;
class EMIPlanViewController;
class EMIViewController;

class EMIFlow : public PaymentFlow,
                public EMIViewControllerDelegate,
                public EMIPlanViewControllerDelegate,
                public EMICardViewControllerDelegate,
                public std::enable_shared_from_this<EMIFlow> {
  public:
    EMIFlow(FlowContext& context, CardFlow& cards);
    ~EMIFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<EMIViewController> emiVC;
    std::shared_ptr<EMIPlanViewController> emiPlanVC;
    std::shared_ptr<EMICardViewController> emiCardVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;
    // The plan table in front again: its pay button and the chosen plan's amount are set again.
    void cameToFront(CheckoutStep step) override;

    // ---- Showing ----
    // The EMI option was chosen: the group chooser as the step in front, pay disabled.
    void showEMI();
    // The plan table over the step in front: a group's (from the chooser) or the typed card's bank's.
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                      const std::optional<emiCardType>& cardType) override;
    // The card entry for the plan chosen on the plan table, with its tabs.
    void showEMICard();
    // Saving the card is offered unless the vault is off or the order has no customer id.
    bool shouldShowTokenize() const;

    // ---- Paying ----
    // The pay button on the plan table: card mode pays with the typed card, group mode shows card entry.
    void proceedFromPlans();
    // Each checks its screen's input first (consent, card form) and changes nothing when it fails.
    void payWithEMIPlan();
    void payWithEMICard();

    // ---- Pricing again after an offer changed ----
    // The typed EMI card with its plan; false (nothing sent) without a number of seven digits or more
    // and a brand.
    bool chargeEMICardAgain(bool removePromotion);
    // The card screen's card with the plan chosen for it; nothing without a chosen plan.
    void priceCardPlanAgain(bool removePromotion);
    // The charge answer for the EMI card entry: a priced number shows its card name and no error; a
    // refused one shows `message`, and the plan table shows the chosen plan's amount again.
    void emiCardCharged(const std::string& cardName);
    void emiCardChargeRefused(const std::string& message);
    // The plan table, when held, shows the chosen plan's amount again.
    void showSelectedPlanAmount();

    // ---- EMIPlanViewControllerDelegate ----
    void didSelectEMIPlan(const std::optional<std::string>& emiPlanId,
                          const std::optional<EmiPlanDetail>& planDetail,
                          const std::string& cardType) override;
    StandingInstruction standingInstruction() const override;
    void setPayButtonTitle(PayButtonTitleKind kind) override;
    void setNetAmount(const std::map<std::string, std::string>& figures) override;
    void resetFees() override;
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override;

    // ---- EMICardViewControllerDelegate ----
    void validateCard(const std::string& cardNumber,
                      std::function<void(const ValidateCardModel& model)> completion) override;
    void setEMIPlanIds(const std::string& emiPlanId, const std::string& emiTenureId) override;
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion) override;
    void didSelectEMIGroup(emiCardType group) override;

    // Prices the plan shown for the typed card again; false when no plan table is held.
    bool priceCardPlanIfShown(bool removePromotion);

    // ---- As a PaymentFlow ----
    void show(const std::string& code) override;
    void proceedFrom(CheckoutStep step) override;
    void priced(const std::string& option, const std::string& cardName) override;
    bool priceRefused(const std::string& option, const std::string& message) override;
    // The EMI card again; without the offer, the chosen plan's amount when the card is not complete.
    void priceChosenAgain(const std::string& option, bool removePromotion) override;

  private:
    FlowContext& context_;
    CardFlow& cards_;
};

}  // namespace korvanta
