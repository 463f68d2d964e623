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

void UPIViewController::configure(const std::vector<CardNameObjectPOJO>& upiApps, bool isSIEnabled,
                                  const std::string& allowNonSiTxns) {
    this->upiApps = upiApps;
    this->isSIEnabled = isSIEnabled;
    this->allowNonSiTxns = allowNonSiTxns;
}

// Neither an address check nor an app choice is laid out on this screen yet: nothing to pay.
std::optional<std::map<std::string, std::string>> UPIViewController::paymentParameters() {
    return std::nullopt;
}

}  // namespace korvanta
