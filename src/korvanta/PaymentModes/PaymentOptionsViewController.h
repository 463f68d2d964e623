// PaymentOptionsViewController: the list of payment options.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// What PaymentOptionsViewController asks of the checkout screen, which implements it: the chosen option code
// and the in-app UPI start. Main queue only; held weakly as the screen's `delegate`.
class PaymentOptionsControllerDelegate {
  protected:
    virtual ~PaymentOptionsControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class PaymentOptionsViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "PaymentSB";
    static constexpr const char* storyboardIdentifier = "PaymentOptionsViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<PaymentOptionsControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isPromoSettingEnable = false;

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~PaymentOptionsViewController() override;

    void loadView() override;
};

}  // namespace korvanta
