// OneClickShippingAddrController: the screen's view and its parts.
#include "korvanta/Customer/OneClickShippingAddrController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

OneClickShippingAddrController::~OneClickShippingAddrController() { removeSecuredByFooter(termsView); }

void OneClickShippingAddrController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

void OneClickShippingAddrController::configure(bool isShippingAddressDifferent) {
    this->isShippingAddressDifferent = isShippingAddressDifferent;
}

}  // namespace korvanta
