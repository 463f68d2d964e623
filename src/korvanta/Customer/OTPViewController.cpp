// OTPViewController: the screen's view and its parts.
#include "korvanta/Customer/OTPViewController.h"

#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

OTPViewController::~OTPViewController() { removeSecuredByFooter(termsView); }

void OTPViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    otpSentLbl = addStepScreenLabel(*viewIfLoaded(), "otpSentLbl");
}

void OTPViewController::setOTPDestination(const std::string& destination) {
    loadViewIfNeeded();
    if (auto label = otpSentLbl.lock())
        label->setText(localized("ENTER_OTP_SENT") + " " + destination + " " +
                       localized("ACCESS_SAVED_CARD"));
}

}  // namespace korvanta
