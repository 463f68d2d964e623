// BHIMMobileVerificationController: the screen's view and its parts.
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void BHIMMobileVerificationController::loadView() { setView(makeStepScreenView()); }

}  // namespace korvanta
