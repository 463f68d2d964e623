// WalletViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/WalletViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void WalletViewController::loadView() { setView(makeStepScreenView("WalletViewController", titleLbl)); }

}  // namespace korvanta
