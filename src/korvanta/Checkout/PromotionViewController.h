// PromotionViewController: the offers and coupons sheet.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/PromotionList.h"

namespace korvanta {

// What PromotionViewController asks of the checkout screen, which implements it: applying an offer or coupon
// and closing the sheet. Main queue only; held weakly as the screen's `delegate`.
class PromotionViewControllerDelegate {
  public:
    // Closes the offers sheet.
    virtual void dismissPromotions() = 0;
    // The customer chose an offer or a coupon (absent: one without a record).
    virtual void applyPromotion(const std::optional<PromotionList>& offer) = 0;
    virtual void applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) = 0;

  protected:
    virtual ~PromotionViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class PromotionViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "PromotionSB";
    static constexpr const char* storyboardIdentifier = "PromotionViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<PromotionViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The offers shown and the coupons, as the checkout chose them.
    std::vector<PromotionList> promotionDataArray;
    std::vector<DiscountCouponList> discountDataArray;
    // The sheet's header and its button to all offers.
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> viewAllOffersBtn;
    // Lays out the offers and coupons given.
    void reloadOffers();

    void loadView() override;
};

}  // namespace korvanta
