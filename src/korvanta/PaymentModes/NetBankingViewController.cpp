// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

NetBankingViewController::~NetBankingViewController() { removeSecuredByFooter(termsView); }

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

}  // namespace korvanta
