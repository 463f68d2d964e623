// ShippingInfoViewController: the screen's view and its parts.
#include "korvanta/Customer/ShippingInfoViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void ShippingInfoViewController::loadView() {
    setView(makeStepScreenView("ShippingInfoViewController", titleLbl));
}

void ShippingInfoViewController::configure(bool isShippingAddressDifferent) {
    this->isShippingAddressDifferent = isShippingAddressDifferent;
}

bool ShippingInfoViewController::validateAllFields() { return false; }
void ShippingInfoViewController::saveShippingDetails() {}

}  // namespace korvanta
