// EMIPlanViewController: the EMI plan table.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMIPlanViewControllerDelegate.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// The EMI groups a tab stands for.
enum class emiCardType { CRDC, DBCRD, CRDLES, PL, NOCOST };

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMIPlanViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIPlanViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EMIPlanViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // True when the table was opened for a card rather than for a group.
    bool isPaymentOptionCard = false;
    // Re-evaluates the checkout's pay button; no plan can be chosen on this screen yet, so it stays
    // as the checkout set it.
    void updatePayButton();
    // Hands the chosen plan's amounts to the order summary; with no plan chosen there is nothing
    // to hand over.
    void applySelectedPlanAmount();

    // The group tabs and the one in front.
    std::vector<emiCardType> cardTypeArray;
    int selectedCardTypeIndex = 0;
    // What the table was set up with: the groups (group mode) or the card's EMI offer (card mode).
    std::optional<EmiOptionGroupingList> emiGroupingListObj;
    std::optional<std::string> selectedGroup;
    std::optional<EMIOptionCardNamePOJO> emiOption;
    std::string amount = "0.00";
    bool isSIEnabled = false;
    std::string allowNonSiTxns;
    // Group mode: the tables of the group `selectedCardType` of `groupingList`.
    void configure(const std::optional<EmiOptionGroupingList>& groupingList,
                   const std::optional<std::string>& selectedCardType, const std::string& amount);
    // Card mode: the plans of one card's EMI offer.
    void configure(const std::optional<EMIOptionCardNamePOJO>& emiOption, const std::string& amount,
                   bool isSIEnabled, const std::string& allowNonSiTxns);
    // The chosen bank and plan, each absent while nothing is chosen.
    std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>> selectedBankAndPlan() const;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> securedByStackV;
    std::shared_ptr<SecuredByView> securedByView;
    ~EMIPlanViewController() override;

    void loadView() override;

    // ---- Read by the checkout screen's EMI plan pay routine ----
    struct PlanInfo {
        std::string planId;
        std::string tenureId;
        std::string cardType;
        std::string siConsent;
    };
    // True unless a standing instruction needs a consent the customer has not given (then it says so).
    virtual bool checkSIConsent();
    virtual PlanInfo selectedPlanInfo() const;
};

}  // namespace korvanta
