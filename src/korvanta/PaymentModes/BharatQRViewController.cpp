// BharatQRViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/BharatQRViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void BharatQRViewController::loadView() { setView(makeStepScreenView("BharatQRViewController", titleLbl)); }

}  // namespace korvanta
