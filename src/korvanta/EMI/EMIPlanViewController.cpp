// EMIPlanViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIPlanViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EMIPlanViewController::loadView() { setView(makeStepScreenView("EMIPlanViewController", titleLbl)); }

void EMIPlanViewController::updatePayButton() {}
void EMIPlanViewController::applySelectedPlanAmount() {}

// No consent row and no plan can be chosen on this screen yet.
bool EMIPlanViewController::checkSIConsent() { return true; }
EMIPlanViewController::PlanInfo EMIPlanViewController::selectedPlanInfo() const { return {}; }

}  // namespace korvanta
