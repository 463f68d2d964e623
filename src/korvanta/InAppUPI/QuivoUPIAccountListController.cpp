// QuivoUPIAccountListController: the screen's view and its parts.
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void QuivoUPIAccountListController::loadView() { setView(makeStepScreenView()); }

}  // namespace korvanta
