// ViewDetailsController: the sheet's view and its parts.
#include "korvanta/Checkout/ViewDetailsController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void ViewDetailsController::loadView() {
    setView(makeSheetView("ViewDetailsController", titleLbl, containerView));
}

void ViewDetailsController::moveContainerOffScreen() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

}  // namespace korvanta
