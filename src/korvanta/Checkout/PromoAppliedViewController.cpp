// PromoAppliedViewController: the sheet's view and its parts.
#include "korvanta/Checkout/PromoAppliedViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void PromoAppliedViewController::loadView() {
    setView(makeSheetView("PromoAppliedViewController", titleLbl, containerView));
}

}  // namespace korvanta
