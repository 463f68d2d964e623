// PaymentOptionsViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void PaymentOptionsViewController::loadView() {
    setView(makeStepScreenView("PaymentOptionsViewController", titleLbl));
}

}  // namespace korvanta
