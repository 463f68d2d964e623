// BankListViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/BankListViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

BankListViewController::~BankListViewController() { removeSecuredByFooter(termsView); }

void BankListViewController::loadView() {
    setView(makeStepScreenView("BankListViewController", titleLbl));
    bankListTableView = addStepScreenPart<kit::TableView>(*viewIfLoaded(), "bankListTableView");
    termsView = addStepScreenFooter(*viewIfLoaded(), termsAndConditionsView, "termsAndConditionsView");
}

}  // namespace korvanta
