// MainSBViewController: what the steps call in work that has not landed yet. Each body is empty
// until its own work replaces it here: the one-click login and OTP requests.
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta {

void MainSBViewController::proceedFromLogin() {}
void MainSBViewController::verifyOTP() {}
void MainSBViewController::resendOTP(OTPType, std::function<void(bool)>) {}

}  // namespace korvanta
