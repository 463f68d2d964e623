// EMICardViewController: the screen's view and its parts.
#include "korvanta/EMI/EMICardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

EMICardViewController::~EMICardViewController() { removeSecuredByFooter(termsView); }

void EMICardViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

void EMICardViewController::configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                      const std::optional<EmiPlanDetail>& planDetail, bool showTokenize) {
    emiOptionObj = emiOption;
    selectedPlanDetail = planDetail;
    this->showTokenize = showTokenize;
}

// The card form is not laid out yet: nothing may be paid.
bool EMICardViewController::validateCardForm() { return false; }
EMICardViewController::CardDetails EMICardViewController::cardDetails() const { return {}; }

void EMICardViewController::showCardNumberError(const std::optional<std::string>& /*cardName*/,
                                                const std::string& /*message*/) {}

}  // namespace korvanta
