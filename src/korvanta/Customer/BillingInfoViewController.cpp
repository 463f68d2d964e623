// BillingInfoViewController: the screen's view and its parts.
#include "korvanta/Customer/BillingInfoViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

BillingInfoViewController::~BillingInfoViewController() { removeSecuredByFooter(termsView); }

void BillingInfoViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    checkBoxBtn = addStepScreenPart<kit::Button>(*viewIfLoaded(), "checkBoxBtn");
}

void BillingInfoViewController::configure(bool isShippingEnabled, bool isOneClickEnabled) {
    this->isShippingEnabled = isShippingEnabled;
    this->isOneClickEnabled = isOneClickEnabled;
}

bool BillingInfoViewController::validateAllFields() { return false; }
void BillingInfoViewController::saveBillingDetails() {}

}  // namespace korvanta
