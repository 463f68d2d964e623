// PromoAppliedViewController: the offer-applied popup: a sparkle animation behind the offer badge,
// the offer or coupon words, up to two logos, the names the offer is for and the discount message.
//
// Threading: main queue only; animationCompleted runs there.
//
// Ownership: the checkout screen holds the popup strongly and lays only its view over its own. The
// outlets are weak links into the popup's view tree; the animation view is held strongly. The popup
// reports that it is done through animationCompleted and never closes itself: the checkout screen
// takes it away.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/AnimationView.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"

namespace korvanta {

class PromoAppliedViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this popup.
    static constexpr const char* storyboardName = "PromotionSB";
    static constexpr const char* storyboardIdentifier = "PromoAppliedViewController";
    // The bundle's animation file, "<name>.json" at the bundle's root.
    static constexpr const char* animationName = "sparkle";

    // ---- Outlets ----
    // The popup card; the animation plays inside it.
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::ImageView> offerAppliedLogo;
    std::weak_ptr<kit::Label> offerAppliedLbl;
    std::weak_ptr<kit::ImageView> cardLogo1;
    std::weak_ptr<kit::ImageView> cardLogo2;
    std::weak_ptr<kit::Label> bankCardLbl;
    // The capsule behind the discount message.
    std::weak_ptr<kit::View> discountView;
    std::weak_ptr<kit::Label> discountMsgLbl;
    // Top spacing of the logo row.
    std::weak_ptr<kit::LayoutConstraint> imageStackVTop;

    // The player's view; made when the view loads.
    std::shared_ptr<kit::AnimationView> animationView;
    // Runs when the animation has played once or the dimmed area is tapped (it may run twice; the
    // checkout screen's closing routine ignores a second call).
    std::function<void()> animationCompleted;

    // The names (banks, cards or the one coupon code), the discount message and whether a coupon
    // rather than an offer was applied.
    virtual void configure(const std::vector<std::string>& names, const std::string& message, bool isCoupon);

    // "A", "A and B", "A, B and C": the names as the popup reads them.
    static std::string joinedNames(const std::vector<std::string>& names);

    // The container's frame at the top-left of the popup's view (size kept) / just below its bottom.
    void moveContainerOnScreen();
    void moveContainerOffScreen();

    // The tap recogniser's action and its touch test: only a touch on the popup's own root view (the
    // dimmed area) counts, not one on the card or anything in it.
    void didTapToClose();
    bool isTouchOnOwnView(const kit::View* touched) const;

    void loadView() override;
    void viewDidLoad() override;

  private:
    std::weak_ptr<kit::StackView> imageStackV_;
};

}  // namespace korvanta
