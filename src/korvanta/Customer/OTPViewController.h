// OTPViewController: the OTP step of the one-click sign-in: where the password went, six one-digit
// boxes, the resend countdown, resend and skip. VERIFY is the checkout's pay button, which this screen
// enables once six digits are in. The stage state of the flow (channel, first stage, VERIFY presses)
// is carried here while the screen lives.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/OTPViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/KRTimerModel.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only; the countdown reports on the main queue. Ownership: the sign-in flow
// holds this screen strongly and the checkout places only its view; the links to the flow (delegate)
// and the checkout (commonDelegate) are weak. The screen owns its countdown and is its delegate.
class OTPViewController : public kit::ViewController,
                          public kit::TextFieldDelegate,
                          public UITextFieldXDelegate,
                          public KRTimerModelDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OTPViewController";
    static constexpr int otpBoxes = 6;

    // The sign-in flow: resend and skip.
    std::weak_ptr<OTPViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::ImageView> otpIconImageV;
    std::weak_ptr<kit::Label> enterOTPMsgLbl;
    std::weak_ptr<kit::Label> submittingOTPLbl;
    std::array<std::weak_ptr<kit::View>, otpBoxes> allTFViewArr;
    std::array<std::weak_ptr<UITextFieldX>, otpBoxes> allTFArr;
    std::weak_ptr<kit::Label> errorLbl;
    std::weak_ptr<kit::Button> resentOtpBtn;
    std::weak_ptr<kit::Button> skipBtn;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeight;
    std::shared_ptr<SecuredByView> termsView;

    // ---- The stage, set by the sign-in flow ----
    OTPType otpType = OTPType::mobile;
    int verifyOTPCounter = 0;
    bool isFirstTimeOTPTriggred = false;
    std::string countryCode;
    std::string mobileNumber;
    std::string emailId;
    // The merchant's resend countdown in minutes (`setting_one_click_timer`); none without settings or
    // value. Set before the view loads.
    std::optional<double> oneClickTimerMinutes;

    // The resend countdown while it runs; dropped when it ends.
    std::shared_ptr<KRTimerModel> timer;

    ~OTPViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // "ENTER_OTP_SENT", the destination and "ACCESS_SAVED_CARD", blank-separated.
    void setOTPDestination(const std::string& destination);
    // The six boxes' texts joined in order.
    std::string enteredOTP() const;
    // Every box emptied, every holder's border back to the palette's border colour.
    void clearOTPFields();
    // The failure text of a verification; emptied by the next change tried in any box.
    void showError(const std::string& message);
    // VERIFY enabled (alpha 1) at exactly six characters, else disabled (alpha 0.3).
    void updateVerifyButton();

    // A new countdown of setting_one_click_timer minutes (five without it; the seconds saturate),
    // replacing any earlier one; the countdown line shows.
    void startResendTimer();
    // A sent OTP hides the resend button and starts the countdown again; a failed one changes nothing.
    void handleResendResult(bool sent);
    void resendOTP();
    void skip();

    // ---- kit::TextFieldDelegate ----
    // A box takes one ASCII digit; typing into a filled box replaces its digit in place.
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(kit::TextField& field) override;
    // ---- UITextFieldXDelegate ----
    // Empties the box and, from the second box on, moves the focus back.
    void onBackspace(UITextFieldX& field) override;
    void handleBackspace(UITextFieldX& field);
    // ---- KRTimerModelDelegate ----
    void timerDidUpdate(const std::string& text) override;
    void timerDidFinish() override;

  private:
    // The OTP icon, the resend button hidden, and each box's delegates, keyboard, corners and font.
    void setupImages();
    int indexOf(const kit::TextField& field) const;
    // After a change of a box: a filled box hands the focus on and takes the app colour's border.
    void handleDigitEntered(int index);
    // Resend and Skip side by side from `y` down.
    void layOutButtons(double y);
};

}  // namespace korvanta
