// UPIViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/UPIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void UPIViewController::loadView() {
    setView(makeStepScreenView("UPIViewController", titleLbl));
    upiIDTF = addStepScreenPart<UITextFieldX>(*viewIfLoaded(), "upiIDTF");
}

// Neither an address check nor an app choice is laid out on this screen yet: nothing to pay.
std::optional<std::map<std::string, std::string>> UPIViewController::paymentParameters() {
    return std::nullopt;
}

}  // namespace korvanta
