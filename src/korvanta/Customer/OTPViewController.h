// OTPViewController: the one-time-password step of the one-click login.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/OTPViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class OTPViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OTPViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<OTPViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    OTPType otpType = OTPType::mobile;
    int verifyOTPCounter = 0;
    bool isFirstTimeOTPTriggred = false;
    std::string countryCode;
    std::string mobileNumber;
    std::string emailId;
    // The text above the OTP boxes: where the password was sent.
    std::weak_ptr<kit::Label> otpSentLbl;

    // Shows where the password was sent: "ENTER_OTP_SENT", the destination and "ACCESS_SAVED_CARD".
    void setOTPDestination(const std::string& destination);

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~OTPViewController() override;

    void loadView() override;
};

}  // namespace korvanta
