// PaymentOptionsViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

PaymentOptionsViewController::~PaymentOptionsViewController() { removeSecuredByFooter(termsView); }

void PaymentOptionsViewController::loadView() {
    setView(makeStepScreenView("PaymentOptionsViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

}  // namespace korvanta
