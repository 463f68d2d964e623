// QuivoUPIBankListController: the in-app UPI bank chooser.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListControllerDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class QuivoUPIBankListController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "QuivoUPISB";
    static constexpr const char* storyboardIdentifier = "quivoUPIBankListController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<QuivoUPIBankListControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termsAndConditionsView;
    std::shared_ptr<SecuredByView> termsView;
    ~QuivoUPIBankListController() override;

    void loadView() override;
};

}  // namespace korvanta
