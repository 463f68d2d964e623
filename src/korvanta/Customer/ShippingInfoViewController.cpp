// ShippingInfoViewController: the screen's view and its parts.
#include "korvanta/Customer/ShippingInfoViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

ShippingInfoViewController::~ShippingInfoViewController() { removeSecuredByFooter(termsView); }

void ShippingInfoViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

void ShippingInfoViewController::configure(bool isShippingAddressDifferent) {
    this->isShippingAddressDifferent = isShippingAddressDifferent;
}

bool ShippingInfoViewController::validateAllFields() { return false; }
void ShippingInfoViewController::saveShippingDetails() {}

}  // namespace korvanta
