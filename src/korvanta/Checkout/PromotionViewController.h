// PromotionViewController: the offers and coupons sheet.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

// What PromotionViewController asks of the checkout screen, which implements it: applying an offer or coupon
// and closing the sheet. Main queue only; held weakly as the screen's `delegate`.
class PromotionViewControllerDelegate {
  public:
    // Closes the offers sheet.
    virtual void dismissPromotions() = 0;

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

    void loadView() override;
};

}  // namespace korvanta
