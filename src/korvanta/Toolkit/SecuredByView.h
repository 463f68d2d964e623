// SecuredByView: the thin footer of the step screens saying who secures the payment: the secured-by
// (or, for merchants of a reseller, powered-by) text, the gateway's or reseller's logo and the PCI logo.
//
// Threading: main queue only; only the reseller logo's download runs elsewhere (loadImage).
// Ownership: the screen that places the footer keeps it (`termsView`) and its stack owns it as an
// arranged subview; the outlets are weak links into the footer's own tree.
#pragma once

#include <memory>

#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/View.h"

namespace korvanta {

class SecuredByView : public kit::View {
  public:
    // The height every screen gives its footer.
    static constexpr double height = 35;

    // The footer with its content set up (commonInit()), taking its text and logo from the merchant
    // settings as they are now; it does not follow later changes of the settings or the language.
    static std::shared_ptr<SecuredByView> create(kit::Rect frame);

    // Decodes the bundle logos every footer shows on a background queue, so that the first step
    // screen of a checkout finds them decoded (bundle pictures are decoded once per process). Any
    // thread.
    static void preloadLogos();

    std::string kindName() const override { return "SecuredByView"; }

    // The content, pinned to the footer's edges.
    std::shared_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> secureByLbl;
    std::weak_ptr<kit::ImageView> krLogoImageV;
    std::weak_ptr<kit::ImageView> pciLogoImageV;

    // Builds the content (the footer's own layout), themes it and brands it.
    virtual void commonInit();
    // The text by the merchant's reseller code and the reseller's logo over the "kr_logo" placeholder.
    virtual void updateBranding();

    using kit::View::View;
};

// How a screen places its footer: a SecuredByView as wide as `stack` and `SecuredByView::height`
// high becomes the stack's last arranged subview, and `heightConstraint` (when given) is set to that
// height. The screen keeps the result as its `termsView` and removes it when it is released
// (removeSecuredByFooter).
std::shared_ptr<SecuredByView> addSecuredByFooter(
    kit::StackView& stack, const std::shared_ptr<kit::LayoutConstraint>& heightConstraint);

// Takes the footer out of its stack; harmless for none.
void removeSecuredByFooter(const std::shared_ptr<SecuredByView>& footer);

}  // namespace korvanta
