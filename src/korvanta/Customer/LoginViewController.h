// LoginViewController: the login step of the one-click sign-in: dialling code, a ten-digit mobile
// number and an e-mail address, checked as they are typed, the WhatsApp box and the gateway's error
// text. PROCEED is the checkout's pay button, which this screen enables when both fields are valid.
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
#include "korvanta/Customer/CustomerScreenValues.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/CountryListDelegate.h"
#include "korvanta/Toolkit/CountryListViewController.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the sign-in flow holds this screen strongly and the
// checkout places only its view; the link back to the checkout is weak. The screen is the delegate
// of its two fields and of the dialling-code picker.
class LoginViewController : public kit::ViewController,
                            public kit::TextFieldDelegate,
                            public CountryListDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "LoginViewController";

    // The checkout screen's shared parts (pay button, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentview;
    std::weak_ptr<kit::Label> flagImageLbl;
    std::weak_ptr<kit::View> mobileHolderView;
    std::weak_ptr<kit::ImageView> countryCodeDropdownImageV;
    std::weak_ptr<kit::View> countryCodeBorder;
    std::weak_ptr<kit::View> emailHolderView;
    std::weak_ptr<kit::Label> countryCodeLbl;
    std::weak_ptr<kit::Button> countryCodeBtn;
    std::weak_ptr<kit::TextField> mobileNumberTF;
    std::weak_ptr<kit::Label> mobileNumberErrorLbl;
    std::weak_ptr<kit::TextField> emailIDTF;
    std::weak_ptr<kit::Label> emailErrorLbl;
    std::weak_ptr<kit::View> whatsAppHolderV;
    std::weak_ptr<kit::Button> checkBoxBtn;
    std::weak_ptr<kit::ImageView> whatsAppImageView;
    std::weak_ptr<kit::ImageView> emailImageView;
    std::weak_ptr<kit::ImageView> checkBoxImageV;
    std::weak_ptr<kit::Label> sendOrderDetailsMsgLbl;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeight;
    std::weak_ptr<kit::Label> apiErrorLbl;

    // The security footer; it leaves the stack when the screen is released.
    std::shared_ptr<SecuredByView> termsView;
    // The dialling-code picker while it is shown.
    std::shared_ptr<CountryListViewController> countryListVC;

    // The telephone and e-mail the fields start with (this checkout's billing values); set before
    // the view loads.
    std::string prefilledTel;
    std::string prefilledEmail;
    // The merchant's editing rule for the prefilled fields; set before the view loads.
    CustomerScreenValues screenValues;

    ~LoginViewController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // What PROCEED sends: each "" when its control holds no text.
    struct LoginDetails {
        std::string countryCode;  // the label's text, "+" included
        std::string mobileNumber;
        std::string emailId;
    };
    LoginDetails loginDetails() const;
    // The gateway's text after a failed validation; emptied by the next change of either field.
    void showAPIError(const std::string& message);

    // PROCEED enabled (alpha 1) when both fields are valid, else disabled (alpha 0.3); both error
    // lines are refreshed. Runs after setup, when editing of a field ends, and when the login step
    // comes to the front again; typing alone leaves the button as it is.
    void updateProceedButton();
    // Each empties its error line; an empty text is invalid without a message, any other invalid
    // text shows the localized message.
    bool validateMobileNumber(const std::string& text);
    bool validateEmail(const std::string& text);

    void showCountryCodePicker(const std::shared_ptr<kit::View>& from);
    void toggleOrderDetailsConsent();

    // ---- kit::TextFieldDelegate ----
    // The mobile field takes ASCII digits only, up to ten (validated at the tenth); the e-mail
    // field up to 70 characters, validated on every change. Every change empties the API error.
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField& field) override;
    void textFieldDidEndEditing(kit::TextField& field) override;

    // ---- CountryListDelegate ----
    void didSelectCountry(const Country& country) override;

  private:
    void setupFields();
    void applyTheme();
    void setupFonts();
    bool setError(const std::weak_ptr<kit::Label>& label, bool valid, const std::string& text,
                  const char* messageKey);
};

}  // namespace korvanta
