// LoginViewController: the screen's view and its parts.
#include "korvanta/Customer/LoginViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

LoginViewController::~LoginViewController() { removeSecuredByFooter(termsView); }

void LoginViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

void LoginViewController::updateProceedButton() {}

}  // namespace korvanta
