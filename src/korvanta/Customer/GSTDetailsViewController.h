// GSTDetailsViewController: the GST invoice details step.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class GSTDetailsViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "GSTDetailsViewController";

    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The four values of the form; empty until the form's fields exist.
    struct GSTDetails {
        std::string gstNumber;
        std::string legalEntityName;
        std::string businessAddress;
        std::string email;
    };
    virtual GSTDetails gstDetails() const;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~GSTDetailsViewController() override;

    void loadView() override;
};

}  // namespace korvanta
