// ViewDetailsDelegate: what ViewDetailsController asks of the checkout screen, which implements it: closing
// the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (ViewDetailsController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class ViewDetailsDelegate {
  public:
    // The close button or the dimmed area was tapped; the checkout screen slides the sheet out and
    // removes it. Does nothing unless overridden.
    virtual void didTappedOnCloseViewDetails() {}

  protected:
    virtual ~ViewDetailsDelegate() = default;
};

}  // namespace korvanta
