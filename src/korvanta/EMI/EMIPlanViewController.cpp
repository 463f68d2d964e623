// EMIPlanViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIPlanViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

EMIPlanViewController::~EMIPlanViewController() { removeSecuredByFooter(securedByView); }

void EMIPlanViewController::loadView() {
    setView(makeStepScreenView("EMIPlanViewController", titleLbl));
    securedByView = addStepScreenFooter(*viewIfLoaded(), securedByStackV, "securedByStackV");
}

void EMIPlanViewController::updatePayButton() {}
void EMIPlanViewController::applySelectedPlanAmount() {}

}  // namespace korvanta
