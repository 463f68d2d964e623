// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

}  // namespace korvanta
