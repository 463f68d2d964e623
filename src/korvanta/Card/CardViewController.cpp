// CardViewController: the screen's view and its parts.
#include "korvanta/Card/CardViewController.h"

#include "kit/Strings.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

CardViewController::~CardViewController() { removeSecuredByFooter(termsView); }

void CardViewController::loadView() {
    setView(makeStepScreenView("CardViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    cardNumberTF = addStepScreenPart<UITextFieldX>(*viewIfLoaded(), "cardNumberTF");
    useSavedCardHolderV = addStepScreenPart<kit::View>(*viewIfLoaded(), "useSavedCardHolderV");
    cardNumHolderView = addStepScreenPart<kit::View>(*viewIfLoaded(), "cardNumHolderView");
    cardNumberErrorLbl = addStepScreenLabel(*viewIfLoaded(), "cardNumberErrorLbl");
}

void CardViewController::markCardNumberValid(const std::string& cardName) {
    isValidCardNumber = true;
    if (auto label = cardNumberErrorLbl.lock()) label->setText("");
    if (auto holder = cardNumHolderView.lock()) holder->setBorderColor(kit::Color::systemGreen());
    if (!cardName.empty()) debitOrCreditCardName = kit::lowercased(cardName);
}

bool CardViewController::isFormComplete() const { return false; }

void CardViewController::detachTextFieldDelegates() {
    if (auto field = cardNumberTF.lock()) {
        field->setDelegate({});
        field->setCustomDelegate({});
    }
}

}  // namespace korvanta
