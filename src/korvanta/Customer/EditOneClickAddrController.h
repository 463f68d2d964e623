// EditOneClickAddrController: the sheet that edits a saved address.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/EditOneClickAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class EditOneClickAddrController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "EditOneClickAddrController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EditOneClickAddrDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    // Moves the panel to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    AddressType addrType = AddressType::newBilling;
    std::optional<CustomerDTO> billingAddress;
    std::optional<CustomerAddressList> shippingAddress;
    // Fills the sheet with the address to edit (none for a new one).
    void configure(const std::optional<CustomerDTO>& billingAddress,
                   const std::optional<CustomerAddressList>& shippingAddress);

    void loadView() override;
};

}  // namespace korvanta
