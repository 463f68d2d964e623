// ShippingInfoViewControllerDelegate: what ShippingInfoViewController asks of the checkout screen, which
// implements it: the zip lookup and the values typed.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work, and the delegate
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the screen (ShippingInfoViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
// The completions the screen hands over hold it weakly, so one that runs after the screen is gone does
// nothing.
#pragma once

#include <string>

#include "korvanta/Models/AddressValues.h"
#include "korvanta/Models/ZipLookupModel.h"

namespace korvanta {

class ShippingInfoViewControllerDelegate {
  public:
    // Looks a postal code up; the completion runs once on the main queue (see ZipLookupCompletion).
    virtual void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) = 0;
    // The form's texts, untrimmed, at PROCEED (saveShippingDetails): they become the checkout's own
    // delivery values.
    virtual void didShippingDetailsChange(const DeliveryValues& values) = 0;

  protected:
    virtual ~ShippingInfoViewControllerDelegate() = default;
};

}  // namespace korvanta
