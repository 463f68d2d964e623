// OneClickBillingAddrController: the screen's view and its parts.
#include "korvanta/Customer/OneClickBillingAddrController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void OneClickBillingAddrController::loadView() {
    setView(makeStepScreenView("OneClickBillingAddrController", titleLbl));
    shippingAddrBtn = addStepScreenPart<kit::Button>(*viewIfLoaded(), "shippingAddrBtn");
}

}  // namespace korvanta
