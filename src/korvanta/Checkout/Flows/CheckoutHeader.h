// CheckoutHeader: the checkout screen's header as the flows set it: its offer banner, the parts a
// step's row sets, the forms' look and the background.
//
// Threading: main queue only. Ownership: the checkout's flow context hands it out and outlives the
// flows that set it.
#pragma once

#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/StepKeys.h"

namespace korvanta {

class CheckoutHeader : public OfferBanner {
  public:
    // The title, back and account buttons and pay button a step's showing routine sets (its row).
    virtual void setHeaderOnShow(CheckoutStep step) = 0;
    // The header as the address forms show it: the title shown, the UPI picture and the offers strip
    // hidden.
    virtual void showFormHeader() = 0;
    // The header's background: the app colour, opaque while the page viewer is open, else at 0.7.
    virtual void setHeaderOpaque(bool opaque) = 0;

  protected:
    ~CheckoutHeader() override = default;
};

}  // namespace korvanta
