// PLOTPViewController: the pay-later OTP panel: the provider's icon, a message, four one-digit code
// fields, a resend button and a submitting message. Its job is the digit entry: the focus walks from
// field to field as digits are typed, and a four-digit one-time code offered by the keyboard fills all
// four fields at once. OTP fields take ASCII digits only.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/PaymentModes/PLOTPViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak. The panel is the text-field delegate and
// the custom delegate of its four fields.
class PLOTPViewController : public kit::ViewController,
                            public kit::TextFieldDelegate,
                            public UITextFieldXDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WalletSB";
    static constexpr const char* storyboardIdentifier = "PLOTPViewController";
    // The text content type of the four fields, under which the keyboard offers a received code.
    static constexpr const char* oneTimeCodeContentType = "oneTimeCode";

    ~PLOTPViewController() override;

    // The wallets and pay-later flow, which shows and removes this screen.
    std::weak_ptr<PLOTPViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets (weak links into the panel's own view tree) ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> backBtn;
    std::weak_ptr<kit::ImageView> PLIconImageView;
    std::weak_ptr<kit::Label> otpMessageLbl;
    std::weak_ptr<UITextFieldX> firstTF;
    std::weak_ptr<UITextFieldX> secondTF;
    std::weak_ptr<UITextFieldX> thirdTF;
    std::weak_ptr<UITextFieldX> fourthTF;
    std::weak_ptr<kit::View> firstTFBorder;
    std::weak_ptr<kit::View> secondTFBorder;
    std::weak_ptr<kit::View> thirdTFBorder;
    std::weak_ptr<kit::View> fourthTFBorder;
    std::weak_ptr<kit::Button> resendOTPBtn;
    std::weak_ptr<kit::Label> submittingOTPMsgLbl;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;

    // The security footer, removed from its stack when the panel goes.
    std::shared_ptr<SecuredByView> termsView;
    // The length of the code; the digits live only in the four fields.
    const int otpLength = 4;

    void loadView() override;
    void viewDidLoad() override;

    virtual void setupView();
    virtual void applyTheme();
    virtual void applyFonts();
    virtual void addSecuredByFooter();

    // Fills the four fields with `code` and closes the keyboard, when `textField` is of the one-time-code
    // type and the code is four ASCII digits; otherwise nothing happens.
    void fillOneTimeCode(kit::TextField& textField, const std::string& code);
    // After a field came to hold exactly one character: the focus goes to the next field, or the keyboard
    // closes after the fourth. Nothing moves back.
    void moveFocus(kit::TextField& after);

    // ---- Actions ----
    void actionForBackBtn();
    // Resending has no action on this panel.
    void actionForResendBtn();
    // The editing-changed action of each field.
    void textFieldDidChange(kit::TextField& textField);

    // ---- kit::TextFieldDelegate ----
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(kit::TextField& field) override;
    // ---- UITextFieldXDelegate ----
    void textFieldDidSelectDoneButton(UITextFieldX& field) override;

  private:
    bool isCodeField(const kit::TextField& field) const;
};

}  // namespace korvanta
