// NBBLViewController: the sheet's view and its parts.
#include "korvanta/PaymentModes/NBBLViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void NBBLViewController::loadView() {
    setView(makeSheetView("NBBLViewController", titleLbl, containerView));
    if (auto panel = containerView.lock())
        payUsingAppBtn = addStepScreenPart<kit::Button>(*panel, "payUsingAppBtn");
}

void NBBLViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

void NBBLViewController::actionForPayNowBtn() {
    if (auto owner = delegate.lock()) owner->payWithNetBanking(true);
}

}  // namespace korvanta
