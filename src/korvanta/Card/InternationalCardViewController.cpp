// InternationalCardViewController: the sheet's view and its parts.
#include "korvanta/Card/InternationalCardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void InternationalCardViewController::loadView() {
    setView(makeSheetView("InternationalCardViewController", titleLbl, containerView));
    if (auto panel = containerView.lock()) cvvTF = addStepScreenPart<UITextFieldX>(*panel, "cvvTF");
}

void InternationalCardViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

void InternationalCardViewController::pay() {
    if (auto field = cvvTF.lock()) field->resignFirstResponder();
    if (auto owner = delegate.lock()) owner->payWithInternationalCard();
}

}  // namespace korvanta
