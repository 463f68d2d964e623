// PromoAppliedViewController: the offer-applied popup.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class PromoAppliedViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "PromotionSB";
    static constexpr const char* storyboardIdentifier = "PromoAppliedViewController";

    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;
    // The panel that carries the sheet's content.
    std::weak_ptr<kit::View> containerView;

    void loadView() override;
};

}  // namespace korvanta
