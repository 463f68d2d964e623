// LoginViewController: the customer-details step of the one-click login.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class LoginViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "LoginViewController";

    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // Re-evaluates the checkout's pay button for the login form. The form's fields are not laid out
    // on this screen yet, so there is nothing to evaluate and the button stays as it is.
    void updateProceedButton();

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~LoginViewController() override;

    void loadView() override;
};

}  // namespace korvanta
