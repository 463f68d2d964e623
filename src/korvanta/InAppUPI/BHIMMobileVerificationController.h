// BHIMMobileVerificationController: the in-app UPI mobile-number verification sheet: it explains the
// step, offers Send SMS, shows a spinner and the owner's progress lines while the binding runs, and
// ends in a retry or a failed state.
//
// States: ready (after loading), sending (Send SMS tapped), retry (showMessage), failed (showError).
#pragma once

#include <memory>
#include <string>

#include "kit/ActivityIndicator.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/ViewController.h"
#include "korvanta/InAppUPI/QuivoUPIMobileNumberDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the in-app UPI flow holds this sheet strongly and the
// checkout screen places its view over itself; the link back to the flow is weak.
class BHIMMobileVerificationController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "QuivoUPISB";
    static constexpr const char* storyboardIdentifier = "QuivoUPIMobileNumberController";

    std::weak_ptr<QuivoUPIMobileNumberDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::ScrollView> scrollView;
    // The dimmed area around the card; a tap on it closes the sheet.
    std::weak_ptr<kit::View> mainView;
    // The white card.
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::View> topView;
    std::weak_ptr<kit::Label> titleLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::View> loaderHolderView;
    std::weak_ptr<kit::ActivityIndicator> loaderView;
    // Explanation, progress and error text; the owner writes its progress lines here too.
    std::weak_ptr<kit::Label> messageLbl;
    std::weak_ptr<kit::Button> sendSMSBtn;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    virtual void setupTexts();
    virtual void applyTheme();
    // Retry state: spinner stopped, Send SMS and close shown, `message` shown, the title back to
    // "VERIFY_MOBILE_NUMBER".
    virtual void showMessage(const std::string& message);
    // Failed state: spinner stopped, Send SMS hidden, close shown, `message` shown, no title.
    virtual void showError(const std::string& message);
    // Asks the owner to remove the sheet; nothing without an owner.
    virtual void close();

    // The progress line of the owner's running step.
    void setMessage(const std::string& message);

    // Send SMS: the sending state, then the owner is asked to send.
    void actionForSendSMSBtn();
    // Only a touch on the dimmed area itself closes the sheet.
    bool shouldReceiveTouch(const kit::View& touched) const;

  private:
    void stopSpinner();
};

}  // namespace korvanta
