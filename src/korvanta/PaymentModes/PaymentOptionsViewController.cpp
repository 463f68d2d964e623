// PaymentOptionsViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"

#include "korvanta/Checkout/StepScreenView.h"

namespace korvanta {

void PaymentOptionsViewController::loadView() {
    setView(makeStepScreenView("PaymentOptionsViewController", titleLbl));
}

}  // namespace korvanta
