// AccountViewController: the account sheet: who is signed in and logout, and the rows that open the
// merchant's terms and privacy pages. It only reports presses to its delegate, which closes it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/AccountViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the sign-in flow holds this sheet strongly and the checkout
// places only its view; the delegate (the flow) is weak and each press does nothing once it is gone.
class AccountViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "AccountSB";
    static constexpr const char* storyboardIdentifier = "AccountViewController";

    std::weak_ptr<AccountViewControllerDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::View> logOutMainV;
    std::weak_ptr<kit::View> logOutView;
    std::weak_ptr<kit::Button> logoutBtn;
    std::weak_ptr<kit::Label> loggedInLbl;
    std::weak_ptr<kit::ImageView> userIconImageView;
    std::weak_ptr<kit::View> termsAndCondView;
    std::weak_ptr<kit::Button> termsAndCondBtn;
    std::weak_ptr<kit::Label> termsAndConditionLbl;
    std::weak_ptr<kit::View> termsAndCondBorder;
    std::weak_ptr<kit::Button> privacyPolicyBtn;
    std::weak_ptr<kit::Label> privacyPolicyLbl;
    std::weak_ptr<kit::ImageView> termsAndCondImageV;
    std::weak_ptr<kit::ImageView> privacypolicyImageV;

    // Set before the view loads: the login step is offered and a mobile number is known; the OTP was
    // skipped in this checkout. Logout shows only for the first without the second.
    bool isOneClickEnabled = false;
    bool isOTPSKIP = false;
    // The signed-in customer's number, shown as "Logged in as"; set before the view loads.
    std::string loggedInNumber;
    // The merchant's `setting_show_term_condition` (the terms row shows for "Y" in any case); set
    // before the view loads.
    std::optional<std::string> settingShowTermCondition;

    void loadView() override;
    void viewDidLoad() override;

    // Moves the panel to just below the sheet's bottom edge (its size kept); the flow animates this
    // before it removes the sheet.
    void slideDown();
    // Slides the panel up to `shown` (0.3 s, ease-out) as the sheet opens.
    void showContainer(const kit::Rect& shown);
    // Whether a touch lands on the dimmed area (the sheet's own view), not on the panel.
    bool isTouchOnOwnView(const kit::View* touched) const;

    void actionForCloseBtn();
    void actionForLogOutBtn();
    void actionForTermsAndConditions();
    void actionForPrivacyPolicy();

  private:
    void setupContent();
    void setupTexts();
    void setupFonts();
};

}  // namespace korvanta
