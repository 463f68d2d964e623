// PLOTPViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/PLOTPViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void PLOTPViewController::loadView() { setView(makeStepScreenView("PLOTPViewController", titleLbl)); }

}  // namespace korvanta
