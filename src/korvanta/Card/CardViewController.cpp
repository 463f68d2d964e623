// CardViewController: the screen's view and its parts.
#include "korvanta/Card/CardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

CardViewController::~CardViewController() { removeSecuredByFooter(termsView); }

void CardViewController::loadView() {
    setView(makeStepScreenView("CardViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    cardNumberTF = addStepScreenPart<UITextFieldX>(*viewIfLoaded(), "cardNumberTF");
    useSavedCardHolderV = addStepScreenPart<kit::View>(*viewIfLoaded(), "useSavedCardHolderV");
}

bool CardViewController::isFormComplete() const { return false; }

void CardViewController::detachTextFieldDelegates() {
    if (auto field = cardNumberTF.lock()) {
        field->setDelegate({});
        field->setCustomDelegate({});
    }
}

}  // namespace korvanta
