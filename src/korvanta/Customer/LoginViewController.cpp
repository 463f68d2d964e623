// LoginViewController: the screen's view and its parts.
#include "korvanta/Customer/LoginViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void LoginViewController::loadView() { setView(makeStepScreenView("LoginViewController", titleLbl)); }

void LoginViewController::updateProceedButton() {}

}  // namespace korvanta
