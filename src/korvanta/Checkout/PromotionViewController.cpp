// PromotionViewController: the screen's view and its parts.
#include "korvanta/Checkout/PromotionViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void PromotionViewController::loadView() {
    setView(makeStepScreenView("PromotionViewController", titleLbl));
    headerLbl = addStepScreenLabel(*viewIfLoaded(), "headerLbl");
    viewAllOffersBtn = addStepScreenPart<kit::Button>(*viewIfLoaded(), "viewAllOffersBtn");
}

void PromotionViewController::reloadOffers() {}

}  // namespace korvanta
