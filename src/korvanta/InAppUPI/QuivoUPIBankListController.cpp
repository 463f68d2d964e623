// QuivoUPIBankListController: the screen's view and its parts.
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void QuivoUPIBankListController::loadView() {
    setView(makeStepScreenView("QuivoUPIBankListController", titleLbl));
}

}  // namespace korvanta
