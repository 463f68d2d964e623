// OneClickShippingAddrController: the saved shipping addresses of a one-click customer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/OneClickShippingAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class OneClickShippingAddrController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OneClickShippingAddrController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<OneClickShippingAddrDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isShippingAddressDifferent = true;
    void configure(bool isShippingAddressDifferent);

    // The saved shipping addresses and the chosen one.
    std::vector<CustomerAddressList> shippingAddrList;
    int selectedIndex = 0;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~OneClickShippingAddrController() override;

    void loadView() override;
};

}  // namespace korvanta
