// UPIViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/UPIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void UPIViewController::loadView() {
    setView(makeStepScreenView("UPIViewController", titleLbl));
    upiIDTF = addStepScreenPart<UITextFieldX>(*viewIfLoaded(), "upiIDTF");
}

}  // namespace korvanta
