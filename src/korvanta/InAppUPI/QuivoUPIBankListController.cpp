// QuivoUPIBankListController: the screen's view and its parts.
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

QuivoUPIBankListController::~QuivoUPIBankListController() { removeSecuredByFooter(termsView); }

void QuivoUPIBankListController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termsAndConditionsView, "termsAndConditionsView");
}

}  // namespace korvanta
