// OneClickBillingAddrDelegate: what OneClickBillingAddrController asks of the checkout screen, which
// implements it: opening the address sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (OneClickBillingAddrController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

namespace korvanta {

class OneClickBillingAddrDelegate {
  protected:
    virtual ~OneClickBillingAddrDelegate() = default;
};

}  // namespace korvanta
