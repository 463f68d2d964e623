// EMIPlanViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIPlanViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EMIPlanViewController::loadView() { setView(makeStepScreenView("EMIPlanViewController", titleLbl)); }

void EMIPlanViewController::updatePayButton() {}
void EMIPlanViewController::applySelectedPlanAmount() {}

}  // namespace korvanta
