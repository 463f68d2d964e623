// InternationalCardDelegate: what InternationalCardViewController asks of the checkout screen, which
// implements it: paying with the CVV and removing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (InternationalCardViewController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

namespace korvanta {

class InternationalCardDelegate {
  public:
    // Pays with the sheet's saved card and the CVV typed on it.
    virtual void payWithInternationalCard() = 0;
    // The sheet asks to close: the checkout screen slides it down for 0.3 s and then removes it.
    // Nothing happens unless the checkout screen still holds the sheet.
    virtual void didCloseInternationalCard() = 0;

  protected:
    virtual ~InternationalCardDelegate() = default;
};

}  // namespace korvanta
