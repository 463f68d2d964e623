// Banks and plans of the EMI screen tests, and an owner that records what the EMI screens ask of it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/View.h"
#include "korvanta/EMI/EMICardViewControllerDelegate.h"
#include "korvanta/EMI/EMIFigures.h"
#include "korvanta/EMI/EMIPlanViewControllerDelegate.h"
#include "korvanta/EMI/EMIViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta::testing {

// The tenure serves as both the plan's id and its duration, so a test can find the chosen plan
// again by the number of months it passed in.
inline EmiPlanDetail plan(std::optional<double> emiAmount, const std::string& tenure,
                          std::optional<double> emiDiscount = std::nullopt,
                          std::optional<std::string> currency = "INR") {
    EmiPlanDetail p;
    p.emiAmount = emiAmount;
    p.tenureID = tenure;
    p.tenureDuration = tenure;
    p.emiDiscount = emiDiscount;
    p.currency = std::move(currency);
    // With an amount, the tenure must start with a number, since std::stod throws otherwise; 1700
    // over "6" gives 10200. Without an amount the tenure is not parsed and the total stays empty.
    p.total = emiAmount ? std::optional(*emiAmount * std::stod(tenure)) : std::nullopt;
    p.processingFeePercent = "13";
    p.emiProcessingFee = "199";
    return p;
}

// Tests that need other card flags or BINs overwrite those fields on the returned bank before
// configuring a screen.
inline EMIOptionCardNamePOJO bank(std::optional<std::string> name, const std::string& id,
                                  std::vector<EmiPlanDetail> plans, const std::string& type = "CRDC") {
    EMIOptionCardNamePOJO b;
    b.gtwName = std::move(name);
    b.emiPlanID = id;
    b.emiCardType = type;
    b.emiPlanDetails = std::move(plans);
    b.emiPlanVisa = "Y";
    b.emiPlanMastercard = "N";
    b.emiBins = "411111|438628";
    return b;
}

// Calls are recorded as they arrive and nothing is answered unprompted, so a test controls when a
// card lookup completes and can check the order of repeated calls.
class FakeEMIOwner : public CommonDelegate,
                     public EMIViewControllerDelegate,
                     public EMIPlanViewControllerDelegate,
                     public EMICardViewControllerDelegate {
  public:
    FakeEMIOwner() {
        // button and bar are declared last but have default initializers, so both exist before
        // this body runs. Sharing them with the base lets payEnabled() read the very button the
        // base holds.
        payBtn = button;
        bottomView = bar;
        // The height matters to the keyboard test: a keyboard 300 high less this 110 leaves an
        // inset of 190.
        bar->setFrame(kit::Rect(0, 0, 375, 110));
    }

    // ---- EMIViewControllerDelegate ----
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                      const std::optional<emiCardType>& cardType) override {
        shownPlans.push_back({emiOption, isPaymentOptionCard, cardType});
    }
    struct ShownPlans {
        std::optional<EMIOptionCardNamePOJO> bank;
        bool cardMode = false;
        std::optional<emiCardType> group;
    };
    std::vector<ShownPlans> shownPlans;

    // ---- EMIPlanViewControllerDelegate ----
    void didSelectEMIPlan(const std::optional<std::string>& emiPlanId,
                          const std::optional<EmiPlanDetail>& detail, const std::string& cardType) override {
        // A missing id or plan leaves its part empty but keeps the slashes, as in "//CRDC"; a full
        // choice reads "1301/6/CRDC".
        chosen.push_back(emiPlanId.value_or("") + "/" + (detail ? detail->tenureID.value_or("") : "") + "/" +
                         cardType);
    }
    StandingInstruction standingInstruction() const override { return si; }
    void setPayButtonTitle(PayButtonTitleKind kind) override { title = kind; }
    void setNetAmount(const std::map<std::string, std::string>& figures) override {
        netAmounts.push_back(figures);
    }
    void resetFees() override { ++feeResets; }
    void showAlert(const std::string&, const std::optional<std::string>& message,
                   const std::string&) override {
        // An alert without a message is stored as an empty string, so the size still counts each
        // alert.
        alerts.push_back(message.value_or(""));
    }
    std::vector<std::string> chosen;
    StandingInstruction si;
    std::optional<PayButtonTitleKind> title;
    std::vector<std::map<std::string, std::string>> netAmounts;
    int feeResets = 0;
    std::vector<std::string> alerts;

    // ---- EMICardViewControllerDelegate ----
    void validateCard(const std::string& cardNumber,
                      std::function<void(const ValidateCardModel&)> completion) override {
        lookups.push_back(cardNumber);
        // Held, not called: the test runs it to play the lookup's answer. A later lookup replaces
        // it, and while it is empty calling it would throw.
        lookupCompletion = std::move(completion);
    }
    void setEMIPlanIds(const std::string& planId, const std::string& tenureId) override {
        planIds = planId + "/" + tenureId;
    }
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string&, const std::string& cvvLessMid,
                             const std::string& paymentOption, bool) override {
        // The ids come last, from the latest setEMIPlanIds call, so that call must precede the
        // charge for them to show, as in "4111111111111111|Visa|CRDC|N|OPTEMI|1301/6".
        charges.push_back(cardNumber.reveal() + "|" + cardName + "|" + cardType + "|" + cvvLessMid + "|" +
                          paymentOption + "|" + planIds);
    }
    void didSelectEMIGroup(emiCardType group) override { groupsTapped.push_back(group); }
    std::vector<std::string> lookups;
    std::function<void(const ValidateCardModel&)> lookupCompletion;
    std::string planIds;
    std::vector<std::string> charges;
    std::vector<emiCardType> groupsTapped;

    // Both conditions must hold: a button that is enabled but still dimmed counts as locked.
    bool payEnabled() const { return button->isEnabled() && button->alpha() == 1.0; }
    std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>();
    std::shared_ptr<kit::View> bar = std::make_shared<kit::View>();
};

}  // namespace korvanta::testing
