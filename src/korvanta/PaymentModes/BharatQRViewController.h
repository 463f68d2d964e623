// BharatQRViewController: the Bharat QR panel: the Bharat QR logo, a message asking the customer to scan
// the code, the (empty) QR code view, a complete-your-payment message, a back button and the footer.
// The panel takes no data; the checkout screen's pay button has no action on this step.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/PaymentModes/BharatQRViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BharatQRViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "BharatQRSB";
    static constexpr const char* storyboardIdentifier = "BharatQRViewController";

    ~BharatQRViewController() override;

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<BharatQRViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets (weak links into the panel's own view tree) ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> backBtn;
    std::weak_ptr<kit::ImageView> bharatQRLogoImageV;
    std::weak_ptr<kit::Label> scantheCodeMsgLbl;
    std::weak_ptr<kit::ImageView> qrCodeImageView;
    std::weak_ptr<kit::Label> completeYourPaymentLbl;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;

    // The security footer, removed from its stack when the panel goes.
    std::shared_ptr<SecuredByView> termsView;

    void loadView() override;
    void viewDidLoad() override;

    // The back button shows only for an order open to all payment types; the Bharat QR logo.
    virtual void setupView();
    virtual void applyTheme();
    virtual void addSecuredByFooter();

    void actionForBackBtn();

  private:
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint_;
};

}  // namespace korvanta
