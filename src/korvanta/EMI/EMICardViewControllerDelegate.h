// EMICardViewControllerDelegate: what EMICardViewController asks of the checkout screen, which implements it:
// the card lookup, charges, plan ids and the tab change.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (EMICardViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class EMICardViewControllerDelegate {
  protected:
    virtual ~EMICardViewControllerDelegate() = default;
};

}  // namespace korvanta
