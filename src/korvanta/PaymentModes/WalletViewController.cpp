// WalletViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/WalletViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

WalletViewController::~WalletViewController() { removeSecuredByFooter(termsView); }

void WalletViewController::loadView() {
    setView(makeStepScreenView("WalletViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

}  // namespace korvanta
