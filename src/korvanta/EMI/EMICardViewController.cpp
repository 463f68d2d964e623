// EMICardViewController: the screen's view and its parts.
#include "korvanta/EMI/EMICardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EMICardViewController::loadView() { setView(makeStepScreenView("EMICardViewController", titleLbl)); }

void EMICardViewController::showCardNumberError(const std::optional<std::string>& /*cardName*/,
                                                const std::string& /*message*/) {}

}  // namespace korvanta
