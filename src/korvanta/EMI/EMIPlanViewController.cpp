// EMIPlanViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIPlanViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

EMIPlanViewController::~EMIPlanViewController() { removeSecuredByFooter(securedByView); }

void EMIPlanViewController::loadView() {
    setView(makeStepScreenView());
    securedByView = addStepScreenFooter(*viewIfLoaded(), securedByStackV, "securedByStackV");
}

void EMIPlanViewController::updatePayButton() {}
void EMIPlanViewController::applySelectedPlanAmount() {}

void EMIPlanViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList,
                                      const std::optional<std::string>& selectedCardType,
                                      const std::string& amount) {
    emiGroupingListObj = groupingList;
    selectedGroup = selectedCardType;
    this->amount = amount;
}

void EMIPlanViewController::configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                      const std::string& amount, bool isSIEnabled,
                                      const std::string& allowNonSiTxns) {
    this->emiOption = emiOption;
    this->amount = amount;
    this->isSIEnabled = isSIEnabled;
    this->allowNonSiTxns = allowNonSiTxns;
}

std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>>
EMIPlanViewController::selectedBankAndPlan() const {
    return {};
}
// No consent row and no plan can be chosen on this screen yet.
bool EMIPlanViewController::checkSIConsent() { return true; }
EMIPlanViewController::PlanInfo EMIPlanViewController::selectedPlanInfo() const { return {}; }

}  // namespace korvanta
