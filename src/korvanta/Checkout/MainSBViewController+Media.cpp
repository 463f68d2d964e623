// MainSBViewController: the offer-applied popup's showing and closing, and the card scanner's
// presentation and reports.
#include "kit/Animation.h"
#include "korvanta/Card/CardScannerController.h"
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

void MainSBViewController::showCardScanner(ScanCompletion completion) {
    auto scanner = std::make_shared<CardScannerController>();
    std::weak_ptr<CardScannerController> weakScanner = scanner;
    scanner->onCardDetected = [weakScanner, completion](const kit::SensitiveString& number,
                                                        const std::string& expiry) {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        if (completion) completion(number, expiry);
    };
    scanner->onCloseButton = [weakScanner, completion] {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        if (completion) completion(kit::SensitiveString(), "");
    };
    auto weak = weakSelf();
    scanner->onPermissionDenied = [weak, weakScanner, completion] {
        auto self = weak.lock();
        auto s = weakScanner.lock();
        if (self && s) self->handleCameraDenied(s, completion);
    };
    scanner->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(scanner, true);
}

// The alert waits until the scanner is gone: presented while the scanner is still leaving, it would
// sit on a screen that is going away.
void MainSBViewController::handleCameraDenied(const std::shared_ptr<CardScannerController>& scanner,
                                              const ScanCompletion& completion) {
    auto weak = weakSelf();
    auto tellCustomer = [weak, completion] {
        if (completion) completion(kit::SensitiveString(), "");
        if (auto self = weak.lock())
            self->showAlert("Camera Access Needed",
                            "Please enable camera access in Settings to scan your card.", localized("OKAY"));
    };
    if (scanner && scanner->presentingViewController() && !scanner->isBeingDismissed())
        scanner->dismiss(true, tellCustomer);
    else
        tellCustomer();
}

}  // namespace korvanta
