// EMIViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EMIViewController::loadView() { setView(makeStepScreenView("EMIViewController", titleLbl)); }

}  // namespace korvanta
