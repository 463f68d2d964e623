// GSTDetailsViewController: the GST invoice details step: GSTIN, legal entity name, business address
// and e-mail, each checked when its editing ends; the checkout's PROCEED is enabled only while all
// four are filled and valid. The values are handed over as typed (gstDetails()).
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the link back (`commonDelegate`) is weak.
class GSTDetailsViewController : public kit::ViewController,
                                 public kit::TextFieldDelegate,
                                 public UITextFieldXDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "GSTDetailsViewController";

    // The checkout screen's shared parts (pay button, bottom bar).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<UITextFieldX> gstNumberTF, legalEntityNameTF, businessAddressTF, emailIDTF;
    // Shown under a field that failed its check; the layout carries their wording.
    std::weak_ptr<kit::Label> gstNumberErrLbl, legalEntityErrLbl, businessAddErrLbl, emailIdErrLbl;
    std::weak_ptr<kit::View> gstNumberV, legalEntityV, businessAddrV, emailIdV;
    std::shared_ptr<kit::TextField> activeTextField;

    // The four values of the form, each exactly as typed (empty without the form's fields).
    struct GSTDetails {
        std::string gstNumber;
        std::string legalEntityName;
        std::string businessAddress;
        std::string email;
    };
    virtual GSTDetails gstDetails() const;

    // Checks one of the four fields and shows or hides its error line, then updates the pay button.
    void validateField(const kit::TextField* field);
    // Checks all four fields again (each shows or hides its error line); true when none is faulty.
    virtual bool validateAllFields();
    // PROCEED enabled exactly when all four trimmed texts are filled and no error line shows.
    void updatePayButton();

    // ---- kit::TextFieldDelegate ----
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    void textFieldDidEndEditing(kit::TextField& field) override;

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide();

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~GSTDetailsViewController() override;

    void loadView() override;
    void viewDidLoad() override;

  private:
    kit::ObserverToken keyboardShow_, keyboardHide_;
};

}  // namespace korvanta
