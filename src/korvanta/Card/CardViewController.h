// CardViewController: the card-entry step.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// What CardViewController asks of the checkout screen, which implements it: the card lookup, EMI plans,
// charges, the scanner and the saved cards. Main queue only; held weakly as the screen's `delegate`.
class CardViewControllerDelegate {
  protected:
    virtual ~CardViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class CardViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "CardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<CardViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The card-number field and the length the card's brand expects (0 while unknown).
    std::weak_ptr<UITextFieldX> cardNumberTF;
    int cardNumberLength = 0;
    // The link back to the saved cards.
    std::weak_ptr<kit::View> useSavedCardHolderV;

    // ---- The checkout's verdict on the number, after its charge answer ----
    std::weak_ptr<kit::Label> cardNumberErrorLbl;
    std::weak_ptr<kit::View> cardNumHolderView;
    bool isValidCardNumber = false;
    // The card's brand or bank, lower case.
    std::string debitOrCreditCardName;
    // The gateway accepted the number: it is valid, its error cleared and its box green; a card name
    // that is not empty becomes the brand.
    void markCardNumberValid(const std::string& cardName);

    // Whether number, expiry and CVV are complete. The entry form is not laid out on this screen yet,
    // so nothing is ever complete.
    bool isFormComplete() const;
    // Unhooks the card fields from their delegates before the screen goes.
    void detachTextFieldDelegates();

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~CardViewController() override;

    void loadView() override;
};

}  // namespace korvanta
