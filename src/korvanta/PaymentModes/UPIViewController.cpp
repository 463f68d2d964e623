// UPIViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/UPIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

UPIViewController::~UPIViewController() { removeSecuredByFooter(securedByView); }

void UPIViewController::loadView() {
    setView(makeStepScreenView("UPIViewController", titleLbl));
    securedByView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    upiIDTF = addStepScreenPart<UITextFieldX>(*viewIfLoaded(), "upiIDTF");
}

}  // namespace korvanta
