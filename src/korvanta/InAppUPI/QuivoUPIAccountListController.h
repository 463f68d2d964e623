// QuivoUPIAccountListController: the in-app UPI linked-account list.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankAccountDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class QuivoUPIAccountListController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "QuivoUPISB";
    static constexpr const char* storyboardIdentifier = "QuivoUPIAccountListController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<QuivoUPIBankAccountDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    void loadView() override;
};

}  // namespace korvanta
