// OneClickBillingAddrController: the saved billing addresses of a one-click customer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/OneClickBillingAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class OneClickBillingAddrController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OneClickBillingAddrController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<OneClickBillingAddrDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingEnabled = false;
    // Whether the shipping address differs; read when the shipping list is shown.
    std::weak_ptr<kit::Button> shippingAddrBtn;
    bool isShippingDifferent() const {
        auto box = shippingAddrBtn.lock();
        return box && box->isSelected();
    }

    // The saved billing addresses and the chosen one.
    std::vector<CustomerDTO> billingAddressList;
    int selectedIndex = 0;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~OneClickBillingAddrController() override;

    void loadView() override;
};

}  // namespace korvanta
