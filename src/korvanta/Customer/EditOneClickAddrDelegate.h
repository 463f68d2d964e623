// EditOneClickAddrDelegate: what EditOneClickAddrController asks of its owner (the address-list flow):
// the zip lookup, whether the sheet is still held and its removal after the slide-down, and handing a
// saved record to the list the sheet was opened from.
//
// Threading: main queue only. The sheet calls its delegate from its own main-queue work, and the delegate
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the sheet (EditOneClickAddrController) strongly; the sheet holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the sheet is destroyed.
// The completions the sheet hands over hold it weakly, so one that runs after the sheet is gone does
// nothing.
#pragma once

#include <cstdint>
#include <string>

#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"

namespace korvanta {

class EditOneClickAddrController;

// What the address sheet is opened for; the numbers are the modes' order.
enum class AddressType : uint8_t {
    editBilling,
    editShipping,
    newBilling,
    newShipping,
    editShippingInBilling
};

class EditOneClickAddrDelegate {
  public:
    // Looks a postal code up; the completion runs once on the main queue (see ZipLookupCompletion).
    virtual void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) = 0;
    // Whether the owner still holds an open address sheet (closing needs one).
    virtual bool holdsEditAddressSheet() const = 0;
    // Takes the sheet's view away and releases the sheet; the end of its slide-down. A sheet the
    // owner no longer holds (another opened while it slid away) is left alone.
    virtual void removeEditAddressSheet(const EditOneClickAddrController& sheet) = 0;
    // A saved record for the list the sheet came from; nothing when that list is not held.
    virtual void addBillingAddress(const CustomerDTO& address) = 0;
    virtual void replaceBillingAddress(const CustomerDTO& address) = 0;
    virtual void addShippingAddress(const CustomerAddressList& address) = 0;
    virtual void replaceShippingAddress(const CustomerAddressList& address) = 0;

  protected:
    virtual ~EditOneClickAddrDelegate() = default;
};

}  // namespace korvanta
