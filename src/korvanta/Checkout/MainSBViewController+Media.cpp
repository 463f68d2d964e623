// MainSBViewController: the offer-applied popup's showing and closing.
#include "kit/Animation.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

void MainSBViewController::showPromoApplied(const std::vector<std::string>& names, const std::string& message,
                                            bool isCoupon) {
    // A popup still showing gives way to the new one.
    if (promoAppliedVC) {
        if (auto old = promoAppliedVC->viewIfLoaded()) old->removeFromSuperview();
        promoAppliedVC->animationCompleted = nullptr;
    }
    promoAppliedVC = steps::instantiateScreen<PromoAppliedViewController>();
    if (!promoAppliedVC) return;
    embedChildScreen(promoAppliedVC->view());
    promoAppliedVC->configure(names, message, isCoupon);
    auto weak = weakSelf();
    promoAppliedVC->animationCompleted = [weak] {
        if (auto self = weak.lock()) self->closePromoApplied();
    };
}

// A popup closes once: its report is dropped when the closing starts, so a tap during the slide or
// the animation ending after a tap changes nothing more.
void MainSBViewController::closePromoApplied() {
    auto popup = promoAppliedVC;
    if (!popup || !popup->animationCompleted) return;
    popup->animationCompleted = nullptr;
    auto weak = weakSelf();
    std::weak_ptr<PromoAppliedViewController> closing = popup;
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn,
        [closing] {
            if (auto p = closing.lock()) p->moveContainerOffScreen();
        },
        [weak, closing](bool) {
            auto self = weak.lock();
            // A newer popup that took this one's place is not the one to remove.
            if (self && self->promoAppliedVC && self->promoAppliedVC == closing.lock())
                self->removePromoApplied();
        });
}

void MainSBViewController::removePromoApplied() {
    if (promoAppliedVC) {
        if (auto v = promoAppliedVC->viewIfLoaded()) v->removeFromSuperview();
    }
    promoAppliedVC.reset();
    showPromoApplyPopup = false;
}

}  // namespace korvanta
