// AccountViewControllerDelegate: what AccountViewController asks of the checkout screen, which implements it:
// closing the sheet, logging out and the terms and privacy pages.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (AccountViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

namespace korvanta {

class AccountViewControllerDelegate {
  public:
    virtual void didTappedOnCloseAccount() = 0;
    virtual void didTappedOnLogOutBtn() = 0;
    virtual void didSelectTermsAndCondition() = 0;
    virtual void didSelectPrivacyPolicy() = 0;

  protected:
    virtual ~AccountViewControllerDelegate() = default;
};

}  // namespace korvanta
