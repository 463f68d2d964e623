// NBBLViewController: the sheet that chooses between a bank's app and its website.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/PaymentModes/NBBLViewControllerDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak. A fresh sheet starts with the app chosen.
class NBBLViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "NBBLViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<NBBLViewControllerDelegate> delegate;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    // ---- Outlets ----
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::ImageView> bankConnectLogo;
    std::weak_ptr<kit::View> stackView;
    // Selected when the customer chose to pay in the bank's app.
    std::weak_ptr<kit::Button> payUsingAppBtn;
    std::weak_ptr<kit::ImageView> payUsingAppCheckImg;
    std::weak_ptr<kit::Label> payUsingAppLbl;
    std::weak_ptr<kit::Button> redirectWebsiteBtn;
    std::weak_ptr<kit::ImageView> redirectWebsiteImage;
    std::weak_ptr<kit::Label> redirectWebsiteLbl;
    std::weak_ptr<kit::Label> poweredByLbl;
    std::weak_ptr<kit::ImageView> nbblImageV;
    std::weak_ptr<kit::Button> payNowBtn;
    std::weak_ptr<kit::Button> closeBtn;

    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    void loadView() override;
    void viewDidLoad() override;

    void setupViews();
    void setupFonts();
    void updateChoiceImages();
    // Selects `chosen` and deselects `other` (a tap on the chosen one keeps it).
    void selectChoice(const std::weak_ptr<kit::Button>& chosen, const std::weak_ptr<kit::Button>& other);
    // Whether the customer chose to pay in the bank's app (else on its website).
    bool paysInBankApp() const;
    // The sheet's pay button: the checkout screen pays by the chosen route.
    void actionForPayNowBtn();
    // Slides the panel away and has the checkout screen remove the sheet.
    void close();
    // Only touches on the dimmed backdrop itself close the sheet.
    bool isTouchOnOwnView(const kit::View* touched) const;
};

}  // namespace korvanta
