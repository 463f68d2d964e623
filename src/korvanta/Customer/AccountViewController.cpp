// AccountViewController: the sheet's view and its parts.
#include "korvanta/Customer/AccountViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void AccountViewController::loadView() { setView(makeSheetView(containerView)); }

void AccountViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

}  // namespace korvanta
