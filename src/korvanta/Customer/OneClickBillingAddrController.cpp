// OneClickBillingAddrController: the screen's view and its parts.
#include "korvanta/Customer/OneClickBillingAddrController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

OneClickBillingAddrController::~OneClickBillingAddrController() { removeSecuredByFooter(termsView); }

void OneClickBillingAddrController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    shippingAddrBtn = addStepScreenPart<kit::Button>(*viewIfLoaded(), "shippingAddrBtn");
}

}  // namespace korvanta
