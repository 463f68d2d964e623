// OneClickShippingAddrController: the screen's view and its parts.
#include "korvanta/Customer/OneClickShippingAddrController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void OneClickShippingAddrController::loadView() {
    setView(makeStepScreenView("OneClickShippingAddrController", titleLbl));
}

void OneClickShippingAddrController::configure(bool isShippingAddressDifferent) {
    this->isShippingAddressDifferent = isShippingAddressDifferent;
}

}  // namespace korvanta
