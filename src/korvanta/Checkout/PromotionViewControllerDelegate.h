// PromotionViewControllerDelegate: what PromotionViewController asks of the offers flow (OffersFlow), which
// implements it: applying an offer or coupon and closing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (PromotionViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <optional>
#include <vector>

#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/PromotionList.h"

namespace korvanta {

class PromotionViewControllerDelegate {
  public:
    // Closes the offers sheet.
    virtual void dismissPromotions() = 0;
    // The customer chose an offer or a coupon (absent: one without a record).
    virtual void applyPromotion(const std::optional<PromotionList>& offer) = 0;
    virtual void applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) = 0;
    // Every offer of the order, whatever the mode.
    virtual const std::vector<PromotionList>& allPromotions() const = 0;

  protected:
    virtual ~PromotionViewControllerDelegate() = default;
};

}  // namespace korvanta
