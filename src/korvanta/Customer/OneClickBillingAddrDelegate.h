// OneClickBillingAddrDelegate: what OneClickBillingAddrController asks of its owner (the address-list
// flow): opening the address sheet to add or edit a row.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (OneClickBillingAddrController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

#include <optional>

#include "korvanta/Customer/EditOneClickAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

class OneClickBillingAddrDelegate {
  public:
    // Opens the address sheet in `type`'s mode, prefilled from the billing row when one is given.
    virtual void showEditAddress(AddressType type, const std::optional<CustomerDTO>& billingAddress,
                                 const std::optional<CustomerAddressList>& shippingAddress) = 0;

  protected:
    virtual ~OneClickBillingAddrDelegate() = default;
};

}  // namespace korvanta
